"""Buffer and ChunkedBuffer as Python builds them; the bytes they end up
holding are checked from native code, beside the bindings."""

import pytest

from pelko.client.base.buffer import Buffer
from pelko.client.base.chunked_buffer import ChunkedBuffer


@pytest.mark.parametrize("cls, doc", [
    (Buffer, "Wraps a move-only dynamic array of bytes."),
    (ChunkedBuffer, "Move-only multi-chunk buffer of bytes."),
])
def test_class_doc(cls, doc):
    assert cls.__doc__ == doc


def test_constructor_signatures_and_docs():
    assert Buffer.__init__.__doc__.splitlines()[3:] == [
        "1. __init__(self: pelko.client.base.buffer.Buffer, buf: str, "
        "size: int) -> None",
        "",
        "Constructor.",
        "",
        "2. __init__(self: pelko.client.base.buffer.Buffer, buffer: str) "
        "-> None",
        "",
        "Python-only overloaded constructor (doesn't need buffer size).",
    ]
    assert ChunkedBuffer.__init__.__doc__.splitlines()[3:] == [
        "1. __init__(self: pelko.client.base.chunked_buffer.ChunkedBuffer, "
        "buffer: pelko.client.base.buffer.Buffer) -> None",
        "",
        "Constructor.  Note that the passed Buffer instance will be moved, "
        "so it is not safe to use afterwards.",
        "",
        "2. __init__(self: pelko.client.base.chunked_buffer.ChunkedBuffer, "
        "buffer: str) -> None",
        "",
        "Python-only overloaded constructor (doesn't need an intermediate "
        "Buffer instance).",
    ]


@pytest.mark.parametrize("args, kwargs", [
    (("abc",), {}),
    ((b"\xff",), {}),
    ((), {"buffer": ""}),
    (("abc", 4), {}),
    ((None, 0), {}),
    ((), {"buf": "abc", "size": 2}),
])
def test_buffer_builds(args, kwargs):
    Buffer(*args, **kwargs)


@pytest.mark.parametrize("args, error", [
    ((1,), TypeError),
    ((None,), TypeError),
    (("abc", 2.0), TypeError),
    (("abc", "2"), TypeError),
    (("abc", 2 ** 63), TypeError),
    (("abc", -1), MemoryError),
    ((None, -1), MemoryError),
    # The native constructor would read past the text: refused.
    (("abc", 5), ValueError),
    ((None, 1), ValueError),
])
def test_buffer_refuses(args, error):
    with pytest.raises(error):
        Buffer(*args)


def test_chunked_buffer_builds_from_buffer_or_text():
    ChunkedBuffer(Buffer("abc"))
    ChunkedBuffer(buffer=Buffer("abc"))
    ChunkedBuffer("abc")


def test_moved_buffer_stays_usable():
    buffer = Buffer("abc")
    ChunkedBuffer(buffer)
    ChunkedBuffer(buffer)


@pytest.mark.parametrize("argument", [None, 3, 2.5])
def test_chunked_buffer_refuses(argument):
    with pytest.raises(TypeError, match=r"__init__\(\): incompatible"):
        ChunkedBuffer(argument)
