// Running a search on a started engine and telling an idle engine its position.
//
//   auto [finished_tx, finished_rx] = async::signal();
//   auto [reports_tx, reports_rx] = async::latest_channel<SearchInfo>();
//   search(engine, SearchMode::normal(TimeLimit<SearchClock>::infinite()), std::move(finished_tx),
//          std::move(reports_tx), 100ms);
//   while (auto report = co_await reports_rx.next()) show(*report);   // one every 100 ms
//   auto stopped = co_await stop_search(std::move(engine));            // engine and SearchResult
//
// While it runs, the search task alone writes to the engine and reads its lines; the owner may only
// call send_ponderhit and stop_search. stop_search is the one way back to an idle engine, also after
// the search ended on its own (the finished signal fired). A failed search releases the engine.
#pragma once

#include <expected>

#include "src/engine_client/engine.hpp"
#include "src/engine_client/usi_error.hpp"
#include "src/engine_client/search_types.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/latest.hpp"
#include "tavum_async/oneshot.hpp"
#include "tavum_async/task.hpp"

namespace tavum::shogi::usi {

// What the search task works with: the engine's sender and receiver it borrows, the owner's
// requests, and the two ways it reports.
struct SearchTaskParts {
  SearchMode mode;
  Duration interval{};
  UsiReceiver receiver;
  CommandSender sender;
  async::Receiver<SearchCommand> commands;
  async::SignalSender finished;
  async::Publisher<SearchInfo> reports;
};

// Starts the search and returns at once; the report of the running search is published every
// `interval`, changed or not, the first one at once. Panics when the engine is searching or the
// interval is not longer than zero.
void search(UsiEngine& engine, SearchMode mode, async::SignalSender finished, async::Publisher<SearchInfo> reports,
            Duration interval);

// The search task itself; `search` spawns it.
async::Task<SearchOutput> run_search(SearchTaskParts parts);

struct StoppedSearch {
  UsiEngine engine;
  SearchResult result;
};

// Asks the search to stop if it still runs, waits for its end and gives the engine back with the
// result; on a failed search the engine has been released. Panics when the engine is not searching.
async::Task<std::expected<StoppedSearch, UsiError>> stop_search(UsiEngine engine);

// Turns a running ponder search into a normal one. Panics when the engine is not searching.
async::Task<void> send_ponderhit(const UsiEngine& engine);

// Sends "position" to an idle engine and remembers it; a failed send releases the engine. Panics when
// the engine is searching.
async::Task<std::expected<UsiEngine, UsiError>> set_position(UsiEngine engine, EnginePosition position);

}  // namespace tavum::shogi::usi
