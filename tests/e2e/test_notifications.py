"""From empty credentials to notifications, and the credentials kept between
runs."""

import pytest

from loopback import wire
from pelko.invalidations.wtp import WtpAuthData
from reference_host import credentials
from reference_host import statuses

from .transports import TRANSPORTS, WAIT


def test_first_start_obtains_credentials_connects_and_reports_notifications(
        host, service, transport, credentials_path):
    host.start()
    [(status, auth_data)] = host.events.wait("connections", timeout=WAIT)
    assert status == statuses.SUCCESS
    assert [r.endpoint for r in service.requests()] == [
        *transport.initialize, transport.connect]
    host.log.wait_for_line("Successfully initialized PushNotificationManager.")
    assert auth_data.token.value()
    assert credentials.load(credentials_path) == auth_data

    stream = service.wait_for_stream(timeout=WAIT)
    sent = {stream.push("/topics/a", 41): ("/topics/a", 42),
            stream.push("/topics/b", 7): ("/topics/b", 8),
            stream.push("/topics/c", 1, title="SYNC_WITH_EMM"):
                ("/topics/private/compliance", 2)}
    # At most one acknowledgement is in flight; the others wait their turn,
    # the newest first, so only the set is fixed.
    host.events.wait("notifications", len(sent), timeout=WAIT)
    host.executor.call(lambda: None)  # so has any report after them
    notifications = host.events.get("notifications")
    assert sorted(notifications) == sorted(sent.values())
    assert all(isinstance(topic, str) for topic, _ in notifications)
    assert sorted(service.acked()) == sorted(sent)
    assert len(host.events.get("connections")) == 1


def test_acknowledgements_carry_the_credentials_in_use(connected, service,
                                                      transport):
    host, stream = connected
    message_id = stream.push("/topics/a", 1)
    host.events.wait("notifications", timeout=WAIT)
    [ack] = service.requests(transport.ack)
    [connect] = service.requests(transport.connect)
    if transport.name == "stream":
        token = connect.query["token"][0]
        assert ack.text() == "{'token': '%s',message_id: '%s'}" % (
            token, message_id)
    else:
        assert ack.headers["Authorization"] == connect.headers["Authorization"]
        assert ack.headers["X-Vntr-Api-Key"] == "api-key"
        assert ack.headers["Content-Type"] == "application/x-protobuf"


def test_stored_credentials_are_reused_on_the_next_run(
        make_host, service, transport):
    first = make_host()
    first.start()
    first.events.wait_for_connection(statuses.SUCCESS, timeout=WAIT)
    first.close()
    service.wait_for_stream(1, timeout=WAIT).wait_closed(WAIT)

    second = make_host()
    second.start()
    [(status, auth_data)] = second.events.wait("connections", timeout=WAIT)
    assert status == statuses.SUCCESS
    second.log.wait_for_line("Reusing WTP auth_data")
    # No new credentials were asked for.
    assert [r.endpoint for r in service.requests()] == [
        *transport.initialize, transport.connect, transport.connect]
    assert auth_data == first.events.get("connections")[0][1]
    stream = service.wait_for_stream(2, timeout=WAIT)
    stream.push("/topics/a", 5)
    assert second.events.wait("notifications", timeout=WAIT) == [
        ("/topics/a", 6)]


@pytest.mark.parametrize("stored", [
    "not json",
    '{"credentials": "not base64!", "token": ""}',
    # A token whose value field is cut short.
    '{"credentials": "", "token": "CgVhYg=="}',
], ids=["json", "base64", "token"])
def test_corrupt_stored_credentials_are_replaced(host, service, transport,
                                                 credentials_path, stored):
    credentials_path.write_text(stored)
    host.start()
    [(status, auth_data)] = host.events.wait("connections", timeout=WAIT)
    assert status == statuses.SUCCESS
    assert [r.endpoint for r in service.requests()] == [
        *transport.initialize, transport.connect]
    assert credentials.load(credentials_path) == auth_data


@pytest.mark.parametrize("transport", [TRANSPORTS["stream"]], ids=["stream"])
def test_stored_token_that_the_service_refuses_is_replaced(
        host, service, credentials_path):
    # A token of another run of the service: the same form, never issued here.
    stale = WtpAuthData()
    stale.token.ParseFromString(wire.length_delimited(
        1, "stream-token-from-another-run") + bytes([0x10, 0x01]))
    credentials.save(credentials_path, stale)

    host.start()
    host.events.wait_for_connection(statuses.SUCCESS, timeout=WAIT)
    assert [s for s, _ in host.events.get("connections")] == [
        statuses.AUTH_ERROR, statuses.SUCCESS]
    assert [r.outcome for r in service.requests()] == [401, 200, "stream"]
    assert host.network.http_errors == [(1, 401)]
    renewed = credentials.load(credentials_path)
    assert renewed.token.value().startswith("stream-token-")


def test_restart_obtains_new_credentials_and_reconnects(connected, service,
                                                       transport):
    host, stream = connected
    host.restart()
    host.events.wait_for_connection(statuses.SUCCESS, count=2, timeout=WAIT)
    stream.wait_closed(WAIT)
    assert stream.closed_by_client
    # The old connection closed without a report.
    [(_, old), (_, new)] = host.events.get("connections")
    assert old != new
    assert [r.endpoint for r in service.requests()] == [
        *transport.initialize, transport.connect] * 2
