// The JSON converters of every described type (tavum_json/describe.hpp) and of the standard kinds:
//
//   auto text = tavum::json::serialize(square);            // {"inner":40}; declaration order, compact
//   auto pretty = tavum::json::serialize_pretty(square);   // two-space indentation
//   auto value = tavum::json::to_value(square);            // a JsonValue tree (keys in byte order)
//   auto back = tavum::json::deserialize<shogi::Square>(R"([40])");   // the text reader
//   auto arg = tavum::json::from_value<shogi::Square>(*value);        // the value reader
//   if (!back) log(back.error().text());   // "invalid length 0, expected struct Square with 1 element
//                                          //  at line 1 column 2"
//   std::string debug = tavum::json::debug_text(square);  // Square { inner: 40 }
//
// Writers fail only for a path that is not valid UTF-8 ("path contains invalid UTF-8 characters");
// a string that is not valid UTF-8 is written with each invalid sequence replaced by U+FFFD. A NaN or
// infinite number is written as null. The text reader requires exactly one value with only whitespace
// around it, refuses a repeated field of a record, and allows 127 levels of nested arrays and objects.
// Every read failure discards the value being read.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tavum_json/catalogue.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/pieced_text.hpp"
#include "tavum_json/value.hpp"

namespace tavum::json {

// Text of a JsonValue: compact, or with two-space indentation. Objects come out in key order.
std::string write(const JsonValue& value);
std::string write_pretty(const JsonValue& value);
enum class RepeatedKeys : std::uint8_t { KeepLast, Refuse };
// Parses JSON text into a JsonValue; repeated keys keep the last value, or fail with the typed
// readers' "duplicate field" error where the text stands for values read by type (a command's
// arguments).
std::expected<JsonValue, JsonError> parse(std::string_view text, RepeatedKeys repeated = RepeatedKeys::KeepLast);

template <class T>
std::expected<std::string, JsonError> serialize(const T& value);
// Never fails: a path that is not valid UTF-8 is written with each invalid sequence replaced by
// U+FFFD. For text shown to the user (the interface's snapshots), never for text read back.
template <class T>
std::string serialize_lossy_paths(const T& value);
// As `serialize_lossy_paths`, with the texts a value keeps written left as shared pieces.
template <class T>
PiecedText serialize_lossy_paths_in_pieces(const T& value);
// The length of `serialize`'s text, measured without copying the texts a value keeps written.
template <class T>
std::expected<std::size_t, JsonError> serialized_size(const T& value);
template <class T>
std::expected<std::string, JsonError> serialize_pretty(const T& value);
template <class T>
std::expected<JsonValue, JsonError> to_value(const T& value);
template <class T>
std::expected<T, JsonError> from_value(const JsonValue& value);
template <class T>
std::expected<T, JsonError> deserialize(std::string_view text, TextErrors errors = TextErrors::Streaming);

// A value to write under a key of an object that `serialize_fields` writes.
template <class T>
struct NamedField {
  std::string_view name;
  const T& value;
};
template <class T>
NamedField<T> named(std::string_view name, const T& value) {
  return {name, value};
}
// The compact text of an object whose members are held apart (a class's private members, which a
// record description cannot reach), in the order given; each value is written as its type is.
//   serialize_fields(json::named("start_position", start_), json::named("nodes", nodes_));
template <class... Ts>
std::expected<std::string, JsonError> serialize_fields(const NamedField<Ts>&... fields);

// The one-line debug text of a value, for log records.
template <class T>
std::string debug_text(const T& value);

}  // namespace tavum::json

#include "tavum_json/detail_codec.hpp"
