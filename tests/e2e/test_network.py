"""The machine goes offline and comes back: the manager waits for the
network instead of retrying, and carries on once it returns."""

from reference_host import statuses

from .transports import WAIT

# Far beyond every wait of these tests: a reconnection within them can only
# come from the network's return, not from a backoff timer.
SLOW_RETRIES = dict(exponential_backoff_start_ms=60000,
                    exponential_backoff_limit_ms=60000)


def test_offline_connection_waits_for_the_network_then_reopens(
        make_host, service, transport):
    host = make_host(**SLOW_RETRIES)
    host.start()
    host.events.wait_for_connection(statuses.SUCCESS, timeout=WAIT)
    stream = service.wait_for_stream(timeout=WAIT)

    host.network.set_online(False)
    host.events.wait_for_connection(statuses.UNAVAILABLE_WHILE_OFFLINE,
                                    timeout=WAIT)
    stream.wait_closed(WAIT)
    assert stream.closed_by_client
    assert len(service.requests(transport.connect)) == 1

    host.network.set_online(True)
    host.events.wait_for_connection(statuses.SUCCESS, count=2, timeout=WAIT)
    service.wait_for_stream(2, timeout=WAIT).push("/topics/a", 1)
    assert host.events.wait("notifications", timeout=WAIT) == [
        ("/topics/a", 2)]


def test_start_while_offline_sends_nothing_until_online(make_host, service,
                                                        transport):
    host = make_host(online=False, **SLOW_RETRIES)
    host.start()
    host.executor.call(lambda: None)  # the offline attempt has been handled
    assert service.requests() == []

    host.network.set_online(True)
    host.events.wait_for_connection(statuses.SUCCESS, timeout=WAIT)
    assert [r.endpoint for r in service.requests()] == [
        *transport.initialize, transport.connect]
    assert host.events.get("failures") == []
