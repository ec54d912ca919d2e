"""Small socket helpers of the loopback's request handlers."""

import select
import socket
import time

POLL_SECONDS = 0.05


def peer_closed(sock):
    """Whether the client has closed its end, without consuming anything."""
    try:
        readable, _, _ = select.select([sock], [], [], 0)
        return bool(readable) and not sock.recv(1, socket.MSG_PEEK)
    except (OSError, ValueError):
        return True


def hold(sock, stopping, seconds):
    """Keeps a connection open without answering, until the client leaves,
    the service stops or `seconds` pass."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not stopping.is_set():
        if peer_closed(sock):
            return
        stopping.wait(POLL_SECONDS)


def abort(sock):
    """Drops a connection: the client sees it end without a (complete)
    answer."""
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
