"""Stand-in of the host's service registry."""
