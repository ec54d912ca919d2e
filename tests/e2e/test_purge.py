"""Purging the stored credentials: the connection closes without a report,
the connection transport deletes the device's registration, and the next
start copes with credentials the service no longer honours."""

import loopback
from reference_host import statuses

from .transports import WAIT


def test_purge_then_start_again(connected, service, transport):
    host, stream = connected
    host.purge()
    assert host.events.wait("purges", timeout=WAIT) == [statuses.SUCCESS]
    stream.wait_closed(WAIT)
    assert stream.closed_by_client
    assert [s for s, _ in host.events.get("connections")] == [
        statuses.SUCCESS]
    if transport.name == "connection":
        unregister = service.requests()[-1]
        assert unregister.endpoint == loopback.REGISTER
        assert unregister.text().endswith("&X-scope=*&delete=1")
    else:
        # The stream transport has no registration to delete.
        assert [r.endpoint for r in service.requests()] == [
            *transport.initialize, transport.connect]

    before = len(service.requests())
    host.start()
    host.events.wait_for_connection(statuses.SUCCESS, count=2, timeout=WAIT)
    # A second start replaces the callbacks of the first, and says so.
    assert host.metrics.assertion_ids == [0x8B78B3CD, 0xFF88E280]
    host.metrics.assertion_ids.clear()
    after = [(r.endpoint, r.outcome) for r in service.requests()[before:]]
    if transport.name == "connection":
        # The stored device is no longer registered: refused, it registers
        # again with the credentials it has.
        assert after == [(transport.connect, 401), (loopback.REGISTER, 200),
                         (transport.connect, "stream")]
    else:
        assert after == [(transport.connect, "stream")]
