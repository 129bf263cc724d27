#include "src/app/state/session/sessions/game/game_error.hpp"

namespace tavum::app::state::session::sessions::game {

std::string GameError::message() const {
  switch (kind_) {
    case Kind::NotInProgress:
      return "対局が進行中ではありません";
    case Kind::NotYourTurn:
      return "あなたの手番ではありません";
    case Kind::ImpasseNotSatisfied:
      return "入玉宣言の条件を満たしていません";
    case Kind::Workspace:
      return "ワークスペースエラー: " + detail_;
    case Kind::Internal:
      return "内部エラー: " + detail_;
  }
  return "内部エラー: " + detail_;
}

}  // namespace tavum::app::state::session::sessions::game
