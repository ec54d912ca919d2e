"""The status numbers that the host reports and reads, with their names.

The module's Status enumeration names only some of them; these are the
numbers of the status-code enumeration itself.
"""

SUCCESS = 1
UNAVAILABLE_WHILE_OFFLINE = 2
GENERIC_ERROR = 3
AUTH_ERROR = 4
CANCELLED = 8
TEMPORARILY_UNAVAILABLE = 10
INVALID_ARGUMENT = 14
UNKNOWN_STATUS = 22
NETWORK_TRANSPORT_ERROR = 58
TIMEOUT_EXCEEDED = 86

_NAMES = {number: name for name, number in globals().items()
          if name.isupper()}


def name(number):
    return _NAMES.get(int(number), str(int(number)))
