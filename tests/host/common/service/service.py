"""The host's service registry: a service is a class with one instance."""

import functools


def Singleton(cls):
    """Makes every call of `cls` return its one instance, built on first use.

    The class itself stays reachable as `__wrapped__`.
    """
    instance = None

    @functools.wraps(cls, updated=())
    def GetInstance():
        nonlocal instance
        if instance is None:
            instance = cls()
        return instance

    return GetInstance
