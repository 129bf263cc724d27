/*
 * Implements the common engine's set-up, thread rebuilding and basic options. Option handlers
 * store their value in the engine, and those for threads and NUMA end in resize_threads, which
 * rebuilds the pool from the current NUMA setting and the "Threads" option. isready takes the same
 * path before it prints "readyok", so add_options has to run before any of them can build threads.
 */
#include "engine/engine.hpp"

#include <limits>

#include "misc/debug_log.hpp"
#include "util/process.hpp"

namespace engine {

Engine::Engine()
    : topology(read_system_topology()),
      startup_affinity(read_startup_affinity(topology)),
      numa(*numa_setting_for_policy("auto", topology, startup_affinity)),
      states(std::make_unique<std::deque<StateInfo>>(1)) {
  // The start position from the beginning, so that a command before the first "position" or "isready"
  // ("d", "moves", "go perft") finds a position to work on.
  (void)pos.set(START_SFEN, &states->back());
}

void Engine::go(const SearchLimits&) {
  write_line(info_string_line("Error! : go is not available yet: the engine has no search."));
}

void Engine::resize_threads() {
  threads.wait_for_helpers_idle();
  // Without an option "Threads" there is nothing to build.
  if (options.count("Threads") == 0) return;
  // Helpers are idle by now, so no worker is replaced in the middle of its work. The pool takes
  // numa and "Threads" as they stand at this moment.
  threads.set_thread_count(numa, shared_state(), static_cast<size_t>(options["Threads"].int_value()),
                           make_base_worker);
  after_resize();
}

void Engine::after_resize() {
  for (size_t i = 0; i < threads.size(); ++i) threads[i].worker->after_resize();
}

void Engine::set_numa_config_from_option(const std::string& policy) {
  auto setting = numa_setting_for_policy(policy, topology, startup_affinity);
  if (!setting) {
    // A mistyped policy changes nothing: the threads stay where they are.
    numa_policy_refusal = "Error! : NumaPolicy refused, value = `" + policy + "` : " + setting.error().reason;
    return;
  }
  // An accepted policy clears the old refusal, and numa is replaced before the rebuild because
  // resize_threads binds by it.
  numa_policy_refusal.reset();
  numa = std::move(*setting);
  resize_threads();
}

void Engine::reset_for_new_game() {
  wait_for_search_finished();
  isready();
}

void Engine::isready() {
  resize_threads();
  write_line("readyok");
}

// The order of the add calls is the order of the "usi" list, which the identification test
// compares text for text.
void Engine::add_options() {
  // The largest "Threads": four per logical processor, but at least 1024.
  const int64_t max_threads = std::max<int64_t>(4 * static_cast<int64_t>(logical_processor_count()), 1024);
  // With 16 processors the product 64 is raised to 1024; the factor four counts only above 256
  // processors, so 384 give 1536.
  options.add("Threads", Option(int64_t{4}, 1, max_threads, [this](const Option&) {
                resize_threads();
                return std::optional<std::string>(thread_binding_information());
              }));
  options.add("NumaPolicy", Option("auto", [this](const Option& o) {
                set_numa_config_from_option(o.text());
                // After a refusal the text has the reason on its own line, then the configuration
                // still in force, since numa was left untouched.
                const std::string refusal = numa_policy_refusal ? *numa_policy_refusal + "\n" : "";
                return std::optional<std::string>(refusal + numa_config_information() + "\n" +
                                                  thread_binding_information());
              }));
  options.add("USI_Ponder", Option(false, [this](const Option& o) {
                usi_ponder = o.int_value() != 0;
                return std::optional<std::string>();
              }));
  options.add("Stochastic_Ponder", Option(false, [this](const Option& o) {
                stochastic_ponder = o.int_value() != 0;
                return std::optional<std::string>();
              }));
  options.add("DepthLimit", Option(int64_t{0}, 0, std::numeric_limits<int32_t>::max()));
  options.add("NodesLimit", Option(int64_t{0}, 0, std::numeric_limits<int64_t>::max()));
  options.add("DebugLogFile", Option("", [](const Option& o) {
                DebugLog::process().start(o.text());
                return std::optional<std::string>();
              }));
}

}  // namespace engine
