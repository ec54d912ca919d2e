"""The push credential schema: the transport enumeration, and credentials and
token crossing as bytes in the wire format."""

import pytest

import pelko.client.proto.invalidations_proto as invalidations_proto
from pelko.client.proto.invalidations_proto import (
    WtpCredentials, WtpImplementationType, WtpToken)
from pelko.invalidations.wtp import WtpAuthData

# client_id "cid", security_token "secret", version_info "v1".
CREDENTIALS = b"\x0a\x03cid\x12\x06secret\x1a\x02v1"
# value "tok-1", creation_time_ms 42.
TOKEN = b"\x0a\x05tok-1\x10\x2a"
# A field number that the schema does not define (5, varint 7).
UNKNOWN_FIELD = b"\x28\x07"


def Message(name):
    """The credentials or the token of a new auth data."""
    return getattr(WtpAuthData(), name)


@pytest.fixture(params=[("credentials", CREDENTIALS), ("token", TOKEN)],
                ids=["credentials", "token"])
def message_and_bytes(request):
    name, data = request.param
    return Message(name), data


def test_enumeration_has_the_two_transports_only():
    assert dict(WtpImplementationType.__members__) == {
        "KMQ_STREAM": WtpImplementationType.KMQ_STREAM,
        "KMQ_CONNECTION": WtpImplementationType.KMQ_CONNECTION,
    }
    assert int(WtpImplementationType.KMQ_STREAM) == 1
    assert int(WtpImplementationType.KMQ_CONNECTION) == 2
    assert WtpImplementationType.KMQ_CONNECTION == 2
    assert not hasattr(invalidations_proto, "KMQ_STREAM")


def test_any_number_builds_a_value():
    unknown = WtpImplementationType(0)
    assert unknown not in WtpImplementationType.__members__.values()
    assert int(unknown) == 0
    assert str(unknown) == "WtpImplementationType.???"


@pytest.mark.parametrize("cls", [WtpCredentials, WtpToken])
def test_messages_cannot_be_built(cls):
    with pytest.raises(TypeError, match="No constructor defined"):
        cls()


@pytest.mark.parametrize("name", ["credentials", "token"])
def test_new_messages_serialise_to_nothing(name):
    assert Message(name).SerializeAsString() == b""


def test_round_trip(message_and_bytes):
    message, data = message_and_bytes
    assert message.ParseFromString(data) is True
    assert message.SerializeAsString() == data


def test_fields_of_other_numbers_are_kept(message_and_bytes):
    message, data = message_and_bytes
    assert message.ParseFromString(data + UNKNOWN_FIELD) is True
    assert message.SerializeAsString() == data + UNKNOWN_FIELD


@pytest.mark.parametrize("corrupt", [
    b"\xff",
    b"\x0a\x05tok",  # a string cut short
    b"\x10\x80",     # a varint cut short
])
def test_corrupt_bytes_parse_to_false(message_and_bytes, corrupt):
    message, data = message_and_bytes
    message.ParseFromString(data)
    assert message.ParseFromString(corrupt) is False


def test_corrupt_byte_leaves_message_empty(message_and_bytes):
    message, data = message_and_bytes
    message.ParseFromString(data)
    assert message.ParseFromString(b"\xff") is False
    assert message.SerializeAsString() == b""


def test_empty_bytes_clear_the_token():
    token = Message("token")
    token.ParseFromString(TOKEN)
    assert token.ParseFromString(b"") is True
    assert token.value() == ""


@pytest.mark.parametrize("data", ["text", bytearray(TOKEN), None, 3])
def test_parse_takes_bytes_only(data):
    token = Message("token")
    token.ParseFromString(TOKEN)
    with pytest.raises(TypeError):
        token.ParseFromString(data)
    assert token.SerializeAsString() == TOKEN


def test_token_value_crosses_as_text():
    token = Message("token")
    other = Message("token")
    token.ParseFromString(TOKEN)
    other.ParseFromString(token.SerializeAsString())
    assert other.value() == token.value() == "tok-1"


def test_token_value_that_is_not_utf8_raises_on_reading():
    token = Message("token")
    assert token.ParseFromString(b"\x0a\x01\xff") is True
    with pytest.raises(UnicodeDecodeError):
        token.value()
    assert token.SerializeAsString() == b"\x0a\x01\xff"


@pytest.mark.parametrize("cls", [WtpImplementationType, WtpCredentials,
                                 WtpToken])
def test_classes_live_in_their_module(cls):
    assert cls.__module__ == "pelko.client.proto.invalidations_proto"


@pytest.mark.parametrize("cls, doc", [
    (WtpImplementationType, "Defines the enum for WTP implementation types."),
    (WtpCredentials, "WTP Credentials (needed to use KMQ Connection API)."),
    (WtpToken, "Reusable WTP Token."),
])
def test_class_docs(cls, doc):
    assert cls.__doc__.split("\n\n")[0] == doc


@pytest.mark.parametrize("cls, what", [(WtpCredentials, "credentials"),
                                       (WtpToken, "token")])
def test_byte_operations_are_documented_with_bytes(cls, what):
    path = "pelko.client.proto.invalidations_proto." + cls.__name__
    assert cls.ParseFromString.__doc__ == (
        "ParseFromString(self: %s, data: bytes) -> bool\n\n"
        "Parses the %s protocol buffer contained in a string.  Returns true "
        "on success.  This function takes a string in the "
        "(non-human-readable) binary wire format, matching the encoding "
        "output by SerializeAsString().\n" % (path, what))
    assert cls.SerializeAsString.__doc__ == (
        "SerializeAsString(self: %s) -> bytes\n\n"
        "Serializes the %s protocol buffer and returns the string in the "
        "(non-human-readable) binary wire format, returning an empty string "
        "on error.\n" % (path, what))


def test_token_value_doc():
    assert WtpToken.value.__doc__ == (
        "value(self: pelko.client.proto.invalidations_proto.WtpToken) -> str"
        "\n\nReturns the value of the token.\n")
