#include "client/base/logging.h"

#include "client/base/logger.h"

namespace pelko::internal {

const LogLevelCell kUnboundLogLevelCell{
    static_cast<std::int32_t>(LogLevel::FINE)};

bool LogSite::Bind(LogLevel severity, const char* file_path) {
  const LogLevelCell* cell = LevelCellForNewSite(BaseName(file_path));
  // No logger: attempt the statement, which reports the use after Cleanup.
  if (cell == nullptr) return true;
  const LogLevelCell* unbound = &kUnboundLogLevelCell;
  if (!cell_.compare_exchange_strong(unbound, cell,
                                     std::memory_order_acq_rel)) {
    cell = unbound;  // a concurrent first use bound the site first
  }
  return cell->load(std::memory_order_relaxed) <=
         static_cast<std::int32_t>(severity);
}

}  // namespace pelko::internal
