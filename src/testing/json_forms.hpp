// Table rows for the tests of the interface types' JSON forms. Each row is made from a typed value
// and holds, as texts, what the converters actually did, so that one loop over a table of rows of
// different types checks them all:
//
//   const FormCase cases[] = {
//       form(GameResult::draw(), R"("Draw")", "Draw"),           // written, read back, debug text
//       reads<TimeControl>(R"({"black_time_ms":1,"white_time_ms":2})", expected_control),
//       refusal<Handicap>(R"("Dropped11")", "unknown variant `Dropped11`, expected one of ..."),
//   };
//   for (const FormCase& c : cases) expect_form(c);
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tavum_json/json.hpp"

namespace tavum::testing {

struct FormCase {
  std::string input;  // the JSON the row is about
  // Each pair: what the row expects, and what happened.
  std::string expected_json, written;
  std::string expected_debug, debug;
  std::string expected_read, text_read, value_read;
};

namespace internal {

// "same" when the reader gave `expected`, else its message or the JSON of what it gave instead.
template <class T>
std::string outcome(const std::expected<T, tavum::json::JsonError>& read, const T& expected) {
  if (!read) return read.error().message;
  if (*read == expected) return "same";
  auto text = tavum::json::serialize(*read);
  return "differs: " + (text ? *text : text.error().message);
}

template <class T>
std::expected<T, tavum::json::JsonError> from_text_as_value(std::string_view text) {
  auto tree = tavum::json::parse(text);
  if (!tree) return std::unexpected(tree.error());
  return tavum::json::from_value<T>(*tree);
}

template <class T>
std::string refusal_of(const std::expected<T, tavum::json::JsonError>& read) {
  if (read) return "accepted";
  return read.error().message;
}

}  // namespace internal

// The value is written as exactly `json` (compact, declaration order), both readers give the value
// back from `json`, and its debug text is `debug`.
template <class T>
FormCase form(const T& value, std::string_view json, std::string_view debug) {
  FormCase c;
  c.input = json;
  c.expected_json = json;
  auto written = tavum::json::serialize(value);
  c.written = written ? *written : "write failed: " + written.error().message;
  c.expected_debug = debug;
  c.debug = tavum::json::debug_text(value);
  c.expected_read = "same";
  c.text_read = internal::outcome(tavum::json::deserialize<T>(json), value);
  c.value_read = internal::outcome(internal::from_text_as_value<T>(json), value);
  return c;
}

// Both readers give `value` from `json` (a form the writers do not produce).
template <class T>
FormCase reads(std::string_view json, const T& value) {
  FormCase c;
  c.input = json;
  c.expected_read = "same";
  c.text_read = internal::outcome(tavum::json::deserialize<T>(json), value);
  c.value_read = internal::outcome(internal::from_text_as_value<T>(json), value);
  return c;
}

// The value reader (command arguments, settings files) refuses `json` with `message`; the text
// reader gives the same message with a position.
template <class T>
FormCase refusal(std::string_view json, std::string_view message) {
  FormCase c;
  c.input = json;
  c.expected_read = message;
  c.value_read = internal::refusal_of(internal::from_text_as_value<T>(json));
  auto text = tavum::json::deserialize<T>(json);
  c.text_read = text ? "accepted" : text.error().message;
  return c;
}

// As refusal, for an input that the text reader refuses in words of its own ("trailing characters").
template <class T>
FormCase value_refusal(std::string_view json, std::string_view message) {
  FormCase c = refusal<T>(json, message);
  c.text_read = c.expected_read;
  return c;
}

inline void expect_form(const FormCase& c) {
  SCOPED_TRACE(c.input);
  EXPECT_EQ(c.written, c.expected_json);
  EXPECT_EQ(c.debug, c.expected_debug);
  EXPECT_EQ(c.text_read, c.expected_read);
  EXPECT_EQ(c.value_read, c.expected_read);
}

}  // namespace tavum::testing
