#ifndef PELKO_INVALIDATIONS_TESTING_LOG_SITES_H_
#define PELKO_INVALIDATIONS_TESTING_LOG_SITES_H_

// The sites of captured log lines, for tests of the file and function names
// a transport logs under:
//
//   EXPECT_THAT(SiteLines(log_),
//               ElementsAre("kmq_stream.cc:ParseMessage Got json [[1,[{}]]]"));

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "client/base/testing/scoped_log_capture.h"

namespace pelko::invalidations::internal {

// Each formatted line of `log` as "<file>:<function> <message>": without its
// thread and subsystem fields and without its line number.
inline std::vector<std::string> SiteLines(const ScopedLogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& text : log.texts()) {
    // "[thread][subsystem] <file>:<line>:<function> <message>"
    absl::string_view rest = text;
    rest.remove_prefix(rest.find("] ") + 2);
    const absl::string_view file = rest.substr(0, rest.find(':'));
    rest.remove_prefix(file.size() + 1);
    rest.remove_prefix(rest.find(':') + 1);  // the line number
    lines.push_back(std::string(file) + ":" + std::string(rest));
  }
  return lines;
}

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_TESTING_LOG_SITES_H_
