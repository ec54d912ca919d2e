"""The messages of the connection interface that the loopback writes and reads.

The downstream body is a sequence of stream-body fields: each `messages`
entry (field 1) holds one serialised downstream response, and `noop`
entries (field 15) carry nothing the client reads, which makes them the
heartbeat.
"""

from . import wire

# Stream body.
_MESSAGES = 1
_NOOP = 15
# Downstream response: a oneof of a message and a no-op.
_RESPONSE_MESSAGE = 1
_RESPONSE_NO_OP = 2
# Message.
_MESSAGE_ID = 1
_DATA = 4
_TOPIC = 6
# Map entry.
_KEY = 1
_VALUE = 2
# Acknowledgement request and its ack.
_ACK = 1
_ACK_MESSAGE_ID = 1


def downstream_message(message_id, topic, data):
    """A downstream response carrying a message with string `data` entries."""
    message = wire.length_delimited(_MESSAGE_ID, message_id)
    for key, value in data.items():
        entry = (wire.length_delimited(_KEY, key)
                 + wire.length_delimited(_VALUE, value))
        message += wire.length_delimited(_DATA, entry)
    message += wire.length_delimited(_TOPIC, topic)
    return wire.length_delimited(_RESPONSE_MESSAGE, message)


def downstream_no_op():
    return wire.length_delimited(_RESPONSE_NO_OP, b"")


def stream_entry(downstream_response):
    """One `messages` field of the stream body."""
    return wire.length_delimited(_MESSAGES, downstream_response)


def stream_noop():
    return wire.length_delimited(_NOOP, b"")


def acked_message_id(body):
    """The message id of a serialised acknowledgement request.

    Raises ValueError when `body` is not one.
    """
    message_id = b""
    for number, wire_type, value in wire.decode_fields(body):
        if number == _ACK and wire_type == wire.LENGTH_DELIMITED:
            for inner, inner_type, inner_value in wire.decode_fields(value):
                if (inner == _ACK_MESSAGE_ID
                        and inner_type == wire.LENGTH_DELIMITED):
                    message_id = inner_value
    return message_id.decode("utf-8")
