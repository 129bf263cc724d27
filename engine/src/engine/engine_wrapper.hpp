// The engine the front end holds: it forwards every operation, unchanged, to the engine it points to,
// which it does not own.
//
//   MikazentaEngine mikazenta;
//   EngineWrapper engine(&mikazenta);
//   engine.usi();   // mikazenta.usi()
#pragma once

#include "engine/engine_interface.hpp"

namespace engine {

// Overrides the operations that have a default body in IEngine as well as the pure ones. A new
// pure operation missing here fails to compile, but one with a default would silently answer for
// the engine: is_searching, for example, would say false during a search.
class EngineWrapper final : public IEngine {
 public:
  // The pointer is used without a null test, so it must be valid and outlive the wrapper's last
  // call; run_engine therefore destroys the front end before the engine.
  explicit EngineWrapper(IEngine* engine) : engine_(engine) {}

  uint64_t perft(const std::string& sfen, int32_t depth) override { return engine_->perft(sfen, depth); }
  void go(const SearchLimits& limits) override { engine_->go(limits); }
  // No lock or queue stands in between, so a stop reaches a running search directly.
  void stop() override { engine_->stop(); }
  void wait_for_search_finished() override { engine_->wait_for_search_finished(); }
  bool is_searching() override { return engine_->is_searching(); }
  std::expected<void, std::string> set_position(const std::string& sfen,
                                                const std::vector<std::string>& moves) override {
    return engine_->set_position(sfen, moves);
  }
  void set_numa_config_from_option(const std::string& policy) override {
    engine_->set_numa_config_from_option(policy);
  }
  void resize_threads() override { engine_->resize_threads(); }
  void set_tt_size(size_t mb) override { engine_->set_tt_size(mb); }
  void set_pondering(bool pondering) override { engine_->set_pondering(pondering); }
  void reset_for_new_game() override { engine_->reset_for_new_game(); }

  // Handlers are moved on and none is kept here; the engine's copy is the one in force, which is
  // why get_on_bestmove asks the engine too.
  void set_on_short_info(OnShortInfo handler) override { engine_->set_on_short_info(std::move(handler)); }
  void set_on_full_info(OnFullInfo handler) override { engine_->set_on_full_info(std::move(handler)); }
  void set_on_current_move(OnCurrentMove handler) override { engine_->set_on_current_move(std::move(handler)); }
  void set_on_bestmove(OnBestmove handler) override { engine_->set_on_bestmove(std::move(handler)); }
  void set_on_info_text(OnInfoString handler) override { engine_->set_on_info_text(std::move(handler)); }
  void set_on_info_string(OnInfoString handler) override { engine_->set_on_info_string(std::move(handler)); }
  // Returned by value, so a caller can keep the handler, install another and put the first one
  // back later.
  OnBestmove get_on_bestmove() override { return engine_->get_on_bestmove(); }

  void before_evaluation_hook() override { engine_->before_evaluation_hook(); }
  void save_network(const std::string& file_name) override { engine_->save_network(file_name); }
  void trace_eval() override { engine_->trace_eval(); }
  Value evaluate() override { return engine_->evaluate(); }

  // In a const method the pointer is const but the engine behind it is not, so this calls the
  // engine's non-const get_options, as the overload below does. The const get_threads works the
  // same way.
  const OptionsMap& get_options() const override { return engine_->get_options(); }
  OptionsMap& get_options() override { return engine_->get_options(); }
  int32_t get_hashfull(int32_t max_age) override { return engine_->get_hashfull(max_age); }

  std::string sfen() override { return engine_->sfen(); }
  void flip() override { engine_->flip(); }
  std::string display() override { return engine_->display(); }
  std::vector<std::pair<size_t, size_t>> thread_counts_by_numa_node() override {
    return engine_->thread_counts_by_numa_node();
  }
  std::string numa_config_text() override { return engine_->numa_config_text(); }
  std::string numa_config_information() override { return engine_->numa_config_information(); }
  std::string thread_binding_information() override { return engine_->thread_binding_information(); }
  std::string thread_binding_text() override { return engine_->thread_binding_text(); }

  // The options land in the engine's own table, and their handlers capture that engine, not this
  // wrapper.
  void add_options() override { engine_->add_options(); }
  const ThreadPool& get_threads() const override { return engine_->get_threads(); }
  ThreadPool& get_threads() override { return engine_->get_threads(); }
  Position& get_position() override { return engine_->get_position(); }

  void usi() override { engine_->usi(); }
  void isready() override { engine_->isready(); }
  void usinewgame() override { engine_->usinewgame(); }
  void user(std::istream& words) override { engine_->user(words); }

  std::string get_engine_name() override { return engine_->get_engine_name(); }
  std::string get_engine_author() override { return engine_->get_engine_author(); }
  std::string get_engine_version() override { return engine_->get_engine_version(); }
  std::string get_eval_name() override { return engine_->get_eval_name(); }

 private:
  // Not owned and never reseated; a copied wrapper would drive the same engine.
  IEngine* engine_;
};

}  // namespace engine
