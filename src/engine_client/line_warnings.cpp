/*
 * Leaves the first warnings to the caller, then counts and logs summaries itself; it acts only
 * when called, so a count waits until another line arrives.
 */
#include "src/engine_client/line_warnings.hpp"

#include "tavum_log/log.hpp"

namespace tavum::shogi::usi {

bool LineWarnings::admit(async::TimePoint now, std::string_view target) {
  if (warned_ < kWarnedInFull) {
    ++warned_;
    return true;
  }
  if (!summary_due_) {
    log::warn(target, "the engine keeps writing lines it should not; the next are counted, not logged");
    summary_due_ = now + kSummaryInterval;
  }
  // Counted before the time check, so a summary includes the line that triggers it.
  ++counted_;
  if (now >= *summary_due_) {
    log::warn(target, "{} more such lines from the engine in the last minute", counted_);
    counted_ = 0;
    summary_due_ = now + kSummaryInterval;
  }
  return false;
}

}  // namespace tavum::shogi::usi
