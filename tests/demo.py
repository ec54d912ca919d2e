"""The system's main job, against the loopback services: a Python host loads
pelko, runs the push-notification manager over each transport in turn, and
prints every notification that the service pushes as it arrives.

Run by scripts/run.sh, which builds first and puts the module and tests/ on
the path. Every wait is bounded; exits 0 once every notification arrived,
1 otherwise.
"""

import argparse
import pathlib
import sys
import tempfile

import loopback
from pelko.client.base.instrumentation import Instrumentation
from pelko.client.proto.invalidations_proto import WtpImplementationType
from reference_host import statuses
from reference_host.host import ReferenceHost, make_options

WAIT = 15  # seconds, for each step

TRANSPORTS = {
    "stream": WtpImplementationType.KMQ_STREAM,
    "connection": WtpImplementationType.KMQ_CONNECTION,
}

NOTIFICATIONS = [
    ("/topics/private/changes", 41),
    ("/topics/shared/team-space", 7),
    ("/topics/private/comments", 3),
]


def run(transport, credentials_path, verbose):
    with loopback.LoopbackService() as service:
        print("== %s transport, loopback services on 127.0.0.1:%d"
              % (transport, service.port))
        run_host(transport, service, credentials_path, verbose)


def run_host(transport, service, credentials_path, verbose):
    options = make_options(
        service.base_uris(), wtp_implementation_type=TRANSPORTS[transport],
        wtp_web_api_key="demo-api-key", app_identifier="demo.app",
        exponential_backoff_start_ms=200, exponential_backoff_limit_ms=5000,
        exponential_backoff_multiplier=2)
    echo = (lambda level, line: print("   log:", line)) if verbose else None
    with ReferenceHost(options, credentials_path, echo=echo) as host:
        host.start()
        host.events.wait_for_connection(statuses.SUCCESS, timeout=WAIT)
        print("connected; credentials stored in", credentials_path)
        stream = service.wait_for_stream(timeout=WAIT)
        for topic, version in NOTIFICATIONS:
            stream.push(topic, version)
            print("pushed   %-28s version %d" % (topic, version))
        # Each is reported once acknowledged, with the change-log version
        # that follows the one it carries.
        for count in range(1, len(NOTIFICATIONS) + 1):
            topic, version = host.events.wait("notifications", count,
                                              timeout=WAIT)[count - 1]
            print("received %-28s next version %d" % (topic, version))
        assert not host.executor.errors, host.executor.errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--verbose", action="store_true",
                        help="also print the module's log lines")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as workdir:
        try:
            for transport in TRANSPORTS:
                run(transport, pathlib.Path(workdir) / (transport + ".json"),
                    args.verbose)
        except (TimeoutError, AssertionError) as error:
            print("demo failed:", error)
            return 1
        finally:
            Instrumentation.Cleanup()
    print("done")
    return 0


if __name__ == "__main__":
    sys.exit(main())
