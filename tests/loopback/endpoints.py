"""The loopback's endpoints: which request goes where, and the normal answer.

Each service lives under a path prefix of one server, which its base
address names: /stream, /connection, /checkin, /registration and /topics.
"""

import dataclasses
import json
import re
import urllib.parse

from . import connection_messages
from . import streams

STREAM_TOKEN = "stream.token"
STREAM_CONNECT = "stream.connect"
STREAM_ACK = "stream.ack"
CHECKIN = "connection.checkin"
REGISTER = "connection.register"
CONNECTION_CONNECT = "connection.connect"
CONNECTION_ACK = "connection.ack"
SUBSCRIBE = "topics.subscribe"
UNSUBSCRIBE = "topics.unsubscribe"

ACKS = (STREAM_ACK, CONNECTION_ACK)

# The manager option that holds each service's base address, and its prefix.
BASE_PATHS = {
    "kmq_stream_base_uri": "/stream",
    "kmq_connection_base_uri": "/connection",
    "device_checkin_base_uri": "/checkin",
    "device_registration_base_uri": "/registration",
    "wempe_base_uri": "/topics",
}

_ROUTES = {
    ("POST", "/stream/kmq/connect/subscribe"): STREAM_TOKEN,
    ("GET", "/stream/kmq/connect/bind"): STREAM_CONNECT,
    ("POST", "/stream/kmq/connect/ack"): STREAM_ACK,
    ("POST", "/checkin/checkin"): CHECKIN,
    ("POST", "/registration/register"): REGISTER,
    ("GET", "/connection/v1alpha1:connectDownstream"): CONNECTION_CONNECT,
    ("POST", "/connection/v1alpha1:ack"): CONNECTION_ACK,
}
_TOPICS = re.compile(r"/topics/v1/perusertopics/[^/]+/rel/topics(/[^/]+)?")


def route(method, path):
    """The endpoint of a request, or None."""
    endpoint = _ROUTES.get((method, path))
    if endpoint:
        return endpoint
    match = _TOPICS.fullmatch(path)
    if match and method == "POST" and not match.group(1):
        return SUBSCRIBE
    if match and method == "DELETE" and match.group(1):
        return UNSUBSCRIBE
    return None


@dataclasses.dataclass
class Reply:
    status: int
    body: bytes = b""
    content_type: str = "application/json"


def _json(status, value):
    return Reply(status, json.dumps(value).encode("utf-8"))


_UNAUTHORIZED = Reply(401, b'{"error": "unauthorized"}')


def answer(endpoint, request, registry):
    """The normal answer: a Reply, or the kind of stream to open."""
    if endpoint == STREAM_TOKEN:
        return _json(200, {"token": registry.issue_stream_token()})
    if endpoint == STREAM_CONNECT:
        token = request.query.get("token", [""])[0]
        if not registry.knows_stream_token(token):
            return _UNAUTHORIZED
        return streams.STREAM
    if endpoint == STREAM_ACK:
        token = re.search(r"'token': '([^']*)'", request.text())
        if not token or not registry.knows_stream_token(token.group(1)):
            return _UNAUTHORIZED
        return _json(200, {})
    if endpoint == CHECKIN:
        device_id, security_token, version_info = registry.check_in()
        return _json(200, {"marlock_id": device_id,
                           "security_token": security_token,
                           "version_info": version_info})
    if endpoint == REGISTER:
        return _register(request, registry)
    if endpoint in (CONNECTION_CONNECT, CONNECTION_ACK):
        if not _device_authorized(request, registry):
            return _UNAUTHORIZED
        if endpoint == CONNECTION_CONNECT:
            return streams.CONNECTION
        try:
            connection_messages.acked_message_id(request.body)
        except ValueError:
            return Reply(400, b"malformed acknowledgement")
        return Reply(200, b"", "application/x-protobuf")
    if endpoint in (SUBSCRIBE, UNSUBSCRIBE):
        return _json(200, {})
    return Reply(404, b"no such endpoint", "text/plain")


def acked_message_id(request):
    """The message id that an acknowledgement request names."""
    if request.endpoint == STREAM_ACK:
        match = re.search(r"message_id: '([^']*)'", request.text())
        return match.group(1) if match else ""
    return connection_messages.acked_message_id(request.body)


def _register(request, registry):
    fields = dict(urllib.parse.parse_qsl(request.text(),
                                         keep_blank_values=True))
    scheme, _, credentials = request.headers.get("Authorization",
                                                 "").partition(" ")
    device_id, _, security_token = credentials.partition(":")
    delete = fields.get("delete") == "1"
    if (scheme != "MidLogin" or fields.get("device") != device_id
            or not registry.register(device_id, security_token, delete)):
        return _UNAUTHORIZED
    token = "deleted" if delete else "registration-for-" + device_id
    return Reply(200, ("token=" + token).encode("utf-8"), "text/plain")


def _device_authorized(request, registry):
    # "checkin <device id>:<security token> <version info>"
    match = re.fullmatch(r"checkin ([^:]*):(\S*) (.*)",
                         request.headers.get("Authorization", ""))
    return bool(match) and registry.device_registered(*match.groups())
