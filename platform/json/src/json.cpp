/*
 * Converts between JSON text and `JsonValue` by driving the text writer and reader, and resolves
 * an enum held in a `JsonValue` to the index of its variant.
 */
#include "tavum_json/json.hpp"

namespace tavum::json {

std::string write(const JsonValue& value) {
  detail::TextWriter writer(false);
  writer.value(value);
  return writer.take();
}

std::string write_pretty(const JsonValue& value) {
  detail::TextWriter writer(true);
  writer.value(value);
  return writer.take();
}

std::expected<JsonValue, JsonError> parse(std::string_view text, RepeatedKeys repeated) {
  detail::TextReader reader(text);
  // Set before reading starts, because the reader tests for repeated keys while it builds each
  // object.
  if (repeated == RepeatedKeys::Refuse) reader.refuse_repeated_keys();
  JsonValue value;
  // A complete value followed by more than whitespace is still an error, which `end` records.
  if (!reader.read_value(value) || !reader.end()) return std::unexpected(reader.take_error());
  return value;
}

namespace detail {

// A string names a variant without content, so `content` becomes null; a map's single key names
// one with content. `content` then points into `v` and lasts no longer than that value. `index` is
// written only on success.
bool split_enum(const JsonValue& v, std::span<const std::string_view> names, std::size_t& index,
                const JsonValue*& content, JsonError& error) {
  std::string_view name;
  switch (v.kind()) {
    case JsonValue::Kind::String:
      name = v.as_string();
      content = nullptr;
      break;
    case JsonValue::Kind::Object: {
      const JsonObject& members = v.as_object();
      if (members.size() != 1) {
        error = invalid_value("map", "map with a single key");
        return false;
      }
      name = members.begin()->first;
      content = &members.begin()->second;
      break;
    }
    default:
      error = invalid_type(unexpected_value(v), "string or map");
      return false;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      index = i;
      return true;
    }
  }
  error = unknown_variant(name, names);
  return false;
}

}  // namespace detail
}  // namespace tavum::json
