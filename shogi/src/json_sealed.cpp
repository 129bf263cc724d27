// The sealed converters of json.hpp's types (tavum_json/sealed.hpp).
#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "shogi/json.hpp"
#include "tavum_json/json.hpp"

namespace {

using MoveConverters = ::tavum::json::detail::Converters<::shogi::Move>;

// The compact text of a move, exactly as the described form writes it. A record's analyses hold
// hundreds of thousands of moves, and putting each together from its variant, records and nine
// keys was most of what writing such a record cost.
class CompactMove {
 public:
  explicit CompactMove(const ::shogi::Move& move) {
    if (const auto* normal = std::get_if<::shogi::Move::Normal>(&move.variant())) {
      add(R"({"Normal":{"from":{"inner":)");
      add_square(normal->from);
      add(R"(},"to":{"inner":)");
      add_square(normal->to);
      add(R"(},"promote":)");
      add(normal->promote ? std::string_view("true") : std::string_view("false"));
      add("}}");
    } else {
      const auto& drop = std::get<::shogi::Move::Drop>(move.variant());
      add(R"({"Drop":{"to":{"inner":)");
      add_square(drop.to);
      add(R"(},"piece_type":")");
      add(::tavum::json::detail::Converters<::shogi::PieceType>::name_of(drop.piece_type));
      add(R"("}})");
    }
  }
  std::string_view text() const { return {buffer_.data(), size_}; }

 private:
  void add(std::string_view piece) {
    std::memcpy(buffer_.data() + size_, piece.data(), piece.size());
    size_ += piece.size();
  }
  void add_square(::shogi::Square square) {
    const auto written = std::to_chars(buffer_.data() + size_, buffer_.data() + buffer_.size(), square.inner);
    size_ = static_cast<std::size_t>(written.ptr - buffer_.data());
  }

  // The longest text, a normal move between squares of three digits (which no board square has),
  // has 68 bytes.
  std::array<char, 96> buffer_{};
  std::size_t size_ = 0;
};

}  // namespace

// Moves: the described converters, but for compact text, which comes from CompactMove.
bool tavum::json::Sealed<::shogi::Move>::write(::tavum::json::detail::TextWriter& writer,
                                               const ::shogi::Move& value) {
  if (!writer.is_compact()) return MoveConverters::write(writer, value);
  writer.compact_value(CompactMove(value).text());
  return true;
}
bool tavum::json::Sealed<::shogi::Move>::write(::tavum::json::detail::ValueWriter& writer,
                                               const ::shogi::Move& value) {
  return MoveConverters::write(writer, value);
}
bool tavum::json::Sealed<::shogi::Move>::read(::tavum::json::detail::TextReader& reader, ::shogi::Move& out) {
  return MoveConverters::read(reader, out);
}
bool tavum::json::Sealed<::shogi::Move>::read(const ::tavum::json::JsonValue& value, ::shogi::Move& out,
                                              ::tavum::json::JsonError& error) {
  return MoveConverters::read(value, out, error);
}
void tavum::json::Sealed<::shogi::Move>::debug(std::string& out, const ::shogi::Move& value) {
  MoveConverters::debug(out, value);
}
::tavum::json::TypeExpr tavum::json::Sealed<::shogi::Move>::type_expr(
    ::tavum::json::TypeCatalogue& catalogue) {
  return ::tavum::json::detail::named_expr<::shogi::Move>(catalogue);
}

TAVUM_JSON_SEAL(::shogi::MoveRecord);
