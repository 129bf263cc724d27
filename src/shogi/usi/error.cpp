/*
 * Turns the alternative held by a UsiError into a Japanese message for display; only a parse error
 * adds data of its own, the raw text.
 */
#include "src/shogi/usi/error.hpp"

namespace tavum::shogi::usi {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};

}  // namespace

std::string UsiError::display_text() const {
  // std::visit needs a handler for every alternative and one common return type, hence the
  // explicit std::string around the literals. A new alternative without a matching lambda does not
  // compile.
  return std::visit(Overloaded{
                        [](const PathNotFound&) { return std::string("パスが見つかりません"); },
                        [](const LaunchProcessFailed&) { return std::string("プロセスの起動に失敗しました"); },
                        [](const ProcessExited&) { return std::string("プロセスが終了しました"); },
                        [](const ParseError& error) { return "文字列の解析に失敗しました: " + error.raw_str; },
                        [](const UnexpectedCommand&) {
                          return std::string("エンジンからの予期せぬコマンドを受信しました");
                        },
                        [](const Timeout&) { return std::string("タイムアウトが発生しました"); },
                        [](const ReportFailed&) { return std::string("レポートの送信に失敗しました"); },
                        [](const IdNameNotReturned&) { return std::string("エンジンがid nameを返しませんでした"); },
                    },
                    value_);
}

}  // namespace tavum::shogi::usi
