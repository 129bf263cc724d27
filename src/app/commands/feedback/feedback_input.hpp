// What the interface's feedback form sends to `submit_feedback`: the kind, the texts of the form and
// how often a reported bug happens. Which fields a kind needs is the form's and the server's business;
// reading checks only the form of each value.
//
//   auto input = tavum::json::from_value<FeedbackInput>(*tavum::json::parse(R"({"kind":"Opinion"})"));
//   // an opinion with every text absent
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tavum_json/describe.hpp"

namespace tavum::app::commands::feedback {

inline constexpr std::string_view kFeedbackModule = "tavum_lib::app::commands::feedback";

enum class FeedbackKind : std::uint8_t { Opinion, Bug };

inline auto describe(tavum::json::type_tag<FeedbackKind>) {
  namespace json = tavum::json;
  return json::unit_enum<FeedbackKind>({"FeedbackKind", kFeedbackModule, " フィードバックの種類"},
                                       json::unit("Opinion", " 意見・要望"),
                                       json::unit("Bug", " バグ報告（ダンプが自動添付される）"));
}

enum class FeedbackFrequency : std::uint8_t { Always, Sometimes, Once };

inline auto describe(tavum::json::type_tag<FeedbackFrequency>) {
  namespace json = tavum::json;
  return json::unit_enum<FeedbackFrequency>({"FeedbackFrequency", kFeedbackModule, " バグの発生頻度"},
                                            json::unit("Always", " 毎回"), json::unit("Sometimes", " たまに"),
                                            json::unit("Once", " 一度だけ"));
}

// An empty text is a present, empty text, not an absent one.
struct FeedbackInput {
  FeedbackKind kind = FeedbackKind::Opinion;
  std::optional<std::string> summary{};
  std::optional<std::string> detail{};
  std::optional<std::string> steps{};
  std::optional<std::string> expected{};
  std::optional<FeedbackFrequency> frequency{};
  std::optional<std::string> context{};
  std::optional<std::string> contact{};
  std::optional<std::string> name{};

  friend bool operator==(const FeedbackInput&, const FeedbackInput&) = default;
};

inline auto describe(tavum::json::type_tag<FeedbackInput>) {
  namespace json = tavum::json;
  using F = FeedbackInput;
  return json::record<F>(
      {"FeedbackInput", kFeedbackModule,
       " フロントエンドの「ご意見」フォームから受け取る入力\n\n"
       " 必須/任意のバリデーションはフロントエンド（およびサーバー）が行う。\n"
       " ここでは上限での切り詰めのみ行い、そのまま送信する。"},
      json::field("kind", &F::kind).documented(" 種類"),
      json::field("summary", &F::summary).documented(" バグ: 症状（必須） / 意見: 件名（任意）"),
      json::field("detail", &F::detail).documented(" 意見: 内容（必須）"),
      json::field("steps", &F::steps).documented(" バグ: 再現手順（必須）"),
      json::field("expected", &F::expected).documented(" バグ: 期待した動作（任意）"),
      json::field("frequency", &F::frequency).documented(" バグ: 発生頻度（任意）"),
      json::field("context", &F::context).documented(" 意見: そう感じた場面（任意）"),
      json::field("contact", &F::contact).documented(" 連絡先メール（任意）"),
      json::field("name", &F::name).documented(" お名前（任意）"));
}

}  // namespace tavum::app::commands::feedback

// Converters compiled once, in feedback_input_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::commands::feedback::FeedbackInput);
