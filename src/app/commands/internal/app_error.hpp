// `AppError`: the error of the interface's commands. The errors of the session and the workspace and
// the clipboard import's `PasteError` pass into it unchanged; every other failure is a variant that
// names its kind and carries the user's message, composed by the failing operation. It has no text of
// its own: the interface receives its JSON form and shows the innermost text.
//
//   AppError error = PasteError::ClipboardEmpty;
//   tavum::json::serialize(error);   // {"Paste":"ClipboardEmpty"}
//   tavum::json::debug_text(error);  // Paste(ClipboardEmpty)
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "src/app/state/session/types/session_error.hpp"
#include "src/app/state/workspace/workspace_error.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::app {

inline constexpr std::string_view kErrorModule = "tavum_lib::app::error";

enum class PasteError : std::uint8_t { ClipboardReadFailed, ClipboardEmpty, InvalidKifu };

inline auto describe(tavum::json::type_tag<PasteError>) {
  namespace json = tavum::json;
  return json::unit_enum<PasteError>({"PasteError", kErrorModule, " 貼り付けエラー"},
                                     json::unit("ClipboardReadFailed", " クリップボード読み取り失敗"),
                                     json::unit("ClipboardEmpty", " クリップボードが空"),
                                     json::unit("InvalidKifu", " 有効な棋譜がない"));
}

// The kinds of `AppError`: the state parts' errors, and the kinds that carry a message, each a type
// of its own.
struct AppErrorKinds {
  struct EventEmit {
    std::string message;
    friend bool operator==(const EventEmit&, const EventEmit&) = default;
  };
  struct Parse {
    std::string message;
    friend bool operator==(const Parse&, const Parse&) = default;
  };
  struct Export {
    std::string message;
    friend bool operator==(const Export&, const Export&) = default;
  };
  struct Io {
    std::string message;
    friend bool operator==(const Io&, const Io&) = default;
  };
  struct InvalidState {
    std::string message;
    friend bool operator==(const InvalidState&, const InvalidState&) = default;
  };
  struct NotFound {
    std::string message;
    friend bool operator==(const NotFound&, const NotFound&) = default;
  };
  struct InvalidOperation {
    std::string message;
    friend bool operator==(const InvalidOperation&, const InvalidOperation&) = default;
  };
  // Sending feedback is off in this build (it has no signing key); the interface then offers the
  // feedback form in the browser.
  struct FeedbackDisabled {
    std::string message;
    friend bool operator==(const FeedbackDisabled&, const FeedbackDisabled&) = default;
  };
  struct Network {
    std::string message;
    friend bool operator==(const Network&, const Network&) = default;
  };
  using Variant =
      std::variant<state::session::SessionError, state::workspace::WorkspaceError, EventEmit, Parse, Export,
                   Io, InvalidState, PasteError, NotFound, InvalidOperation, FeedbackDisabled, Network>;
};

// A state part's error converts without further code; nothing is lost or reworded.
class AppError : public tavum::json::OneOf<AppError, AppErrorKinds, tavum::json::FromKind::Implicit> {
 public:
  using OneOf::OneOf;
};

inline auto describe(tavum::json::type_tag<AppError>) {
  namespace json = tavum::json;
  using E = AppError;
  return json::variants<E>(
      {"AppError", kErrorModule,
       " アプリケーショントップレベルエラー\n\n すべての状態エラーを統合するエラー型。\n"
       " 各状態のエラーは自動的にこの型へ変換される。"},
      json::newtype_variant<state::session::SessionError>("Session"),
      json::newtype_variant<state::workspace::WorkspaceError>("Workspace"),
      json::newtype_variant("EventEmit", &E::EventEmit::message),
      json::newtype_variant("Parse", &E::Parse::message),
      json::newtype_variant("Export", &E::Export::message), json::newtype_variant("Io", &E::Io::message),
      json::newtype_variant("InvalidState", &E::InvalidState::message),
      json::newtype_variant<PasteError>("Paste"), json::newtype_variant("NotFound", &E::NotFound::message),
      json::newtype_variant("InvalidOperation", &E::InvalidOperation::message),
      json::newtype_variant("FeedbackDisabled", &E::FeedbackDisabled::message)
          .documented(" フィードバック送信が無効なビルド（HMAC鍵が埋め込まれていない）\n\n"
                      " フロントエンドはこのエラーを受けたらブラウザのフォームへ誘導する。"),
      json::newtype_variant("Network", &E::Network::message)
          .documented(" ネットワークエラー（接続失敗・タイムアウト・サーバーエラー）"));
}

}  // namespace tavum::app

// Converters compiled once, in app_error_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::AppError);
