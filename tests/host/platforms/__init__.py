"""Stand-ins of the host's platform modules."""
