#ifndef PELKO_BINDINGS_CLIENT_BASE_PY_INSTRUMENTATION_PROVIDER_H_
#define PELKO_BINDINGS_CLIENT_BASE_PY_INSTRUMENTATION_PROVIDER_H_

#include <cstdint>
#include <memory>

#include "client/base/instrumentation_provider.h"

namespace pelko {
namespace bindings {

// The native face of the host's instrumentation provider. Each operation
// takes the interpreter lock and calls the Python method of the same name,
// which every subclass must define. A provider built from Python always
// receives formatted lines through Log.
//
// Log runs while a log statement finishes, inside whatever native code
// logged, so nothing may leave it: when the Python Log raises, or the class
// has none, the line is dropped and the error goes to sys.unraisablehook.
class PyInstrumentationProvider : public InstrumentationProvider {
 public:
  PyInstrumentationProvider() : InstrumentationProvider(kFormattedLines) {}

  void RecordTraceEvent(const TraceEvent& event) override;
  void BeginFieldEvent(FieldEvent event, std::uint64_t id) override;
  void EndFieldEvent(FieldEvent event, bool cancelled,
                     std::uint64_t id) override;
  void Log(LogLevel level, std::unique_ptr<char[]> line) override;
};

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_CLIENT_BASE_PY_INSTRUMENTATION_PROVIDER_H_
