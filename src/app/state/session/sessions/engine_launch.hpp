// What the review and the analysis share in starting their engine: the refusal of an engine that no
// profile registers, the MultiPV option in the form the engine takes, and an engine start that a
// cancel signal abandons without leaving its process behind.
//
//   auto started = co_await start_unless_cancelled(runtime, path, position, values, 30s, cancel);
//   if (!started) return;                        // cancelled: the half-started process is gone
//   if (!*started) fail(started->error());       // the client's error
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "src/record/core/usi_protocol.hpp"
#include "src/engine_client/engine.hpp"
#include "src/engine_client/usi_error.hpp"
#include "src/engine_client/options.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/task.hpp"
#include "usi/position.hpp"

namespace tavum::app::state::session::sessions {

inline constexpr std::string_view kUnregisteredEngineMessage = "登録されていないエンジンは起動できません";
inline constexpr std::chrono::seconds kEngineStartTimeout{30};

// The option holds a signed 32-bit number: a larger count is sent as the largest one.
tavum::shogi::usi::OptionValue multi_pv_option(std::uint32_t multi_pv);
// The user's option values with "MultiPV" set to the count, whatever the values held for it.
tavum::shogi::usi::OptionValues with_multi_pv(tavum::shogi::usi::OptionValues values, std::uint32_t multi_pv);

// Whole milliseconds of a duration, as the interface shows them (saturating).
std::uint32_t whole_milliseconds(std::chrono::steady_clock::duration elapsed);

using EngineStart = std::expected<tavum::shogi::usi::UsiEngine, tavum::shogi::usi::UsiError>;

// Starts the engine unless the cancel signal comes first (it wins when both are there); then the start is
// ended where it waits, which kills and reaps a process it had launched, and the answer is absent.
async::Task<std::optional<EngineStart>> start_unless_cancelled(async::Runtime& runtime,
                                                               std::filesystem::path path,
                                                               usi_protocol::EnginePosition position,
                                                               tavum::shogi::usi::OptionValues values,
                                                               async::SignalReceiver& cancel);

}  // namespace tavum::app::state::session::sessions
