/*
 * The default LogRecord discards every raw record; providers using formatted lines needn't
 * override it.
 */
#include "client/base/instrumentation_provider.h"

namespace pelko {

void InstrumentationProvider::LogRecord(LogLevel /*level*/,
                                        const Location& /*location*/,
                                        absl::string_view /*message*/) {}

}  // namespace pelko
