#ifndef PELKO_FUZZ_QUIET_LOGGING_H_
#define PELKO_FUZZ_QUIET_LOGGING_H_

#include <protobuf/stubs/logging.h>

#include <cstdint>
#include <memory>

#include "client/base/instrumentation_provider.h"
#include "client/base/log_level.h"
#include "client/base/logger.h"
#include "schemas/protobuf.h"

namespace pelko::fuzzing {

// Makes the logger's sink a provider that drops what it gets, for the whole
// process: a fuzz run would otherwise print each line of every input. Every
// level is on, so that each line is still formatted and redacted: lines
// quote what came from the network. The protocol-buffer library's own
// complaints about its input are dropped too. Idempotent.
inline void DropLogLines() {
  class DroppingProvider final : public InstrumentationProvider {
   public:
    void Log(LogLevel, std::unique_ptr<char[]>) override {}
    void RecordTraceEvent(const TraceEvent&) override {}
    void BeginFieldEvent(FieldEvent, std::uint64_t) override {}
    void EndFieldEvent(FieldEvent, bool, std::uint64_t) override {}
  };
  static const auto* const provider = [] {
    auto* held = new std::shared_ptr<DroppingProvider>(
        std::make_shared<DroppingProvider>());
    Logger::SetSink(*held);
    SetGlobalLogLevel(LogLevel::FINE);
    protobuf::SetLogHandler(nullptr);
    return held;
  }();
  (void)provider;
}

}  // namespace pelko::fuzzing

#endif  // PELKO_FUZZ_QUIET_LOGGING_H_
