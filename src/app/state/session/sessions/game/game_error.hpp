// `GameError`: why a user's operation on a running game was refused. It leaves the game only as its
// message, which the session error carries on to the user.
//
//   GameError::workspace("局面エラー: 違法な手です").message();   // "ワークスペースエラー: 局面エラー: …"
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tavum::app::state::session::sessions::game {

class GameError {
 public:
  // In the order of their messages' table; the last two carry a detail already formatted.
  enum class Kind : std::uint8_t { NotInProgress, NotYourTurn, ImpasseNotSatisfied, Workspace, Internal };

  static GameError not_in_progress() { return GameError(Kind::NotInProgress, {}); }
  static GameError not_your_turn() { return GameError(Kind::NotYourTurn, {}); }
  static GameError impasse_not_satisfied() { return GameError(Kind::ImpasseNotSatisfied, {}); }
  static GameError workspace(std::string detail) { return GameError(Kind::Workspace, std::move(detail)); }
  static GameError internal(std::string detail) { return GameError(Kind::Internal, std::move(detail)); }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  // "対局が進行中ではありません", …, "内部エラー: " followed by the detail.
  std::string message() const;

  friend bool operator==(const GameError&, const GameError&) = default;

 private:
  GameError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

}  // namespace tavum::app::state::session::sessions::game
