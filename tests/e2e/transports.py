"""What differs between the two transports, as the tests see it."""

import dataclasses

import loopback
from pelko.client.proto.invalidations_proto import WtpImplementationType

WAIT = 10  # seconds; every wait of these tests is bounded by it


@dataclasses.dataclass
class Transport:
    name: str
    type: WtpImplementationType
    initialize: tuple  # the endpoints that obtain credentials, in order
    renew: tuple  # those that renew the token after a refused connect
    connect: str
    ack: str
    max_idle_option: str  # the option that sets the connect idle limit


TRANSPORTS = {
    "stream": Transport(
        "stream", WtpImplementationType.KMQ_STREAM, (loopback.STREAM_TOKEN,),
        (loopback.STREAM_TOKEN,), loopback.STREAM_CONNECT,
        loopback.STREAM_ACK, "kmq_stream_max_idle_secs"),
    # Refused, the device keeps its credentials and only registers again.
    "connection": Transport(
        "connection", WtpImplementationType.KMQ_CONNECTION,
        (loopback.CHECKIN, loopback.REGISTER), (loopback.REGISTER,),
        loopback.CONNECTION_CONNECT, loopback.CONNECTION_ACK,
        "kmq_connection_max_idle_secs"),
}
