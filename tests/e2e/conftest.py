"""Fixtures of the end-to-end tests: the reference host runs the module's
push-notification manager against the loopback services, over real sockets
on 127.0.0.1. Most tests run once per transport."""

import pytest

import loopback
from reference_host import statuses
from reference_host.host import ReferenceHost, make_options

from .transports import TRANSPORTS, WAIT

# Short backoff, so that retries come at once.
FAST_RETRIES = dict(exponential_backoff_start_ms=10,
                    exponential_backoff_limit_ms=80,
                    exponential_backoff_multiplier=2)


@pytest.fixture(params=sorted(TRANSPORTS))
def transport(request):
    return TRANSPORTS[request.param]


@pytest.fixture
def service():
    with loopback.LoopbackService() as running:
        yield running


@pytest.fixture
def credentials_path(tmp_path):
    return tmp_path / "credentials.json"


@pytest.fixture
def make_host(service, transport, credentials_path):
    """Builds hosts that talk to `service` with `transport`; option fields
    given override the test defaults. Closes them all afterwards and fails
    the test when a task of theirs raised, a check of the module failed or
    the manager was entered on another thread than its own."""
    hosts = []

    def Make(online=True, **fields):
        options = make_options(
            service.base_uris(),
            **dict(FAST_RETRIES, wtp_implementation_type=transport.type,
                   wtp_web_api_key="api-key", app_identifier="app.test",
                   **fields))
        host = ReferenceHost(options, credentials_path, online)
        hosts.append(host)
        return host

    yield Make
    for host in hosts:
        host.close()
    for host in hosts:
        assert host.executor.errors == []
        # A test takes the failed checks it expects out of the list.
        assert [hex(i) for i in host.metrics.assertion_ids] == []
        assert [line for _, line in host.log.lines
                if "vs specified thread" in line] == []


@pytest.fixture
def host(make_host):
    return make_host()


@pytest.fixture
def connected(host, service, transport):
    """A started host whose first connection stands: (host, open stream)."""
    host.start()
    host.events.wait_for_connection(statuses.SUCCESS, timeout=WAIT)
    return host, service.wait_for_stream(timeout=WAIT)
