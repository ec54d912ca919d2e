import json

import pytest

from loopback import connection_messages
from loopback import stream_records
from loopback import wire


@pytest.mark.parametrize("value, encoded", [
    (0, b"\x00"),
    (1, b"\x01"),
    (127, b"\x7f"),
    (128, b"\x80\x01"),
    (300, b"\xac\x02"),
    (2**63 - 1, b"\xff" * 8 + b"\x7f"),
])
def test_varints_encode_and_decode(value, encoded):
    assert wire.encode_varint(value) == encoded
    assert wire.decode_varint(encoded + b"rest", 0) == (value, len(encoded))


@pytest.mark.parametrize("data", [
    b"\x0a",  # a tag without its length
    b"\x0a\x05abc",  # a payload shorter than its length
    b"\x80",  # a varint cut short
    b"\x0b",  # wire type 3 (groups) is not spoken
])
def test_malformed_fields_are_refused(data):
    with pytest.raises(ValueError):
        list(wire.decode_fields(data))


def test_acknowledgement_request_gives_its_message_id():
    # ack { message_id: "abc" }
    body = bytes([0x0A, 0x05, 0x0A, 0x03, 0x61, 0x62, 0x63])
    assert connection_messages.acked_message_id(body) == "abc"


def test_no_op_response_is_its_two_bytes():
    assert connection_messages.downstream_no_op() == b"\x12\x00"


def test_downstream_message_carries_id_data_and_topic_in_field_order():
    response = connection_messages.downstream_message(
        "m-1", "/topics/a", {"version": "41", "title": "t"})
    [(number, _, message)] = wire.decode_fields(response)
    assert number == 1
    fields = list(wire.decode_fields(message))
    assert [f[0] for f in fields] == [1, 4, 4, 6]
    assert fields[0][2] == b"m-1" and fields[3][2] == b"/topics/a"
    entries = [dict((n, v) for n, _, v in wire.decode_fields(f[2]))
               for f in fields[1:3]]
    assert entries == [{1: b"version", 2: b"41"}, {1: b"title", 2: b"t"}]


def test_stream_entries_and_noops_are_length_delimited_fields():
    entry = connection_messages.stream_entry(b"xyz")
    fields = wire.decode_fields(entry + connection_messages.stream_noop())
    assert list(fields) == [(1, wire.LENGTH_DELIMITED, b"xyz"),
                            (15, wire.LENGTH_DELIMITED, b"")]


def test_stream_record_is_length_line_then_nested_arrays():
    framed = stream_records.record(
        7, stream_records.data_message("m-1", "/topics/a", {"version": "41"}))
    length, value = framed.split(b"\n", 1)
    assert int(length) == len(value)
    assert json.loads(value) == [[7, [{"message_id": "m-1",
                                       "from": "/topics/a",
                                       "data": {"version": "41"}}]]]
