// The option list of the program's engine, in the order "usi" shows it: the common engine's rows, the
// derived engine's search, time and book rows, and the evaluation's rows that the engine entry adds.
#include <string>
#include <vector>

#include "book/book_options.hpp"
#include "engine/mikazenta_engine.hpp"
#include "nnue/eval_file.hpp"
#include "nnue/nnue_evaluate.hpp"

namespace engine {
namespace {

std::optional<std::string> no_message() {
  return std::nullopt;
}

}  // namespace

void MikazentaEngine::add_options() {
  Engine::add_options();
  TimeManager& tm = time_manager;

  options.add("USI_Hash", Option(int64_t{1024}, 1, 33554432, [this](const Option& o) {
                set_tt_size(static_cast<size_t>(o.int_value()));
                return no_message();
              }));
  options.add("MultiPV", Option(int64_t{1}, 1, 600));
  options.add("DrawValueBlack", Option(int64_t{-2}, -30000, 30000));
  options.add("DrawValueWhite", Option(int64_t{-2}, -30000, 30000));
  options.add("ResignValue", Option(int64_t{99999}, 0, 99999));
  options.add("MaxMovesToDraw", Option(int64_t{0}, 0, 100000, [&tm](const Option& o) {
                // 0 means no limit, which the search reads as a very long game.
                tm.max_moves_to_draw = o.int_value() == 0 ? 100000 : static_cast<int32_t>(o.int_value());
                return no_message();
              }));
  options.add("PvInterval", Option(int64_t{300}, 0, 100000000, [&tm](const Option& o) {
                tm.pv_interval = o.int_value();
                return no_message();
              }));
  options.add("ConsiderationMode", Option(false, [&tm](const Option& o) {
                tm.consideration_mode = o.int_value() != 0;
                return no_message();
              }));
  options.add("OutputFailLHPV", Option(true, [&tm](const Option& o) {
                tm.output_fail_lh_pv = o.int_value() != 0;
                return no_message();
              }));
  options.add("GenerateAllLegalMoves", Option(false, [&tm](const Option& o) {
                tm.generate_all_legal_moves = o.int_value() != 0;
                return no_message();
              }));
  const std::vector<std::string> rules(ENTERING_KING_RULE_NAMES.begin(), ENTERING_KING_RULE_NAMES.end());
  options.add("EnteringKingRule", Option(rules, "CSARule27", [&tm](const Option& o) {
                // The table stores the list's own spelling, so the name is always found.
                for (size_t i = 0; i < ENTERING_KING_RULE_NAMES.size(); ++i)
                  if (o.text() == ENTERING_KING_RULE_NAMES[i]) tm.entering_king_rule = static_cast<int32_t>(i);
                return no_message();
              }));
  options.add("NetworkDelay", Option(int64_t{120}, 0, 10000));
  options.add("NetworkDelay2", Option(int64_t{1120}, 0, 10000));
  options.add("MinimumThinkingTime", Option(int64_t{2000}, 1, 100000));
  options.add("SlowMover", Option(int64_t{100}, 1, 1000));
  options.add("RoundUpToFullSecond", Option(true));

  // The book reads its options through this table, from the chooser and its database.
  book.set_options(options);
  add_book_options(options);
}

void add_evaluation_options(MikazentaEngine& engine) {
  OptionsMap& options = engine.get_options();
  Evaluator& evaluator = engine.evaluator;
  const auto parameter = [&evaluator](EvaluationParameter p) {
    return [p, &evaluator](const Option& o) {
      evaluator.set_parameter(p, evaluation_parameter_value(o.type() == "spin", o.text()));
      return no_message();
    };
  };
  options.add("EvalDir", Option("eval", [&evaluator](const Option& o) {
                evaluator.loader().on_eval_dir_changed(o.text());
                return no_message();
              }));
  options.add("FV_SCALE", Option(int64_t{16}, 1, 128, parameter(EvaluationParameter::FvScale)));
  options.add("GTAIL_T", Option(int64_t{400}, 0, 8000, parameter(EvaluationParameter::GtailT)));
  options.add("GTAIL_GAIN", Option(int64_t{100}, 100, 2000, parameter(EvaluationParameter::GtailGain)));
}

}  // namespace engine
