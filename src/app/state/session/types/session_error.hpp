// `SessionError`: the error of every session operation. It carries a workspace error unchanged and
// otherwise the message that the failing operation composed; `message()` is the Japanese text shown
// to the user, and the interface receives the JSON form inside the application error.
//
//   SessionError error(SessionError::OperationNotAllowed{"対局セッションではありません"});
//   error.message();               // "操作が許可されていません: 対局セッションではありません"
//   tavum::json::serialize(error);  // {"OperationNotAllowed":"対局セッションではありません"}
#pragma once

#include <string>
#include <variant>

#include "src/app/state/workspace/workspace_error.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::app::state::session {

// The kinds of `SessionError`.
struct SessionErrorKinds {
  struct OperationNotAllowed {
    std::string message;
    friend bool operator==(const OperationNotAllowed&, const OperationNotAllowed&) = default;
  };
  struct StartFailed {
    std::string message;
    friend bool operator==(const StartFailed&, const StartFailed&) = default;
  };
  struct InterruptionFailed {
    std::string message;
    friend bool operator==(const InterruptionFailed&, const InterruptionFailed&) = default;
  };
  struct EditError {
    friend bool operator==(const EditError&, const EditError&) = default;
  };
  struct NavigationError {
    friend bool operator==(const NavigationError&, const NavigationError&) = default;
  };
  struct PieceOperationError {
    friend bool operator==(const PieceOperationError&, const PieceOperationError&) = default;
  };
  struct InvalidNodeId {
    std::string message;
    friend bool operator==(const InvalidNodeId&, const InvalidNodeId&) = default;
  };
  // The game's own error (sessions::game::GameError), carried as its message: the interface sees
  // only the text.
  struct GameError {
    std::string message;
    friend bool operator==(const GameError&, const GameError&) = default;
  };
  using Variant =
      std::variant<OperationNotAllowed, workspace::WorkspaceError, StartFailed, InterruptionFailed, EditError,
                   NavigationError, PieceOperationError, InvalidNodeId, GameError>;
};

class SessionError
    : public tavum::json::OneOf<SessionError, SessionErrorKinds, tavum::json::FromKind::Implicit> {
 public:
  using OneOf::OneOf;

  // "操作が許可されていません: …", "ワークスペースエラー: 局面エラー: 違法な手です",
  // "編集操作に失敗しました".
  std::string message() const;
};

inline auto describe(tavum::json::type_tag<SessionError>) {
  namespace json = tavum::json;
  using E = SessionError;
  return json::variants<E>({"SessionError", "tavum_lib::app::state::session::error", ""},
                           json::newtype_variant("OperationNotAllowed", &E::OperationNotAllowed::message),
                           json::newtype_variant<workspace::WorkspaceError>("Workspace"),
                           json::newtype_variant("StartFailed", &E::StartFailed::message),
                           json::newtype_variant("InterruptionFailed", &E::InterruptionFailed::message),
                           json::unit_variant<E::EditError>("EditError"),
                           json::unit_variant<E::NavigationError>("NavigationError"),
                           json::unit_variant<E::PieceOperationError>("PieceOperationError"),
                           json::newtype_variant("InvalidNodeId", &E::InvalidNodeId::message),
                           json::newtype_variant("GameError", &E::GameError::message));
}

}  // namespace tavum::app::state::session

// Converters compiled once, in session_error.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::session::SessionError);
