"""The two schema types that a provider receives: an opaque trace event and
a field-event enumeration without named values."""

import pytest

from pelko.client.proto.field_event_proto import FieldEvent
from pelko.client.proto.trace_event_proto import TraceEvent


def test_trace_event_cannot_be_built():
    with pytest.raises(TypeError, match="No constructor defined!"):
        TraceEvent()


def test_field_event_is_a_plain_enumeration_without_names():
    assert FieldEvent.__members__ == {}
    assert FieldEvent(5) == 5
    assert FieldEvent(5) == FieldEvent(5)
    assert FieldEvent(5) != FieldEvent(6)
    assert int(FieldEvent(52)) == 52
    assert str(FieldEvent(5)) == "FieldEvent.???"


@pytest.mark.parametrize("number", [1, 99])
def test_field_event_takes_numbers_the_schema_does_not_list(number):
    assert int(FieldEvent(number)) == number
    assert repr(FieldEvent(number)) == "<FieldEvent.???: %d>" % number
