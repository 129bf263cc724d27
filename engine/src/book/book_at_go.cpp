/*
 * Turns the opening book's choice for a root position into a checked answer, and reports such an
 * answer through the search's output callbacks. The two steps share only the BookAnswer, and the
 * root is left as it was found.
 */
#include "book/book_at_go.hpp"

#include <algorithm>
#include <memory>
#include <string>

namespace engine {

std::optional<BookAnswer> probe_book_at_go(BookChooser& chooser, Position& root, const OptionsMap& options,
                                           const OutputCallbacks& callbacks) {
  if (options["USI_OwnBook"].int_value() == 0) return std::nullopt;
  const std::optional<BookChoice> choice = chooser.probe(root, true, callbacks, false);
  if (!choice) return std::nullopt;

  BookAnswer answer;
  answer.best = root.to_move(choice->best);
  answer.value = choice->value;
  // The stored reply may belong to another line of play: kept only when it is legal after the move.
  const auto state = std::make_unique<StateInfo>();
  // The move has to be on the board before the reply is converted and tested, because the reply
  // belongs to the position after it.
  root.do_move(answer.best, *state, root.gives_check(answer.best));
  const Move ponder = root.to_move(choice->ponder);
  if (ponder != MOVE_NONE && !is_special(ponder) && root.legal_input_move(ponder)) answer.ponder = ponder;
  root.undo_move(answer.best);
  return answer;
}

void report_book_answer(const BookAnswer& answer, const OnFullInfo& on_full_info, const OnBestmove& on_bestmove,
                        int32_t hashfull, int64_t elapsed_ms) {
  const std::string best = to_usi_string(answer.best);
  // Without a reply the text is empty, so the pv holds one move and on_bestmove gets an empty
  // ponder.
  const std::string ponder = answer.ponder == MOVE_NONE ? std::string() : to_usi_string(answer.ponder);
  const std::string pv = ponder.empty() ? best : best + " " + ponder;
  InfoFull info;
  info.depth = 0;
  info.score = ScoreCentipawns{answer.value};
  info.multipv = 1;
  // Raised to at least 1 before the cast, so 0 or a negative time becomes 1 and cannot wrap to a
  // huge unsigned value.
  info.time_ms = static_cast<size_t>(std::max<int64_t>(elapsed_ms, 1));
  info.pv = pv;
  info.hashfull = hashfull;
  on_full_info(info);
  on_bestmove(best, ponder);
}

}  // namespace engine
