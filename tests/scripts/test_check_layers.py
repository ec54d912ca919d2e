"""scripts/check_layers.py over small trees: which includes it lets through,
and that it names the file and line of every other one."""

import pathlib
import subprocess
import sys

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts/check_layers.py"

# One header in each room the cases reach, and two schema files: one in
# schemas/, one of the client's in client/proto/.
TREE = {
    "base/logging.h": "",
    "base/testing/recording_log_sink.h": "",
    "strings/split.h": "",
    "util/hash/hash.h": "",
    "platform/win32/windows.h": "",
    "client/base/logger.h": "",
    "client/base/testing/recorded_events.h": "",
    "client/common/metrics_delegate.h": "",
    "invalidations/wtp.h": "",
    "windows/volumes/volume.h": "",
    "fuzz/quiet_logging.h": "",
    "schemas/apps/haldo/dataservice/proto/status.proto": "",
    "client/proto/invalidations.proto": "",
}
STATUS_PB = '#include "apps/haldo/dataservice/proto/status.pb.h"\n'
CLIENT_PB = '#include "apps/haldo/pelko/client/proto/invalidations.pb.h"\n'


def run_check(root, files):
    for path, text in {**TREE, **files}.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text, encoding="utf-8")
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], cwd=root,
                          capture_output=True, text=True, check=False)


@pytest.mark.parametrize("files", [
    pytest.param({"base/flags.cc": '#include "base/logging.h"\n'},
                 id="own room"),
    pytest.param({"base/per_thread.cc": '#include "platform/win32/windows.h"\n',
                  "util/hash/hash.cc": '#include "base/logging.h"\n'
                                       '#include "strings/split.h"\n'},
                 id="allowed rooms"),
    pytest.param({"client/base/status.cc": STATUS_PB,
                  "invalidations/wtp.cc": CLIENT_PB},
                 id="schema headers by import path"),
    pytest.param({"strings/split.cc": '#include <strings.h>\n'
                                      '#include <string>\n'
                                      '#include "absl/strings/str_cat.h"\n'
                                      '#include "re2/re2.h"\n'
                                      '#include <protobuf/descriptor.pb.h>\n'
                                      '#include "unknown/library.h"\n'},
                 id="libraries and the system"),
    pytest.param({"client/common/metrics_delegate_test.cc":
                      '#include "client/base/testing/recorded_events.h"\n'
                      '#include "client/common/metrics_delegate.h"\n',
                  "client/common/testing/recording_metrics.h":
                      '#include "client/base/testing/recorded_events.h"\n'},
                 id="tests and helpers beside the code"),
    pytest.param({"fuzz/wtp_fuzz.cc": '#include "invalidations/wtp.h"\n'
                                      '#include "fuzz/quiet_logging.h"\n',
                  "bench/hash_benchmark.cc": '#include "util/hash/hash.h"\n',
                  "tests/host/winwrap.cc": '#include "windows/volumes/volume.h"\n',
                  "tools/generator.cc": '#include "strings/split.h"\n'},
                 id="fuzz bench tests tools"),
    pytest.param({"build/CMakeCache.txt": "",
                  "build/generated/base/flags.cc": '#include "invalidations/wtp.h"\n'},
                 id="build tree left out"),
])
def test_allowed_includes_pass(tmp_path, files):
    checked = run_check(tmp_path, files)
    assert (checked.returncode, checked.stdout) == (0, "")


@pytest.mark.parametrize("files, reports", [
    pytest.param({"base/logging.cc": '#include "base/logging.h"\n'
                                     '#include "strings/split.h"\n'},
                 ['base/logging.cc:2: base may not include strings: "strings/split.h"'],
                 id="upward"),
    pytest.param({"strings/split.cc": '#include "util/hash/hash.h"\n'},
                 ['strings/split.cc:1: strings may not include util: "util/hash/hash.h"'],
                 id="sideways"),
    pytest.param({"base/logging.cc": '#include <invalidations/wtp.h>\n'},
                 ["base/logging.cc:1: base may not include invalidations: "
                  "<invalidations/wtp.h>"],
                 id="angle brackets"),
    pytest.param({"util/hash/hash.cc": "\n" + STATUS_PB,
                  "platform/win32/file.cc": CLIENT_PB},
                 ["platform/win32/file.cc:1: platform/win32 may not include "
                  'schemas: "apps/haldo/pelko/client/proto/invalidations.pb.h"',
                  'util/hash/hash.cc:2: util may not include schemas: '
                  '"apps/haldo/dataservice/proto/status.pb.h"'],
                 id="schema headers"),
    pytest.param({"client/base/logger_test.cc": '#include "invalidations/wtp.h"\n',
                  "client/base/testing/fake.h":
                      '#include "client/common/metrics_delegate.h"\n'},
                 ["client/base/logger_test.cc:1: client/base may not include "
                  'invalidations: "invalidations/wtp.h"',
                  "client/base/testing/fake.h:1: client/base may not include "
                  'client/common: "client/common/metrics_delegate.h"'],
                 id="tests beside the code reaching up"),
    pytest.param({"client/base/logger.cc":
                      '#include "client/base/testing/recorded_events.h"\n',
                  "base/logging.cc": '#include "testing/recording_log_sink.h"\n',
                  "client/common/metrics.cc": '#include "fuzz/quiet_logging.h"\n'},
                 ["base/logging.cc:1: production code includes test code: "
                  '"testing/recording_log_sink.h"',
                  "client/base/logger.cc:1: production code includes test code: "
                  '"client/base/testing/recorded_events.h"',
                  "client/common/metrics.cc:1: production code includes test "
                  'code: "fuzz/quiet_logging.h"'],
                 id="production including test code"),
    pytest.param({"strings/split.cc": '#include "client/proto/options.h"\n',
                  "net/socket.cc": '#include "base/logging.h"\n'},
                 ['net/socket.cc:1: the file is in no room',
                  'strings/split.cc:1: "client/proto/options.h" is in no room'],
                 id="outside every room"),
])
def test_other_includes_are_reported_by_file_and_line(tmp_path, files, reports):
    checked = run_check(tmp_path, files)
    assert checked.returncode == 1
    assert checked.stdout.splitlines() == reports
    assert checked.stderr.startswith(f"{len(reports)} layer violation(s);")
