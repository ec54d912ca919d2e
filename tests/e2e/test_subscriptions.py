"""The user's topic subscription. The push channel paces subscriptions with
a token bucket that grants one request about every ten seconds, so only one
test here waits for a request to go out."""

import re

import pytest

import loopback
from reference_host import statuses

from .transports import TRANSPORTS, WAIT

# Subscriptions do not depend on the transport.
pytestmark = pytest.mark.parametrize("transport", [TRANSPORTS["stream"]],
                                     ids=["stream"])

PACED = 30  # seconds: the bucket's pacing plus the usual margin


def test_subscription_to_the_users_topic(connected, service):
    host, _ = connected
    host.subscribe_to_my_haldo("access-token", "subscriber/token")
    assert host.events.wait("subscriptions", timeout=PACED) == [
        statuses.SUCCESS]
    [request] = service.requests(loopback.SUBSCRIBE)
    assert request.method == "POST"
    # The sender number is a path segment.
    assert re.fullmatch(r"/topics/v1/perusertopics/\d+/rel/topics",
                        request.path)
    assert request.query == {"subscriber_token": ["subscriber/token"]}
    assert request.body == b"{'public_topic_name': 'Haldo'}"
    assert request.headers["Authorization"] == "OAuth access-token"
    assert request.headers["Content-Type"] == "application/json"
    assert [s for s, _ in host.events.get("connections")] == [
        statuses.SUCCESS]


@pytest.mark.parametrize("operation", ["restart", "purge"])
def test_waiting_subscription_is_cancelled(connected, service, operation):
    host, _ = connected
    host.subscribe_to_my_haldo("access-token", "subscriber")
    getattr(host, operation)()
    assert host.events.wait("subscriptions", timeout=WAIT) == [
        statuses.CANCELLED]
    assert service.requests(loopback.SUBSCRIBE) == []
