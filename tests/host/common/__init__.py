"""Stand-ins of the host's common modules."""
