#include "src/app/state/session/sessions/engine_launch.hpp"

#include <limits>
#include <utility>

#include "src/app/state/session/sessions/engine_reports.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/handshake.hpp"
#include "tavum_async/select.hpp"

namespace tavum::app::state::session::sessions {

namespace usi = tavum::shogi::usi;

namespace {

// Runs the start as a task of its own, so that a cancel can end it wherever it waits.
async::Task<void> start_into(async::Runtime& runtime, std::filesystem::path path,
                             usi_protocol::EnginePosition position, usi::OptionValues values,
                             async::OneShotSender<EngineStart> out) {
  const usi::Duration timeout = kEngineStartTimeout;
  EngineStart started =
      co_await usi::start(runtime, std::move(path), std::move(position), std::move(values), timeout);
  out.send(std::move(started));
}

}  // namespace

usi::OptionValue multi_pv_option(std::uint32_t multi_pv) {
  constexpr auto kLargest = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
  return usi::OptionValue::integer(static_cast<std::int32_t>(multi_pv < kLargest ? multi_pv : kLargest));
}

usi::OptionValues with_multi_pv(usi::OptionValues values, std::uint32_t multi_pv) {
  values.insert_or_assign(usi::OptionKey{"MultiPV"}, multi_pv_option(multi_pv));
  return values;
}

std::uint32_t whole_milliseconds(std::chrono::steady_clock::duration elapsed) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  if (millis <= 0) return 0;
  if (millis >= std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(millis);
}

async::Task<std::optional<EngineStart>> start_unless_cancelled(async::Runtime& runtime,
                                                               std::filesystem::path path,
                                                               usi_protocol::EnginePosition position,
                                                               usi::OptionValues values,
                                                               async::SignalReceiver& cancel) {
  auto [started_tx, started_rx] = async::oneshot<EngineStart>();
  auto starter = runtime.spawn(
      start_into(runtime, std::move(path), std::move(position), std::move(values), std::move(started_tx)));
  auto first = co_await async::select(async::when_received(cancel), async::when_received(started_rx));
  if (first.index() == 1) {
    if (auto started = std::move(std::get<1>(first))) {
      co_await starter.join();
      // A cancel that came with the answer still wins; dropping the engine ends it.
      if (signal_arrived(cancel)) co_return std::nullopt;
      co_return std::move(*started);
    }
    // The start task ended without an answer (it panicked): fall through to the cancel's waiting.
  }
  // Abandon the start and wait until it has unwound, so no engine process is left behind.
  starter.abort();
  co_await starter.join();
  if (first.index() == 1) {
    co_return EngineStart(std::unexpected(usi::UsiError(usi::UsiError::LaunchProcessFailed{})));
  }
  co_return std::nullopt;
}

}  // namespace tavum::app::state::session::sessions
