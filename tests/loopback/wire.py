"""The protocol-buffer wire format, as much of it as the loopback speaks.

Only varints and length-delimited fields occur in the connection interface's
messages, so that is all this encodes; decoding skips the other wire types.
"""

VARINT = 0
FIXED64 = 1
LENGTH_DELIMITED = 2
FIXED32 = 5


def encode_varint(value):
    if value < 0:
        raise ValueError("negative varint: %d" % value)
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def length_delimited(number, payload):
    """One length-delimited field: tag, length, payload."""
    if isinstance(payload, str):
        payload = payload.encode("utf-8")
    return (encode_varint(number << 3 | LENGTH_DELIMITED)
            + encode_varint(len(payload)) + payload)


def decode_varint(data, offset):
    """Returns (value, offset after it); ValueError when truncated."""
    value = 0
    shift = 0
    while offset < len(data):
        byte = data[offset]
        offset += 1
        value |= (byte & 0x7F) << shift
        if not byte & 0x80:
            return value, offset
        shift += 7
        if shift > 63:
            raise ValueError("varint longer than ten bytes")
    raise ValueError("truncated varint")


def decode_fields(data):
    """Yields (number, wire type, value) for every field of `data`.

    The value is an int for a varint, the payload bytes otherwise. Raises
    ValueError on truncated or malformed input.
    """
    offset = 0
    while offset < len(data):
        tag, offset = decode_varint(data, offset)
        number, wire_type = tag >> 3, tag & 7
        if number == 0:
            raise ValueError("field number 0")
        if wire_type == VARINT:
            value, offset = decode_varint(data, offset)
        elif wire_type == LENGTH_DELIMITED:
            size, offset = decode_varint(data, offset)
            value = data[offset:offset + size]
            if len(value) != size:
                raise ValueError("truncated field %d" % number)
            offset += size
        elif wire_type in (FIXED64, FIXED32):
            size = 8 if wire_type == FIXED64 else 4
            value = data[offset:offset + size]
            if len(value) != size:
                raise ValueError("truncated field %d" % number)
            offset += size
        else:
            raise ValueError("unsupported wire type %d" % wire_type)
        yield number, wire_type, value
