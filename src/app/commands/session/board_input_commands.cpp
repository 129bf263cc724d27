// The user's pointer input on the board, handed to whatever session is active. A click means what
// the session makes of it (a move, a selection, a free placement or nothing), so the three clicks
// always succeed and always announce; only the start-position edit's rotation can fail.
#include <utility>

#include "src/app/commands/session/session_commands.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands::session {

namespace {

// A click has no failure of its own: a placement the start-position edit refuses is logged there,
// and the game decides what a click may do.
Frame click_frame(std::string arguments) {
  return Frame{std::move(arguments), true, false, false};
}

}  // namespace

async::Task<Outcome<void>> click_square(CallContext call, tavum::shogi::ExtendedSquare square) {
  std::string arguments = shown({{"square", json::debug_text(square)}});
  return change_session(std::move(call), click_frame(std::move(arguments)),
                        [square](SessionState& session) -> SessionDone {
                          (void)session.click_square(square);
                          return {};
                        });
}

async::Task<Outcome<void>> click_promotion_dialog(CallContext call, bool promote) {
  std::string arguments = shown({{"promote", promote ? "true" : "false"}});
  return change_session(std::move(call), click_frame(std::move(arguments)),
                        [promote](SessionState& session) -> SessionDone {
                          session.click_promotion_dialog(promote);
                          return {};
                        });
}

async::Task<Outcome<void>> click_outside(CallContext call) {
  return change_session(std::move(call), click_frame({}), [](SessionState& session) -> SessionDone {
    session.click_outside();
    return {};
  });
}

async::Task<Outcome<void>> rotate_piece(CallContext call, shogi::rules::Square square) {
  std::string arguments = shown({{"square", json::debug_text(square)}});
  return change_session(std::move(call), Frame{std::move(arguments)},
                        [square](SessionState& session) { return session.rotate_piece(square); });
}

}  // namespace tavum::app::commands::session
