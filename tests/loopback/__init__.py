"""A loopback stand-in of the cloud messaging services that the push layer
talks to: the stream transport's token, stream and acknowledgement
endpoints, the connection transport's check-in, registration, downstream and
acknowledgement endpoints, and the topic subscription service."""

from .endpoints import (  # noqa: F401
    ACKS, CHECKIN, CONNECTION_ACK, CONNECTION_CONNECT, REGISTER, STREAM_ACK,
    STREAM_CONNECT, STREAM_TOKEN, SUBSCRIBE, UNSUBSCRIBE)
from .service import LoopbackService  # noqa: F401
