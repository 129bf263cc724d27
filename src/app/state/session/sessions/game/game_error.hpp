// `GameError`: why a user's operation on a running game was refused. It leaves the game only as its
// message, which the session error's kind of the same name carries on to the user (as its text, so
// the two never meet in one value).
//
//   GameError::workspace("局面エラー: 違法な手です").message();   // "ワークスペースエラー: 局面エラー: …"
//   GameError::not_your_turn().debug();                          // "NotYourTurn"
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::app::state::session::sessions::game {

inline constexpr std::string_view kGameErrorModule = "tavum_lib::app::state::session::sessions::game";

// The kinds of `GameError`, in the order of their messages' table; the last two carry a detail the
// raising code has already formatted.
struct GameErrorKinds {
  struct NotInProgress {
    friend bool operator==(const NotInProgress&, const NotInProgress&) = default;
  };
  struct NotYourTurn {
    friend bool operator==(const NotYourTurn&, const NotYourTurn&) = default;
  };
  struct ImpasseNotSatisfied {
    friend bool operator==(const ImpasseNotSatisfied&, const ImpasseNotSatisfied&) = default;
  };
  struct Workspace {
    std::string detail;
    friend bool operator==(const Workspace&, const Workspace&) = default;
  };
  struct Internal {
    std::string detail;
    friend bool operator==(const Internal&, const Internal&) = default;
  };
  using Variant = std::variant<NotInProgress, NotYourTurn, ImpasseNotSatisfied, Workspace, Internal>;
};

class GameError : public tavum::json::OneOf<GameError, GameErrorKinds> {
 public:
  using OneOf::OneOf;
  static GameError not_in_progress() { return GameError(NotInProgress{}); }
  static GameError not_your_turn() { return GameError(NotYourTurn{}); }
  static GameError impasse_not_satisfied() { return GameError(ImpasseNotSatisfied{}); }
  static GameError workspace(std::string detail) { return GameError(Workspace{std::move(detail)}); }
  static GameError internal(std::string detail) { return GameError(Internal{std::move(detail)}); }

  // "対局が進行中ではありません", …, "内部エラー: " followed by the detail.
  std::string message() const;
};

// Never written as JSON: the description gives the debug text of log lines and tests.
inline auto describe(tavum::json::type_tag<GameError>) {
  namespace json = tavum::json;
  using E = GameError;
  return json::variants<E>({"GameError", kGameErrorModule, ""}, json::unit_variant<E::NotInProgress>("NotInProgress"),
                           json::unit_variant<E::NotYourTurn>("NotYourTurn"),
                           json::unit_variant<E::ImpasseNotSatisfied>("ImpasseNotSatisfied"),
                           json::newtype_variant("Workspace", &E::Workspace::detail),
                           json::newtype_variant("Internal", &E::Internal::detail));
}

}  // namespace tavum::app::state::session::sessions::game

// Converters compiled once, in game_error.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::game::GameError);
