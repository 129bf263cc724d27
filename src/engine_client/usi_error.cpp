/*
 * Turns an error into the sentence shown to the user, picked by the index of the alternative it
 * holds.
 */
#include "src/engine_client/usi_error.hpp"

#include <array>
#include <string_view>

#include "tavum_json/json.hpp"

namespace tavum::shogi::usi {

std::string UsiError::display_text() const {
  // Order must match UsiErrorKinds::Variant: Timeout has index 5 and takes the sixth text. A
  // surplus entry fails to compile; a missing one leaves an empty text.
  static constexpr std::array<std::string_view, std::variant_size_v<Variant>> kTexts = {
      "パスが見つかりません",
      "プロセスの起動に失敗しました",
      "プロセスが終了しました",
      "文字列の解析に失敗しました: ",
      "エンジンからの予期せぬコマンドを受信しました",
      "タイムアウトが発生しました",
      "レポートの送信に失敗しました",
      "エンジンがid nameを返しませんでした",
  };
  std::string text(kTexts[variant().index()]);
  if (const auto* parse_error = get_if<ParseError>()) text += parse_error->raw_str;
  return text;
}

}  // namespace tavum::shogi::usi

// The sealed converters of usi_error.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::shogi::usi::UsiError);
