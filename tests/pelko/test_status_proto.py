"""The Status enumeration that every result and callback carries."""

import pickle

import pytest

from pelko.client.proto import status_proto
from pelko.client.proto.status_proto import Status

VALUES = [
    ("SUCCESS", 1),
    ("UNAVAILABLE_WHILE_OFFLINE", 2),
    ("AUTH_ERROR", 4),
    ("CANCELLED", 8),
    ("TEMPORARILY_UNAVAILABLE", 10),
    ("INVALID_ARGUMENT", 14),
    ("NETWORK_TRANSPORT_ERROR", 58),
    ("TIMEOUT_EXCEEDED", 86),
]


def test_holds_the_eight_values_in_order():
    assert [(name, int(value)) for name, value in Status.__members__.items()
            ] == VALUES


def test_values_are_not_in_the_module():
    assert not hasattr(status_proto, "SUCCESS")


def test_doc_begins_with_its_text():
    assert Status.__doc__.startswith("Defines the enum for response status.")


@pytest.mark.parametrize("name, number", VALUES)
def test_value_equals_its_number(name, number):
    value = getattr(Status, name)
    assert int(value) == number
    assert value == number
    assert value == Status(number)
    assert str(value) == "Status." + name
    assert repr(value) == "<Status.%s: %d>" % (name, number)
    assert pickle.loads(pickle.dumps(value)) == value


@pytest.mark.parametrize("number", [3, 22, 0, -7])
def test_unlisted_number_has_no_name(number):
    value = Status(number)
    assert int(value) == number
    assert str(value) == "Status.???"
    assert value != Status.SUCCESS


@pytest.mark.parametrize("operation", [
    lambda: Status.SUCCESS < Status.CANCELLED,
    lambda: Status.SUCCESS + 1,
    lambda: Status.CANCELLED | Status.SUCCESS,
    lambda: Status(1.5),
])
def test_no_arithmetic_or_ordering(operation):
    with pytest.raises(TypeError):
        operation()


def test_lives_in_its_module():
    assert Status.__module__ == "pelko.client.proto.status_proto"
    assert status_proto.__doc__ == "status.proto bindings."


@pytest.mark.parametrize("operation, signature", [
    ("__init__", "(self: {}, value: int) -> None"),
    ("__int__", "(self: {}) -> int"),
    ("__setstate__", "(self: {}, state: int) -> None"),
])
def test_integer_operations(operation, signature):
    assert getattr(Status, operation).__doc__ == "%s%s\n" % (
        operation,
        signature.format("pelko.client.proto.status_proto.Status"))
