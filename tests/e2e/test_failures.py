"""The service fails: refused and dropped requests, broken and silent
connections. Each failure reaches the host as a status and the manager
retries until the connection stands again."""

import re

import pytest

from pelko.client.base.instrumentation import LogLevel
from pelko.client.base.logging import Logger
from reference_host import statuses

from .transports import TRANSPORTS, WAIT


def connection_statuses(host):
    return [status for status, _ in host.events.get("connections")]


def endpoints(service):
    return [request.endpoint for request in service.requests()]


def assert_notifications_flow(host, stream, count=1):
    stream.push("/topics/after", 9)
    assert host.events.wait("notifications", count, timeout=WAIT)[-1] == (
        "/topics/after", 10)


@pytest.mark.parametrize("fault, status, refused", [
    (dict(status=503), statuses.TEMPORARILY_UNAVAILABLE, False),
    (dict(status=429), statuses.TEMPORARILY_UNAVAILABLE, False),
    (dict(drop=True), statuses.NETWORK_TRANSPORT_ERROR, False),
    (dict(status=401), statuses.AUTH_ERROR, True),
], ids=["503", "429", "dropped", "401"])
def test_failed_connect_is_reported_then_retried(host, service, transport,
                                                 fault, status, refused):
    service.fail(transport.connect, **fault)
    host.start()
    host.events.wait_for_connection(statuses.SUCCESS, timeout=WAIT)
    assert connection_statuses(host) == [status, statuses.SUCCESS]
    # A refused connect renews the token before it tries again.
    assert endpoints(service) == [*transport.initialize, transport.connect,
                                  *(transport.renew if refused else ()),
                                  transport.connect]
    assert host.network.http_errors == (
        [(int(transport.type), fault["status"])] if "status" in fault else [])
    assert_notifications_flow(host, service.wait_for_stream(timeout=WAIT))


def test_silent_connect_times_out_then_is_retried(make_host, service,
                                                  transport):
    host = make_host(**{transport.max_idle_option: 1})
    service.fail(transport.connect, silent=True)
    host.start()
    host.events.wait_for_connection(statuses.SUCCESS, timeout=WAIT)
    assert connection_statuses(host) == [statuses.TIMEOUT_EXCEEDED,
                                         statuses.SUCCESS]
    assert host.network.connection_timeouts == [int(transport.type)]


def test_dropped_connection_is_reported_and_reopened(connected, service):
    host, stream = connected
    stream.drop()
    host.events.wait_for_connection(statuses.SUCCESS, count=2, timeout=WAIT)
    assert connection_statuses(host) == [
        statuses.SUCCESS, statuses.NETWORK_TRANSPORT_ERROR, statuses.SUCCESS]
    assert_notifications_flow(host, service.wait_for_stream(2, timeout=WAIT))


def test_drained_connection_reopens_without_a_report(connected, service):
    host, stream = connected
    stream.drain()
    reopened = service.wait_for_stream(2, timeout=WAIT)
    assert_notifications_flow(host, reopened)
    assert not stream.closed_by_client
    assert connection_statuses(host) == [statuses.SUCCESS]


def test_silent_connection_times_out_and_reopens(make_host, service,
                                                 transport):
    # The service's heartbeats keep a quiet connection inside the limit.
    host = make_host(**{transport.max_idle_option: 1})
    host.start()
    service.wait_for_stream(timeout=WAIT).silence()
    host.events.wait_for_connection(statuses.SUCCESS, count=2, timeout=WAIT)
    assert connection_statuses(host) == [
        statuses.SUCCESS, statuses.TIMEOUT_EXCEEDED, statuses.SUCCESS]
    assert host.network.connection_timeouts == [int(transport.type)]
    assert_notifications_flow(host, service.wait_for_stream(2, timeout=WAIT))


@pytest.mark.parametrize("transport", [TRANSPORTS["stream"]], ids=["stream"])
def test_order_to_disconnect_ends_the_cycle(connected):
    host, stream = connected
    stream.order_disconnect()
    assert host.events.wait("failures", timeout=WAIT) == [statuses.CANCELLED]
    stream.wait_closed(WAIT)
    assert stream.closed_by_client
    assert connection_statuses(host) == [statuses.SUCCESS, statuses.CANCELLED]


def test_failed_acknowledgement_still_reports_once_then_reconnects(
        connected, service, transport):
    host, stream = connected
    service.fail(transport.ack, status=503)
    stream.push("/topics/a", 3)
    assert host.events.wait("notifications", timeout=WAIT) == [
        ("/topics/a", 4)]
    host.events.wait_for_connection(statuses.SUCCESS, count=2, timeout=WAIT)
    stream.wait_closed(WAIT)
    assert stream.closed_by_client
    assert_notifications_flow(host, service.wait_for_stream(2, timeout=WAIT),
                              count=2)
    assert [r.outcome for r in service.requests(transport.ack)] == [503, 200]


def test_retry_limit_ends_the_cycle_with_the_failure_callback(
        host, service, transport):
    first = transport.initialize[0]
    service.fail(first, status=500, times=3)
    host.start(max_retries=2)
    # Neither endpoint answers 500 with credentials, so initialisation fails
    # three times: two retries, then the failure callback.
    assert host.events.wait("failures", timeout=WAIT) == [
        statuses.INVALID_ARGUMENT]
    assert endpoints(service) == [first] * 3
    assert host.events.get("connections") == []


@pytest.fixture
def fine_log():
    """Lets FINE lines through, such as the backoff timer's delays."""
    Logger.SetGlobalLogLevel(LogLevel.kFine)
    yield
    Logger.SetGlobalLogLevel(LogLevel.kInfo)  # the module's default


def retry_delays(host):
    return [int(match.group(1)) for match in (
        re.search(r"Scheduling HandleStatus with delay (\d+) \(ms\)", line)
        for _, line in host.log.lines) if match]


def test_retries_back_off_and_recover(make_host, service, transport,
                                      fine_log):
    host = make_host(exponential_backoff_start_ms=40,
                     exponential_backoff_limit_ms=1000,
                     exponential_backoff_multiplier=2)
    service.fail(transport.connect, status=503, times=3)
    host.start(max_retries=3)
    host.events.wait_for_connection(statuses.SUCCESS, timeout=WAIT)
    delays = retry_delays(host)
    assert len(delays) == 3
    assert delays[0] == 40 and delays[0] < delays[1] < delays[2] <= 1000
    connects = [r.received_at for r in service.requests(transport.connect)]
    assert all(later - earlier >= 0.04
               for earlier, later in zip(connects, connects[1:]))

    # The success reset the count and the delay: three more failures in a
    # row (a drop, then two refusals) stay within the limit, and the first
    # retry waits the initial delay again.
    service.fail(transport.connect, status=503, times=2)
    service.wait_for_stream(timeout=WAIT).drop()
    host.events.wait_for_connection(statuses.SUCCESS, count=2, timeout=WAIT)
    assert retry_delays(host)[3] == 40
    assert host.events.get("failures") == []
