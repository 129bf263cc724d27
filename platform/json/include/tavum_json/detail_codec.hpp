// The converters of every kind, composed from a type's description. Internal to tavum_json; included
// by tavum_json/json.hpp, whose operations are defined at the end of this file.
#pragma once

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>
#include <algorithm>

#include "tavum_json/catalogue.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/detail_format.hpp"
#include "tavum_json/detail_members.hpp"
#include "tavum_json/detail_reader.hpp"
#include "tavum_json/detail_writer.hpp"
#include "tavum_json/value.hpp"
#include "tavum_text/debug_quote.hpp"

namespace tavum::json::detail {

// Converts C++ values to and from JSON text and JsonValue trees, and gives their debug text and
// catalogue entries, with the converter chosen at compile time from the value's type. Containers
// call the Codec of their element type, so control follows the nesting of the type. Described
// types reach DescribedCodec through the description that describe returns. A write or read gives
// false on failure, and the public operations at the end turn that into an unexpected JsonError.
// After a failed read the target may be partly filled and is not a result.
template <class T, class = void>
struct Codec;

// Each index arrives as its own integral_constant type, so the callable can use i.value as a
// template argument, as in std::get<i.value>. It is therefore instantiated once per index and must
// compile for every one of them. With N of 0 nothing is called.
template <std::size_t N, class F>
constexpr void for_each_index(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>{}), ...);
  }
  (std::make_index_sequence<N>{});
}

// Like for_each_index, stopping at the first call that gives false.
template <std::size_t N, class F>
constexpr bool all_indices(F&& f) {
  // The && fold runs from left to right and short-circuits, so after a failure at element 1 the
  // reader is not asked for element 2. An empty pack folds to true, which lets an empty tuple
  // succeed.
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (f(std::integral_constant<std::size_t, I>{}) && ...);
  }
  (std::make_index_sequence<N>{});
}

// Calls f with the index I (as an integral constant) equal to `index`.
template <std::size_t N, class F>
constexpr void with_index(std::size_t index, F&& f) {
  // Turns a run-time index into a compile-time one by comparing it with each of the N candidates.
  // With N = 3 and index 1 the tests give false, true, false, and f runs once with the constant 1.
  // An index of N or more calls nothing, so a caller that needs a result keeps it in a captured
  // variable with a starting value.
  for_each_index<N>([&](auto i) {
    if (i.value == index) f(i);
  });
}

// Declared ahead of the converters, which call it for nested values. Going through this function
// instead of Codec<U>::debug is what lets a DebugText specialisation take effect inside containers
// and records.
template <class T>
void append_debug(std::string& out, const T& value);

// A value to read into: the default value, or for a variant type without one, its first alternative.
template <class T>
T blank();

inline TypeExpr expr_of(TypeExpr::Kind kind) {
  TypeExpr expr;
  expr.kind = kind;
  return expr;
}

// The caller starts `first` as true for each list. Three elements then get nothing, ", " and ", "
// in front of them, so no separator leads or trails.
inline void append_separator(std::string& out, bool& first) {
  if (!first) out += ", ";
  first = false;
}

// ---------------------------------------------------------------------------------------------------
// Standard kinds.

template <>
struct Codec<bool> {
  template <class W>
  static bool write(W& w, bool value) {
    w.boolean(value);
    return true;
  }
  static bool read(TextReader& r, bool& out) { return r.read_bool(out); }
  // The kind is tested before as_bool, and `out` stays untouched on a mismatch. The string and
  // path readers below keep the same order.
  static bool read(const JsonValue& v, bool& out, JsonError& error) {
    if (v.kind() != JsonValue::Kind::Bool) {
      error = invalid_type(unexpected_value(v), "a boolean");
      return false;
    }
    out = v.as_bool();
    return true;
  }
  static void debug(std::string& out, bool value) { out += value ? "true" : "false"; }
  static TypeExpr type_expr(TypeCatalogue&) { return expr_of(TypeExpr::Kind::Boolean); }
};

// bool has a Codec of its own. char is left out as well, so a char member has no converter and
// fails to compile instead of being written as a number.
template <class I>
concept Integer = std::integral<I> && !std::same_as<I, bool> && !std::same_as<I, char>;

template <Integer I>
struct Codec<I> {
  static constexpr std::string_view name = integer_name<I>();

  template <class W>
  static bool write(W& w, I value) {
    // A negative value goes through a separate writer call so that it keeps its sign; the rest
    // widen to 64 bits unchanged. A std::int8_t of -5 is passed as negative_integer(-5), one of 5
    // as unsigned_integer(5). For an unsigned type this test is not compiled.
    if constexpr (std::is_signed_v<I>) {
      if (value < 0) {
        w.negative_integer(static_cast<std::int64_t>(value));
        return true;
      }
    }
    w.unsigned_integer(static_cast<std::uint64_t>(value));
    return true;
  }
  // Checks the range of a number read; sets `error` and gives false outside it.
  static bool convert(const Number& n, I& out, JsonError& error) {
    switch (n.kind) {
      case Number::Kind::Unsigned:
        // The maximum is cast so that both sides of the comparison are unsigned. For std::int8_t
        // the limit is 127: 127 is stored, while 128 gives an "invalid value" error instead of
        // wrapping to -128.
        if (n.unsigned_value <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
          out = static_cast<I>(n.unsigned_value);
          return true;
        }
        error = invalid_value(unexpected_unsigned(n.unsigned_value), name);
        return false;
      case Number::Kind::Negative:
        // For std::int8_t, -128 is stored and -129 falls through to the error. For an unsigned
        // target the comparison is not compiled, so a Negative number goes straight to the error.
        if constexpr (std::is_signed_v<I>) {
          if (n.negative_value >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
            out = static_cast<I>(n.negative_value);
            return true;
          }
        }
        error = invalid_value(unexpected_negative(n.negative_value), name);
        return false;
      // A number held as a double is refused for its kind, whatever its value: one holding 3.0 is
      // not narrowed to 3 but reported as an "invalid type".
      case Number::Kind::Double:
        break;
    }
    error = invalid_type(n.unexpected(), name);
    return false;
  }
  static bool read(TextReader& r, I& out) {
    Number n;
    if (!r.read_number(n, name)) return false;
    JsonError error;
    // convert knows nothing of the text, so its error is handed to the reader first and then given
    // its place by fix_position, before the reader moves on from this number. The result of
    // fix_position becomes the result of this read, which relies on it being false after a
    // failure.
    if (convert(n, out, error)) return true;
    r.fail(std::move(error));
    return r.fix_position();
  }
  // Brings the tree's three number kinds into the same Number that the text reader fills, so both
  // readers share the range check in convert and report a number out of range in the same words.
  static bool read(const JsonValue& v, I& out, JsonError& error) {
    Number n;
    switch (v.kind()) {
      case JsonValue::Kind::Unsigned:
        n.kind = Number::Kind::Unsigned;
        n.unsigned_value = v.as_unsigned();
        break;
      case JsonValue::Kind::Negative:
        n.kind = Number::Kind::Negative;
        n.negative_value = v.as_negative();
        break;
      case JsonValue::Kind::Double:
        n.kind = Number::Kind::Double;
        n.double_value = v.as_double();
        break;
      default:
        error = invalid_type(unexpected_value(v), name);
        return false;
    }
    return convert(n, out, error);
  }
  static void debug(std::string& out, I value) { fmt::format_to(std::back_inserter(out), "{}", value); }
  static TypeExpr type_expr(TypeCatalogue&) {
    TypeExpr expr = expr_of(TypeExpr::Kind::Integer);
    expr.width = std::string(name);
    return expr;
  }
};

template <std::floating_point F>
requires(std::same_as<F, float> || std::same_as<F, double>) struct Codec<F> {
  static constexpr std::string_view name = std::same_as<F, float> ? "f32" : "f64";

  template <class W>
  static bool write(W& w, F value) {
    // NaN is the one value that differs from itself. Infinity minus infinity is NaN, which is not
    // 0, while a finite 1.5 - 1.5 is 0. The null written for both is refused by the value reader
    // below as not a number, so a member that may hold them needs null_as_default() to be read
    // back.
    if (value != value || value - value != 0) {  // NaN or infinite: no JSON form
      w.null();
    } else {
      w.number(value);
    }
    return true;
  }
  static bool read(TextReader& r, F& out) {
    Number n;
    if (!r.read_number(n, name)) return false;
    // to_double is applied whatever kind of number was read, so an integer 3 in the text reads as
    // 3.0. For float the cast may round to the nearest value that float can hold.
    out = static_cast<F>(n.to_double());
    return true;
  }
  static bool read(const JsonValue& v, F& out, JsonError& error) {
    if (!v.is_number()) {
      error = invalid_type(unexpected_value(v), name);
      return false;
    }
    out = static_cast<F>(v.to_double());
    return true;
  }
  static void debug(std::string& out, F value) {
    if constexpr (std::same_as<F, float>) {
      append_debug_float(out, value);
    } else {
      append_debug_double(out, value);
    }
  }
  static TypeExpr type_expr(TypeCatalogue&) {
    TypeExpr expr = expr_of(TypeExpr::Kind::Number);
    expr.width = std::string(name);
    return expr;
  }
};

template <>
struct Codec<std::string> {
  template <class W>
  static bool write(W& w, const std::string& value) {
    w.string(value);
    return true;
  }
  static bool read(TextReader& r, std::string& out) { return r.read_string(out, "a string"); }
  static bool read(const JsonValue& v, std::string& out, JsonError& error) {
    if (v.kind() != JsonValue::Kind::String) {
      error = invalid_type(unexpected_value(v), "a string");
      return false;
    }
    out = v.as_string();
    return true;
  }
  static void debug(std::string& out, const std::string& value) { ::tavum::text::append_debug_quote(out, value); }
  static TypeExpr type_expr(TypeCatalogue&) { return expr_of(TypeExpr::Kind::String); }
};

template <>
struct Codec<std::filesystem::path> {
  template <class W>
  static bool write(W& w, const std::filesystem::path& value) {
    // The writer's result is passed on: under the Strict policy a path that is not valid UTF-8
    // fails the whole write here, and the writer holds the error. Of the writer calls made by the
    // converters this is the one that can fail by itself; the others return nothing.
    return w.path(value.native());
  }
  static bool read(TextReader& r, std::filesystem::path& out) {
    std::string text;
    if (!r.read_path_text(text)) return false;
    out = std::filesystem::path(std::move(text));
    return true;
  }
  static bool read(const JsonValue& v, std::filesystem::path& out, JsonError& error) {
    if (v.kind() != JsonValue::Kind::String) {
      error = invalid_type(unexpected_value(v), "path string");
      return false;
    }
    out = std::filesystem::path(v.as_string());
    return true;
  }
  static void debug(std::string& out, const std::filesystem::path& value) {
    ::tavum::text::append_debug_quote(out, value.native());
  }
  static TypeExpr type_expr(TypeCatalogue&) { return expr_of(TypeExpr::Kind::String); }
};

template <>
struct Codec<std::monostate> {
  template <class W>
  static bool write(W& w, std::monostate) {
    w.null();
    return true;
  }
  static bool read(TextReader& r, std::monostate&) { return r.read_unit("unit"); }
  static bool read(const JsonValue& v, std::monostate&, JsonError& error) {
    if (!v.is_null()) {
      error = invalid_type(unexpected_value(v), "unit");
      return false;
    }
    return true;
  }
  static void debug(std::string& out, std::monostate) { out += "()"; }
  static TypeExpr type_expr(TypeCatalogue&) { return expr_of(TypeExpr::Kind::Null); }
};

template <>
struct Codec<JsonValue> {
  template <class W>
  static bool write(W& w, const JsonValue& value) {
    w.value(value);
    return true;
  }
  static bool read(TextReader& r, JsonValue& out) { return r.read_value(out); }
  static bool read(const JsonValue& v, JsonValue& out, JsonError&) {
    out = v;
    return true;
  }
  static void debug(std::string& out, const JsonValue& value);
  static TypeExpr type_expr(TypeCatalogue&) {
    // The reference is filled in directly, without asking the catalogue for it, so using a
    // JsonValue does not add an entry for it.
    TypeExpr expr = expr_of(TypeExpr::Kind::Named);
    expr.named = TypeRef{"JsonValue", "tavum::json"};
    return expr;
  }
};

template <class U>
struct Codec<std::optional<U>> {
  template <class W>
  static bool write(W& w, const std::optional<U>& value) {
    // An empty optional shares its form with a value that is itself written as null. In an
    // optional of an optional, both an empty outer one and an outer one holding an empty inner one
    // become null, and both read back as the empty outer one.
    if (!value) {
      w.null();
      return true;
    }
    return Codec<U>::write(w, *value);
  }
  static bool read(TextReader& r, std::optional<U>& out) {
    bool was_null = false;
    // Two answers come back: the result tells whether reading worked, and was_null whether a null
    // was taken. Without a null the value is still waiting to be read by the element's own
    // converter.
    if (!r.read_null_if_present(was_null)) return false;
    if (was_null) {
      out.reset();
      return true;
    }
    // Converters read into an existing object, so a blank one is put in place first, which also
    // works for types without a default constructor. If the read then fails, the optional stays
    // engaged with a partly read value.
    out.emplace(blank<U>());
    return Codec<U>::read(r, *out);
  }
  static bool read(const JsonValue& v, std::optional<U>& out, JsonError& error) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    out.emplace(blank<U>());
    return Codec<U>::read(v, *out, error);
  }
  static void debug(std::string& out, const std::optional<U>& value) {
    if (!value) {
      out += "None";
      return;
    }
    out += "Some(";
    append_debug(out, *value);
    out += ')';
  }
  static TypeExpr type_expr(TypeCatalogue& c) {
    TypeExpr expr = expr_of(TypeExpr::Kind::Optional);
    expr.items.push_back(Codec<U>::type_expr(c));
    return expr;
  }
};

// A value shared, unchanged, by the copies of what holds it (a long record's move tree, which every
// snapshot of the record hands on instead of copying): written, read and described as the value
// itself, an empty pointer as the value's blank.
template <class U>
struct Codec<std::shared_ptr<const U>> {
  template <class W>
  static bool write(W& w, const std::shared_ptr<const U>& value) {
    return value ? Codec<U>::write(w, *value) : Codec<U>::write(w, blank<U>());
  }
  static bool read(TextReader& r, std::shared_ptr<const U>& out) {
    // Reads into a fresh object and replaces the pointer after success. Other holders of the old
    // pointer keep their value unchanged, and a failed read leaves `out` as it was. A pointer that
    // has been read is not null, even where an empty one was written.
    auto value = std::make_shared<U>(blank<U>());
    if (!Codec<U>::read(r, *value)) return false;
    out = std::move(value);
    return true;
  }
  static bool read(const JsonValue& v, std::shared_ptr<const U>& out, JsonError& error) {
    auto value = std::make_shared<U>(blank<U>());
    if (!Codec<U>::read(v, *value, error)) return false;
    out = std::move(value);
    return true;
  }
  static void debug(std::string& out, const std::shared_ptr<const U>& value) {
    if (value) {
      append_debug(out, *value);
    } else {
      append_debug(out, blank<U>());
    }
  }
  static TypeExpr type_expr(TypeCatalogue& c) { return Codec<U>::type_expr(c); }
};

template <class T>
inline constexpr bool is_optional_v = false;
template <class U>
inline constexpr bool is_optional_v<std::optional<U>> = true;

// Lists and sets share the array form; `Container` gives how elements are added.
template <class C, class U, bool IsSet>
struct SequenceCodec {
  static void add(C& out, U&& element) {
    // A set silently drops an element equal to one it already holds. With the default order,
    // [3,1,3] reads as {1,3} and is written back as [1,3].
    if constexpr (IsSet) {
      out.insert(std::move(element));
    } else {
      out.push_back(std::move(element));
    }
  }
  template <class W>
  static bool write(W& w, const C& value) {
    w.begin_array();
    for (const auto& element : value) {
      // A failed element returns with the array still open. Nothing closes it, because the caller
      // gives up the whole output and takes the error; the other containers leave their brackets
      // open in the same way.
      if (!Codec<U>::write(w, element)) return false;
    }
    w.end_array();
    return true;
  }
  static bool read(TextReader& r, C& out) {
    if (!r.begin_seq("a sequence")) return false;
    out.clear();
    // Once begin_seq has succeeded, each way out has to pass through finish_seq, which is told
    // whether the elements were read. That is why the loop breaks with ok set to false instead of
    // returning.
    bool ok = true;
    while (true) {
      bool has_element = false;
      // The result reports a failure of the reader, while has_element reports whether the list
      // goes on. A true result without an element is the normal end of the list, and an empty list
      // takes that way at once.
      if (!r.next_element(has_element)) {
        ok = false;
        break;
      }
      if (!has_element) break;
      U element = blank<U>();
      if (!Codec<U>::read(r, element)) {
        ok = false;
        break;
      }
      add(out, std::move(element));
    }
    return r.finish_seq(ok);
  }
  static bool read(const JsonValue& v, C& out, JsonError& error) {
    if (v.kind() != JsonValue::Kind::Array) {
      error = invalid_type(unexpected_value(v), "a sequence");
      return false;
    }
    // Clearing first makes the list replace what the container held instead of extending it. After
    // a failure the container holds the elements that came before the bad one.
    out.clear();
    for (const JsonValue& item : v.as_array()) {
      U element = blank<U>();
      if (!Codec<U>::read(item, element, error)) return false;
      add(out, std::move(element));
    }
    return true;
  }
  static void debug(std::string& out, const C& value) {
    out += IsSet ? '{' : '[';
    bool first = true;
    for (const auto& element : value) {
      append_separator(out, first);
      append_debug(out, element);
    }
    out += IsSet ? '}' : ']';
  }
  static TypeExpr type_expr(TypeCatalogue& c) {
    TypeExpr expr = expr_of(IsSet ? TypeExpr::Kind::Set : TypeExpr::Kind::List);
    expr.items.push_back(Codec<U>::type_expr(c));
    return expr;
  }
};

template <class U, class A>
struct Codec<std::vector<U, A>> : SequenceCodec<std::vector<U, A>, U, false> {};
template <class U, class Compare, class A>
struct Codec<std::set<U, Compare, A>> : SequenceCodec<std::set<U, Compare, A>, U, true> {};

template <class U, std::size_t N>
struct Codec<std::array<U, N>> {
  static inline const std::string expected = fmt::format("an array of length {}", N);

  template <class W>
  static bool write(W& w, const std::array<U, N>& value) {
    w.begin_array();
    for (const auto& element : value) {
      if (!Codec<U>::write(w, element)) return false;
    }
    w.end_array();
    return true;
  }
  static bool read(TextReader& r, std::array<U, N>& out) {
    if (!r.begin_seq(expected)) return false;
    bool ok = true;
    // The elements already exist, so they are read in place without a blank. With N = 9 and a list
    // of 8, the round with i = 8 finds no element and reports length 8. The loop asks for at most
    // N elements, so a longer list still has unread ones when finish_seq is called.
    for (std::size_t i = 0; i < N && ok; ++i) {
      bool has_element = false;
      if (!r.next_element(has_element)) {
        ok = false;
      } else if (!has_element) {
        ok = r.fail(invalid_length(i, expected));
      } else {
        ok = Codec<U>::read(r, out[i]);
      }
    }
    return r.finish_seq(ok);
  }
  static bool read(const JsonValue& v, std::array<U, N>& out, JsonError& error) {
    if (v.kind() != JsonValue::Kind::Array) {
      error = invalid_type(unexpected_value(v), expected);
      return false;
    }
    const JsonArray& items = v.as_array();
    // The length is judged along the way: a short array fails at the first missing index, a long
    // one after all N elements were read. With N = 9 and ten items, nine are read and then length
    // 10 is refused, so a bad element among those nine is the error reported.
    for (std::size_t i = 0; i < N; ++i) {
      if (i >= items.size()) {
        error = invalid_length(items.size(), expected);
        return false;
      }
      if (!Codec<U>::read(items[i], out[i], error)) return false;
    }
    if (items.size() > N) {
      error = invalid_length(items.size(), "fewer elements in array");
      return false;
    }
    return true;
  }
  static void debug(std::string& out, const std::array<U, N>& value) {
    out += '[';
    bool first = true;
    for (const auto& element : value) {
      append_separator(out, first);
      append_debug(out, element);
    }
    out += ']';
  }
  static TypeExpr type_expr(TypeCatalogue& c) {
    TypeExpr expr = expr_of(TypeExpr::Kind::List);
    expr.fixed_length = N;
    expr.items.push_back(Codec<U>::type_expr(c));
    return expr;
  }
};

// Reads the elements of an open array into the members reached by `get(i)`, failing with
// "invalid length" naming `expected` when the array holds fewer.
template <std::size_t N, class Get>
bool read_elements(TextReader& r, std::string_view expected, Get&& get) {
  // Counts the elements taken so far, for the error message. With two members and the text [120],
  // the first call raises it to 1 and the second finds the end, so the error names length 1. The
  // caller must have opened the array with begin_seq, and closes it afterwards with the result.
  std::size_t read_count = 0;
  return all_indices<N>([&](auto i) {
    bool has_element = false;
    if (!r.next_element(has_element)) return false;
    if (!has_element) return r.fail(invalid_length(read_count, expected));
    ++read_count;
    return get(i, r);
  });
}

// The value must be an array already, since as_array is called without a test; the callers check
// the kind first and word that error themselves. When `get` gives false it has to have set the
// error, as nothing is added here.
template <std::size_t N, class Get>
bool read_elements(const JsonValue& v, std::string_view expected, JsonError& error, Get&& get) {
  const JsonArray& items = v.as_array();
  bool ok = all_indices<N>([&](auto i) {
    if (i.value >= items.size()) {
      error = invalid_length(items.size(), expected);
      return false;
    }
    return get(i, items[i.value]);
  });
  if (!ok) return false;
  if (items.size() > N) {
    error = invalid_length(items.size(), "fewer elements in array");
    return false;
  }
  return true;
}

// The operations are templates over the holder, so std::tuple and std::pair share them: std::get
// works on both, and the element types come from Us. A pair is therefore written, read, shown and
// described as a tuple of size 2.
template <class... Us>
struct TupleCodec {
  using Tuple = std::tuple<Us...>;
  static constexpr std::size_t N = sizeof...(Us);
  static inline const std::string expected = fmt::format("a tuple of size {}", N);

  template <class W, class Tup>
  static bool write(W& w, const Tup& value) {
    w.begin_array();
    bool ok = all_indices<N>([&](auto i) {
      return Codec<std::tuple_element_t<i.value, Tuple>>::write(w, std::get<i.value>(value));
    });
    if (ok) w.end_array();
    return ok;
  }
  template <class Tup>
  static bool read(TextReader& r, Tup& out) {
    if (!r.begin_seq(expected)) return false;
    bool ok = read_elements<N>(r, expected, [&](auto i, TextReader& reader) {
      return Codec<std::tuple_element_t<i.value, Tuple>>::read(reader, std::get<i.value>(out));
    });
    return r.finish_seq(ok);
  }
  template <class Tup>
  static bool read(const JsonValue& v, Tup& out, JsonError& error) {
    if (v.kind() != JsonValue::Kind::Array) {
      error = invalid_type(unexpected_value(v), expected);
      return false;
    }
    return read_elements<N>(v, expected, error, [&](auto i, const JsonValue& item) {
      return Codec<std::tuple_element_t<i.value, Tuple>>::read(item, std::get<i.value>(out), error);
    });
  }
  template <class Tup>
  static void debug(std::string& out, const Tup& value) {
    out += '(';
    bool first = true;
    for_each_index<N>([&](auto i) {
      append_separator(out, first);
      append_debug(out, std::get<i.value>(value));
    });
    out += ')';
  }
  static TypeExpr type_expr(TypeCatalogue& c) {
    TypeExpr expr = expr_of(TypeExpr::Kind::Tuple);
    (expr.items.push_back(Codec<Us>::type_expr(c)), ...);
    return expr;
  }
};

template <class... Us>
struct Codec<std::tuple<Us...>> : TupleCodec<Us...> {};
template <class A, class B>
struct Codec<std::pair<A, B>> : TupleCodec<A, B> {};

// std::chrono durations have a debug text only ("30s", "1.5s", "250ms", "0ns").
void append_debug_duration(std::string& out, std::chrono::nanoseconds value);

template <class Rep, class Period>
struct Codec<std::chrono::duration<Rep, Period>> {
  // There is no write, read or type_expr here, so a record with a duration member can be shown but
  // does not compile when it is written, read or entered in the catalogue. The cast to nanoseconds
  // drops any finer part.
  static void debug(std::string& out, std::chrono::duration<Rep, Period> value) {
    append_debug_duration(out, std::chrono::duration_cast<std::chrono::nanoseconds>(value));
  }
};

// ---------------------------------------------------------------------------------------------------
// Described types.

template <class T>
using description_t = decltype(describe(type_tag<T>{}));

// type_tag<T> brings the namespaces of T into the lookup, which is how describe is found beside
// the type. It has to be declared before T is first asked about, because the language does not
// allow a concept's answer for a type to change within a program.
template <class T>
concept Described = requires {
  describe(type_tag<T>{});
};

template <class T>
auto description_of() {
  return describe(type_tag<T>{});
}

template <class T>
TypeExpr named_expr(TypeCatalogue& c) {
  TypeExpr expr = expr_of(TypeExpr::Kind::Named);
  // Asking for the reference also enters T in the catalogue when it is not there yet, so building
  // the expression of one type can add entries for the described types nested in it.
  expr.named = c.type_reference<T>();
  return expr;
}

std::string location_text(const std::source_location& location);

// A member of type M, reached through its address: the one converter of that type the member tables
// point to, whatever records hold such a member.
template <class M>
struct ErasedMember {
  using Check = std::optional<JsonError> (*)(const M&);

  static bool write_text(TextWriter& w, const void* member) {
    return Codec<M>::write(w, *static_cast<const M*>(member));
  }
  static bool write_value(ValueWriter& w, const void* member) {
    return Codec<M>::write(w, *static_cast<const M*>(member));
  }
  static bool read_text(TextReader& r, void* member) { return Codec<M>::read(r, *static_cast<M*>(member)); }
  static bool read_value(const JsonValue& v, void* member, JsonError& error) {
    return Codec<M>::read(v, *static_cast<M*>(member), error);
  }
  static TypeExpr type_expr(TypeCatalogue& c) { return Codec<M>::type_expr(c); }
  static std::optional<JsonError> check(void (*fn)(), const void* member) {
    // The pointer gets its real type back before the call: a function pointer may be carried as
    // another function type, but calling it as that type is undefined. `fn` must not be null and
    // must come from a Field whose member type is M.
    return reinterpret_cast<Check>(fn)(*static_cast<const M*>(member));
  }
  static void reset(void* member) {
    if constexpr (is_optional_v<M>) static_cast<M*>(member)->reset();
  }
  static void debug(std::string& out, const void* member) { append_debug(out, *static_cast<const M*>(member)); }
};

// One constant per member type, shared by address among the entries for members of that type. The
// functions are matched by position, so their order must follow MemberConverter. The last one is
// nullptr when M is not an optional, so it has to be tested before it is called.
template <class M>
inline constexpr MemberConverter member_converter{
    &ErasedMember<M>::write_text, &ErasedMember<M>::write_value, &ErasedMember<M>::read_text,
    &ErasedMember<M>::read_value, &ErasedMember<M>::type_expr,   &ErasedMember<M>::check,
    is_optional_v<M> ? &ErasedMember<M>::reset : nullptr};

// The offset a member pointer stands for, measured on storage that holds no object: the member's
// address is taken, nothing there is read or written.
template <class A>
class MemberOffsets {
 public:
  // Deliberately leaves the storage uninitialised. Being written out also matters: a const object
  // without an initialiser, as the two table makers declare it, needs a constructor provided by
  // the class.
  MemberOffsets() {}
  template <class M>
  std::size_t of(M A::*member) const {
    const A* object = reinterpret_cast<const A*>(storage_);
    // The distance in bytes from the start of the storage to the member, which is the same in any
    // object of type A. For a struct that begins with two std::uint64_t members the results are 0
    // and 8.
    return static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&(object->*member)) - storage_);
  }

 private:
  alignas(A) std::byte storage_[sizeof(A)];
};

// The member table of a record's or struct variant's fields (members.hpp has the loops that walk it).
template <class A, class... Ms>
std::array<MemberEntry, sizeof...(Ms)> make_member_table(const std::tuple<Field<A, Ms>...>& fields) {
  static_assert(sizeof...(Ms) <= kMaxMembers, "a record of more members than the readers keep track of");
  [[maybe_unused]] const MemberOffsets<A> offsets;
  return std::apply(
      [&](const Field<A, Ms>&... field) {
        // One entry per field, in the order of the description, which is also the order of the
        // array form. The typed check is stored as a plain void (*)() and regains its type in
        // ErasedMember<M>::check; the two agree because the converter and the check of an entry
        // come from the same field.
        return std::array<MemberEntry, sizeof...(Ms)>{
            MemberEntry{field.name, offsets.of(field.member), &member_converter<Ms>,
                        reinterpret_cast<void (*)()>(field.check), field.documentation, field.is_defaulted,
                        field.is_optional, field.is_defaulted_in_array, field.is_null_default,
                        field.is_skipped}...};
      },
      fields);
}

// Kept apart from the member table because it needs the debug converter alone. A record holding a
// member that can be shown but not written or read, such as a duration, still gets its debug text
// this way.
template <class A, class... Ms>
std::array<ShownMember, sizeof...(Ms)> make_shown_table(const std::tuple<Field<A, Ms>...>& fields) {
  [[maybe_unused]] const MemberOffsets<A> offsets;
  return std::apply(
      [&](const Field<A, Ms>&... field) {
        return std::array<ShownMember, sizeof...(Ms)>{
            ShownMember{field.name, offsets.of(field.member), &ErasedMember<Ms>::debug}...};
      },
      fields);
}

template <class T, class D>
struct DescribedCodec;

template <class T, class... Fields>
struct DescribedCodec<T, RecordDescription<T, Fields...>> {
  static constexpr std::size_t N = sizeof...(Fields);

  static const std::string& expected() {
    static const std::string text = fmt::format("struct {}", description_of<T>().info.name);
    return text;
  }
  static const std::string& expected_count() {
    static const std::string text = with_count(expected(), N);
    return text;
  }
  static MemberTable members() {
    static const auto table = make_member_table<T>(description_of<T>().fields);
    return table;
  }
  static std::span<const ShownMember> shown() {
    // The span returned points into this table, so it must be static: a local array would be gone
    // at the return. It is built at the first call, and the language makes that happen once even
    // when several threads arrive together.
    static const auto table = make_shown_table<T>(description_of<T>().fields);
    return table;
  }

  template <class W>
  static bool write(W& w, const T& value) {
    return write_members(w, members(), &value);
  }
  static bool read(TextReader& r, T& out) {
    TextReader::Form form{};
    // Accepts both forms and reports which one was opened: for fields a and b, {"a":1,"b":2} and
    // [1,2] read to the same record. finish_struct needs the same form to close what was opened,
    // and it is called after a failed member as well.
    if (!r.begin_struct(expected(), form)) return false;
    bool ok = form == TextReader::Form::Object ? read_members_object(r, members(), &out)
                                               : read_members_array(r, members(), &out, expected_count());
    return r.finish_struct(form, ok);
  }
  static bool read(const JsonValue& v, T& out, JsonError& error) {
    switch (v.kind()) {
      case JsonValue::Kind::Object:
        return read_members_object(v, members(), &out, error);
      case JsonValue::Kind::Array:
        return read_members_array(v, members(), &out, expected_count(), error);
      default:
        error = invalid_type(unexpected_value(v), expected());
        return false;
    }
  }
  static void debug(std::string& out, const T& value) {
    debug_members(out, description_of<T>().info.name, shown(), &value);
  }
  static Shape shape(TypeCatalogue& c) { return RecordShape{member_entries(c, members())}; }
};

// How a checked newtype's refused value is named in its "invalid value" message.
template <class M>
std::string unexpected_member(const M& value) {
  if constexpr (std::is_same_v<M, std::string>) {
    return unexpected_string(value);
  } else {
    if constexpr (std::is_signed_v<M>) {
      // Without this branch the cast below would name a refused -5 as 18446744073709551611.
      if (value < 0) return unexpected_negative(static_cast<std::int64_t>(value));
    }
    return unexpected_unsigned(static_cast<std::uint64_t>(value));
  }
}

template <class T, class M>
struct DescribedCodec<T, NewtypeDescription<T, M>> {
  template <class W>
  static bool write(W& w, const T& value) {
    return Codec<M>::write(w, value.*(description_of<T>().member));
  }
  // A refused value's error is left for the enclosing value to position, as a kind's own range
  // errors are.
  static bool read(TextReader& r, T& out) {
    const auto d = description_of<T>();
    if (!Codec<M>::read(r, out.*(d.member))) return false;
    // The check runs on the stored member itself, because the accepting function may rewrite it to
    // the type's own form. A refused value therefore remains in `out` although the read gives
    // false.
    auto refused = refusal(d, out.*(d.member));
    return refused ? r.fail(std::move(*refused)) : true;
  }
  static bool read(const JsonValue& v, T& out, JsonError& error) {
    const auto d = description_of<T>();
    if (!Codec<M>::read(v, out.*(d.member), error)) return false;
    if (auto refused = refusal(d, out.*(d.member))) {
      error = std::move(*refused);
      return false;
    }
    return true;
  }
  static std::optional<JsonError> refusal(const NewtypeDescription<T, M>& d, M& value) {
    // This condition has to match the requirement on NewtypeDescription::checked. For other member
    // types no check can be set, and unexpected_member would not compile for a type that is
    // neither a string nor an integer.
    if constexpr (checkable_newtype_member<M>) {
      if (d.accept != nullptr && !d.accept(value)) return invalid_value(unexpected_member(value), d.expected);
    }
    return std::nullopt;
  }
  static void debug(std::string& out, const T& value) {
    const auto d = description_of<T>();
    out += d.info.name;
    out += '(';
    append_debug(out, value.*(d.member));
    out += ')';
  }
  static Shape shape(TypeCatalogue& c) { return NewtypeShape{Codec<M>::type_expr(c)}; }
};

template <class T, class... Ms>
struct DescribedCodec<T, TupleStructDescription<T, Ms...>> {
  static constexpr std::size_t N = sizeof...(Ms);
  using Members = std::tuple<Ms...>;

  static const std::string& expected() {
    static const std::string text = fmt::format("tuple struct {}", description_of<T>().info.name);
    return text;
  }

  template <class W>
  static bool write(W& w, const T& value) {
    const auto d = description_of<T>();
    // The array is written even for a single member, so a tuple struct around 5 gives [5] where a
    // newtype gives 5. Changing a type from one description to the other changes its JSON form.
    w.begin_array();
    bool ok = all_indices<N>([&](auto i) {
      return Codec<std::tuple_element_t<i.value, Members>>::write(w, value.*(std::get<i.value>(d.members)));
    });
    if (ok) w.end_array();
    return ok;
  }
  static bool read(TextReader& r, T& out) {
    const auto d = description_of<T>();
    if (!r.begin_seq(expected())) return false;
    static const std::string counted = with_count(expected(), N);
    bool ok = read_elements<N>(r, counted, [&](auto i, TextReader& reader) {
      return Codec<std::tuple_element_t<i.value, Members>>::read(reader, out.*(std::get<i.value>(d.members)));
    });
    return r.finish_seq(ok);
  }
  static bool read(const JsonValue& v, T& out, JsonError& error) {
    const auto d = description_of<T>();
    if (v.kind() != JsonValue::Kind::Array) {
      error = invalid_type(unexpected_value(v), expected());
      return false;
    }
    static const std::string counted = with_count(expected(), N);
    return read_elements<N>(v, counted, error, [&](auto i, const JsonValue& item) {
      return Codec<std::tuple_element_t<i.value, Members>>::read(item, out.*(std::get<i.value>(d.members)),
                                                                 error);
    });
  }
  static void debug(std::string& out, const T& value) {
    const auto d = description_of<T>();
    out += d.info.name;
    out += '(';
    bool first = true;
    for_each_index<N>([&](auto i) {
      append_separator(out, first);
      append_debug(out, value.*(std::get<i.value>(d.members)));
    });
    out += ')';
  }
  static Shape shape(TypeCatalogue& c) {
    TupleShape result;
    (result.elements.push_back(Codec<Ms>::type_expr(c)), ...);
    return result;
  }
};

template <class T, class Base>
struct DescribedCodec<T, AliasDescription<T, Base>> {
  template <class W>
  static bool write(W& w, const T& value) {
    // The cast is what reaches the converter of the base: partial specialisations such as the one
    // for std::array match that type itself, not a class derived from it. Reading works the same
    // way and fills the base part of `out`.
    return Codec<Base>::write(w, static_cast<const Base&>(value));
  }
  static bool read(TextReader& r, T& out) { return Codec<Base>::read(r, static_cast<Base&>(out)); }
  static bool read(const JsonValue& v, T& out, JsonError& error) {
    return Codec<Base>::read(v, static_cast<Base&>(out), error);
  }
  static void debug(std::string& out, const T& value) { append_debug(out, static_cast<const Base&>(value)); }
  static Shape shape(TypeCatalogue& c) { return AliasShape{Codec<Base>::type_expr(c)}; }
};

// Splits a JsonValue that holds an enumeration into its variant index and content (nullptr for the
// string form). Non-template part of the value reader of every enumeration.
bool split_enum(const JsonValue& v, std::span<const std::string_view> names, std::size_t& index,
                const JsonValue*& content, JsonError& error);

template <class E, std::size_t N>
struct DescribedCodec<E, UnitEnumDescription<E, N>> {
  static std::string_view name_of(E value) {
    const auto d = description_of<E>();
    // A negative enumerator converts to a very large index, so the one test below catches it
    // together with values past the last name, and both give "?" instead of reading outside the
    // array. The names must follow the enumerators' values from 0 upwards without gaps.
    auto index = static_cast<std::size_t>(value);
    return index < N ? d.names[index] : std::string_view("?");
  }
  template <class W>
  static bool write(W& w, E value) {
    w.string(name_of(value));
    return true;
  }
  static bool read(TextReader& r, E& out) {
    const auto d = description_of<E>();
    TextReader::EnumForm form{};
    if (!r.begin_enum(form)) return false;
    std::size_t index = 0;
    bool ok = r.read_variant_name(d.names, index);
    // The object form, as in {"Points24":null}, still has a colon and the unit content to take,
    // and its finishing call has to run after a failure too. The string form has nothing to close.
    // `out` is assigned once everything has succeeded.
    if (form == TextReader::EnumForm::Object) {
      ok = ok && r.read_colon() && r.read_unit_variant();
      if (!r.finish_enum_object(ok)) return false;
    } else if (!ok) {
      return false;
    }
    out = static_cast<E>(index);
    return true;
  }
  static bool read(const JsonValue& v, E& out, JsonError& error) {
    const auto d = description_of<E>();
    std::size_t index = 0;
    const JsonValue* content = nullptr;
    if (!split_enum(v, d.names, index, content, error)) return false;
    // The pointer is null for the plain string form, while a JSON null is the content of
    // {"Points24":null}. Both mean the bare variant; any other content is refused.
    if (content != nullptr && !content->is_null()) {
      error = invalid_type(unexpected_value(*content), "unit");
      return false;
    }
    out = static_cast<E>(index);
    return true;
  }
  static void debug(std::string& out, E value) { out += name_of(value); }
  static Shape shape(TypeCatalogue&) {
    const auto d = description_of<E>();
    EnumShape result;
    for (std::size_t i = 0; i < N; ++i) {
      result.variants.push_back(VariantEntry{
          std::string(d.names[i]), VariantEntry::Kind::Unit, {}, {}, std::string(d.documentation[i])});
    }
    return result;
  }
};

template <class T>
inline constexpr bool is_std_variant_v = false;
template <class... As>
inline constexpr bool is_std_variant_v<std::variant<As...>> = true;

template <class T>
const auto& variant_of(const T& value) {
  if constexpr (is_std_variant_v<T>) {
    return value;
  } else {
    // The result is handed on as a reference, so variant() must return a reference as well. A
    // variant returned by value would be destroyed before the caller could look at it.
    return value.variant();
  }
}

template <class T>
using variant_type_t = std::remove_cvref_t<decltype(variant_of(std::declval<const T&>()))>;

// A std::variant is built by position, so one that lists the same type twice still gets
// alternative I. A class is built from the alternative's type alone, so its constructors must be
// able to tell the alternatives apart.
template <class T, std::size_t I, class A>
T make_variant(A&& alternative) {
  if constexpr (is_std_variant_v<T>) {
    return T(std::in_place_index<I>, std::forward<A>(alternative));
  } else {
    return T(std::forward<A>(alternative));
  }
}

// Gives the kind of an alternative at compile time, so the converters can branch with if
// constexpr. An ordinary if would not do: the branches use members, such as `fields` or `members`,
// that descriptions of the other kinds lack.
template <class Alt>
struct AlternativeKind;
template <class A>
struct AlternativeKind<UnitVariant<A>> {
  static constexpr VariantEntry::Kind value = VariantEntry::Kind::Unit;
};
template <class A>
struct AlternativeKind<NewtypeVariant<A>> {
  static constexpr VariantEntry::Kind value = VariantEntry::Kind::Newtype;
};
template <class A, class M>
struct AlternativeKind<NewtypeMemberVariant<A, M>> {
  static constexpr VariantEntry::Kind value = VariantEntry::Kind::Newtype;
};
template <class A, class... Ms>
struct AlternativeKind<TupleVariant<A, Ms...>> {
  static constexpr VariantEntry::Kind value = VariantEntry::Kind::Tuple;
};
template <class A, class... Fields>
struct AlternativeKind<StructVariant<A, Fields...>> {
  static constexpr VariantEntry::Kind value = VariantEntry::Kind::Struct;
};

// The payload of a newtype variant inside its alternative.
template <class A>
A& payload_of(const NewtypeVariant<A>&, A& alternative) {
  return alternative;
}
template <class A>
const A& payload_of(const NewtypeVariant<A>&, const A& alternative) {
  return alternative;
}
template <class A, class M>
M& payload_of(const NewtypeMemberVariant<A, M>& alt, A& alternative) {
  return alternative.*(alt.member);
}
template <class A, class M>
const M& payload_of(const NewtypeMemberVariant<A, M>& alt, const A& alternative) {
  return alternative.*(alt.member);
}

template <class Alt>
struct TupleMembers;
template <class A, class... Ms>
struct TupleMembers<TupleVariant<A, Ms...>> {
  using Members = std::tuple<Ms...>;
  static constexpr std::size_t N = sizeof...(Ms);
};

template <class Alt>
struct StructFields;
template <class A, class... Fields>
struct StructFields<StructVariant<A, Fields...>> {
  static constexpr std::size_t N = sizeof...(Fields);
};

template <class T, class... Alts>
struct DescribedCodec<T, VariantsDescription<T, Alts...>> {
  static constexpr std::size_t N = sizeof...(Alts);
  using Alternatives = std::tuple<Alts...>;
  using Variant = variant_type_t<T>;
  // The number is compared here, the order is not. Description i is applied to alternative i of
  // the variant, so the description must list its alternatives in the order of the variant's
  // types.
  static_assert(std::variant_size_v<Variant> == N, "one alternative description per variant index");

  static const std::array<std::string_view, N>& names() {
    // Keeps views and not copies, and the description they were taken from is gone when the lambda
    // returns. The names must therefore be string literals or other text that lives as long as the
    // program.
    static const std::array<std::string_view, N> result = [] {
      const auto d = description_of<T>();
      std::array<std::string_view, N> list{};
      for_each_index<N>([&](auto i) { list[i.value] = std::get<i.value>(d.alternatives).name; });
      return list;
    }();
    return result;
  }
  // "tuple variant ExtendedSquare::Hand", "struct variant Move::Drop".
  template <std::size_t I>
  static const std::string& qualified() {
    static const std::string text = [] {
      const auto d = description_of<T>();
      // Asked for tuple and struct variants alone, which is why two wordings are enough; another
      // kind would come out as "struct variant".
      constexpr auto kind = AlternativeKind<std::tuple_element_t<I, Alternatives>>::value;
      return fmt::format("{} {}::{}", kind == VariantEntry::Kind::Tuple ? "tuple variant" : "struct variant",
                         d.info.name, std::get<I>(d.alternatives).name);
    }();
    return text;
  }
  template <std::size_t I>
  static const std::string& qualified_count() {
    static const std::string text = [] {
      using Alt = std::tuple_element_t<I, Alternatives>;
      constexpr auto kind = AlternativeKind<Alt>::value;
      // The choice has to be made at compile time, because TupleMembers is defined for tuple
      // variants and StructFields for struct variants, and naming the wrong one does not compile.
      if constexpr (kind == VariantEntry::Kind::Tuple) {
        return with_count(qualified<I>(), TupleMembers<Alt>::N);
      } else {
        return with_count(qualified<I>(), StructFields<Alt>::N);
      }
    }();
    return text;
  }

  // The member tables of the struct variants, by variant index.
  template <std::size_t I>
  static MemberTable alternative_members() {
    using A = typename std::tuple_element_t<I, Alternatives>::alternative_type;
    // The offsets are measured from the start of the alternative, not of T, so the table must be
    // used with the address of the alternative held in the variant.
    static const auto table = make_member_table<A>(std::get<I>(description_of<T>().alternatives).fields);
    return table;
  }
  template <std::size_t I>
  static std::span<const ShownMember> alternative_shown() {
    using A = typename std::tuple_element_t<I, Alternatives>::alternative_type;
    static const auto table = make_shown_table<A>(std::get<I>(description_of<T>().alternatives).fields);
    return table;
  }

  template <class W>
  static bool write(W& w, const T& value) {
    const auto d = description_of<T>();
    const Variant& variant = variant_of(value);
    bool ok = true;
    with_index<N>(variant.index(), [&](auto i) {
      using Alt = std::tuple_element_t<i.value, Alternatives>;
      const Alt& alt = std::get<i.value>(d.alternatives);
      const auto& alternative = std::get<i.value>(variant);
      constexpr auto kind = AlternativeKind<Alt>::value;
      if constexpr (kind == VariantEntry::Kind::Unit) {
        (void)alternative;
        w.string(alt.name);
      } else {
        w.begin_object();
        w.key(alt.name);
        if constexpr (kind == VariantEntry::Kind::Newtype) {
          using P = std::remove_cvref_t<decltype(payload_of(alt, alternative))>;
          ok = Codec<P>::write(w, payload_of(alt, alternative));
        } else if constexpr (kind == VariantEntry::Kind::Tuple) {
          using Members = typename TupleMembers<Alt>::Members;
          w.begin_array();
          ok = all_indices<TupleMembers<Alt>::N>([&](auto m) {
            return Codec<std::tuple_element_t<m.value, Members>>::write(
                w, alternative.*(std::get<m.value>(alt.members)));
          });
          if (ok) w.end_array();
        } else {
          ok = write_members(w, alternative_members<i.value>(), &alternative);
        }
        if (ok) w.end_object();
      }
    });
    return ok;
  }

  template <std::size_t I>
  static bool read_text_content(TextReader& r, bool in_object, T& out) {
    const auto d = description_of<T>();
    using Alt = std::tuple_element_t<I, Alternatives>;
    using A = typename Alt::alternative_type;
    const Alt& alt = std::get<I>(d.alternatives);
    constexpr auto kind = AlternativeKind<Alt>::value;
    // The content is read into a separate object that is moved into `out` at the very end. A read
    // that fails on the way leaves `out` with the variant it had.
    A alternative = blank<A>();
    if constexpr (kind == VariantEntry::Kind::Unit) {
      // A unit variant is taken from "Draw" and from {"Draw":null}. In the second form the content
      // after the colon has to be consumed before the object can be finished.
      if (in_object && !r.read_unit_variant()) return false;
    } else {
      // A bare string cannot carry a payload, so "Win" for a newtype variant is an "invalid type"
      // error that names a unit variant as found and a newtype variant as expected.
      if (!in_object) {
        return r.fail(invalid_type("unit variant", kind == VariantEntry::Kind::Newtype ? "newtype variant"
                                                   : kind == VariantEntry::Kind::Tuple ? "tuple variant"
                                                                                       : "struct variant"));
      }
      if constexpr (kind == VariantEntry::Kind::Newtype) {
        using P = std::remove_cvref_t<decltype(payload_of(alt, alternative))>;
        if (!Codec<P>::read(r, payload_of(alt, alternative))) return false;
      } else if constexpr (kind == VariantEntry::Kind::Tuple) {
        using Members = typename TupleMembers<Alt>::Members;
        if (!r.begin_seq("tuple variant")) return false;
        bool ok =
            read_elements<TupleMembers<Alt>::N>(r, qualified_count<I>(), [&](auto m, TextReader& reader) {
              return Codec<std::tuple_element_t<m.value, Members>>::read(
                  reader, alternative.*(std::get<m.value>(alt.members)));
            });
        if (!r.finish_seq(ok)) return false;
      } else {
        TextReader::Form form{};
        if (!r.begin_struct("struct variant", form)) return false;
        bool ok = form == TextReader::Form::Object
                      ? read_members_object(r, alternative_members<I>(), &alternative)
                      : read_members_array(r, alternative_members<I>(), &alternative, qualified_count<I>());
        if (!r.finish_struct(form, ok)) return false;
      }
    }
    out = make_variant<T, I>(std::move(alternative));
    return true;
  }

  static bool read(TextReader& r, T& out) {
    TextReader::EnumForm form{};
    if (!r.begin_enum(form)) return false;
    const bool in_object = form == TextReader::EnumForm::Object;
    std::size_t index = 0;
    // The order is name, colon, content, and each step waits for the one before. The index means
    // something after read_variant_name has succeeded, so the content is not read otherwise. In
    // the object form finish_enum_object is called in both cases and is told the outcome.
    bool ok = r.read_variant_name(names(), index);
    if (ok && in_object) ok = r.read_colon();
    if (ok) {
      with_index<N>(index, [&](auto i) { ok = read_text_content<i.value>(r, in_object, out); });
    }
    if (in_object) return r.finish_enum_object(ok);
    return ok;
  }

  template <std::size_t I>
  static bool read_content(const JsonValue* content, T& out, JsonError& error) {
    const auto d = description_of<T>();
    using Alt = std::tuple_element_t<I, Alternatives>;
    using A = typename Alt::alternative_type;
    const Alt& alt = std::get<I>(d.alternatives);
    constexpr auto kind = AlternativeKind<Alt>::value;
    A alternative = blank<A>();
    if constexpr (kind == VariantEntry::Kind::Unit) {
      if (content != nullptr && !content->is_null()) {
        error = invalid_type(unexpected_value(*content), "unit");
        return false;
      }
    } else if constexpr (kind == VariantEntry::Kind::Newtype) {
      // No content means that the value was the bare string form. The pointer must be tested
      // before it is followed, here and in the two branches below.
      if (content == nullptr) {
        error = invalid_type("unit variant", "newtype variant");
        return false;
      }
      using P = std::remove_cvref_t<decltype(payload_of(alt, alternative))>;
      if (!Codec<P>::read(*content, payload_of(alt, alternative), error)) return false;
    } else if constexpr (kind == VariantEntry::Kind::Tuple) {
      if (content == nullptr) {
        error = invalid_type("unit variant", "tuple variant");
        return false;
      }
      if (content->kind() != JsonValue::Kind::Array) {
        error = invalid_type(unexpected_value(*content), "tuple variant");
        return false;
      }
      // An empty array is caught before read_elements, so it is reported as an "invalid type"
      // naming null and the variant, not as an "invalid length" of 0.
      if (content->as_array().empty()) {
        error = invalid_type("null", qualified<I>());
        return false;
      }
      using Members = typename TupleMembers<Alt>::Members;
      bool ok = read_elements<TupleMembers<Alt>::N>(
          *content, qualified_count<I>(), error, [&](auto m, const JsonValue& item) {
            return Codec<std::tuple_element_t<m.value, Members>>::read(
                item, alternative.*(std::get<m.value>(alt.members)), error);
          });
      if (!ok) return false;
    } else {
      if (content == nullptr) {
        error = invalid_type("unit variant", "struct variant");
        return false;
      }
      // This reader takes a struct variant from an object alone, whereas read_text_content also
      // accepts its array form. A change to one of the forms has to consider both readers.
      if (content->kind() != JsonValue::Kind::Object) {
        error = invalid_type(unexpected_value(*content), "struct variant");
        return false;
      }
      if (!read_members_object(*content, alternative_members<I>(), &alternative, error)) return false;
    }
    out = make_variant<T, I>(std::move(alternative));
    return true;
  }

  static bool read(const JsonValue& v, T& out, JsonError& error) {
    std::size_t index = 0;
    const JsonValue* content = nullptr;
    if (!split_enum(v, names(), index, content, error)) return false;
    // with_index gives nothing back, so the outcome travels through this variable. It starts as
    // false, which would make an index that matches no alternative a failed read.
    bool ok = false;
    with_index<N>(index, [&](auto i) { ok = read_content<i.value>(content, out, error); });
    return ok;
  }

  static void debug(std::string& out, const T& value) {
    const auto d = description_of<T>();
    const Variant& variant = variant_of(value);
    with_index<N>(variant.index(), [&](auto i) {
      using Alt = std::tuple_element_t<i.value, Alternatives>;
      const Alt& alt = std::get<i.value>(d.alternatives);
      const auto& alternative = std::get<i.value>(variant);
      constexpr auto kind = AlternativeKind<Alt>::value;
      if constexpr (kind == VariantEntry::Kind::Unit) {
        (void)alternative;
        out += alt.name;
      } else if constexpr (kind == VariantEntry::Kind::Newtype) {
        out += alt.name;
        out += '(';
        append_debug(out, payload_of(alt, alternative));
        out += ')';
      } else if constexpr (kind == VariantEntry::Kind::Tuple) {
        out += alt.name;
        out += '(';
        bool first = true;
        for_each_index<TupleMembers<Alt>::N>([&](auto m) {
          append_separator(out, first);
          append_debug(out, alternative.*(std::get<m.value>(alt.members)));
        });
        out += ')';
      } else {
        // The fields are shown under the variant's name, not the name of T, so a Drop inside Move
        // begins with Drop.
        debug_members(out, alt.name, alternative_shown<i.value>(), &alternative);
      }
    });
  }

  static Shape shape(TypeCatalogue& c) {
    const auto d = description_of<T>();
    EnumShape result;
    for_each_index<N>([&](auto i) {
      using Alt = std::tuple_element_t<i.value, Alternatives>;
      using A = typename Alt::alternative_type;
      const Alt& alt = std::get<i.value>(d.alternatives);
      constexpr auto kind = AlternativeKind<Alt>::value;
      VariantEntry entry{std::string(alt.name), kind, {}, {}, std::string(alt.documentation)};
      if constexpr (kind == VariantEntry::Kind::Newtype) {
        using P = std::remove_cvref_t<decltype(payload_of(alt, std::declval<A&>()))>;
        entry.payload.push_back(Codec<P>::type_expr(c));
      } else if constexpr (kind == VariantEntry::Kind::Tuple) {
        using Members = typename TupleMembers<Alt>::Members;
        for_each_index<TupleMembers<Alt>::N>([&](auto m) {
          entry.payload.push_back(Codec<std::tuple_element_t<m.value, Members>>::type_expr(c));
        });
      } else if constexpr (kind == VariantEntry::Kind::Struct) {
        entry.fields = member_entries(c, alternative_members<i.value>());
      }
      result.variants.push_back(std::move(entry));
    });
    return result;
  }
};

// The converters a described type's description makes.
template <class T>
using Converters = DescribedCodec<T, description_t<T>>;

// Takes write, read and debug from the description's converters but describes the type by name.
// The full shape is stored in the catalogue by register_type, so other types that use T refer to
// it instead of repeating it.
template <Described T>
struct Codec<T> : Converters<T> {
  static TypeExpr type_expr(TypeCatalogue& c) { return named_expr<T>(c); }
};

// A sealed type (tavum_json/sealed.hpp): the converters above, compiled in its sealing file only.
template <class T>
concept SealedType = Sealed<T>::sealed;

// Preferred over the Codec above for a sealed type because its constraints contain Described and
// add to it; with equal constraints the two would be ambiguous. The specialisation of Sealed for T
// must be declared before Codec<T> is first used, or the wrong converter would be chosen.
template <Described T>
  requires SealedType<T>
struct Codec<T> {
  template <class W>
  static bool write(W& w, const T& value) {
    return Sealed<T>::write(w, value);
  }
  static bool read(TextReader& r, T& out) { return Sealed<T>::read(r, out); }
  static bool read(const JsonValue& v, T& out, JsonError& error) { return Sealed<T>::read(v, out, error); }
  static void debug(std::string& out, const T& value) { Sealed<T>::debug(out, value); }
  static TypeExpr type_expr(TypeCatalogue& c) { return Sealed<T>::type_expr(c); }
};

// Map keys: a string, or a newtype over a string.
template <class K>
struct MapKey;
template <>
struct MapKey<std::string> {
  static const std::string& text(const std::string& key) { return key; }
  static void assign(std::string& key, std::string_view text) { key.assign(text); }
};
// Of the descriptions, the one for a newtype has a member_type, so records, enumerations and
// aliases do not meet this constraint, and a map keyed by one of them does not compile.
template <Described K>
requires std::same_as<typename description_t<K>::member_type, std::string>
struct MapKey<K> {
  static const std::string& text(const K& key) { return key.*(description_of<K>().member); }
  static void assign(K& key, std::string_view text) { (key.*(description_of<K>().member)).assign(text); }
};

// A map is written in its keys' order, so the same map always gives the same text: a hash map's
// own order depends on its history (what was inserted and erased, and when it grew).
template <class M, class K, class V>
struct MapCodec {
  // std::map names a key_compare and std::unordered_map does not, so this tells whether plain
  // iteration already follows the keys.
  static constexpr bool kOrdered = requires { typename M::key_compare; };

  template <class Visit>
  static bool for_each_in_key_order(const M& value, Visit&& visit) {
    if constexpr (kOrdered) {
      for (const auto& [key, item] : value) {
        if (!visit(MapKey<K>::text(key), item)) return false;
      }
    } else {
      // Pointers are sorted because the entries cannot be: their keys are const, and copying them
      // would copy each value. They stay valid as the map is not changed during the walk. Keys are
      // compared as text, so "10" comes before "9".
      std::vector<const typename M::value_type*> entries;
      entries.reserve(value.size());
      for (const auto& entry : value) entries.push_back(&entry);
      std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
        return MapKey<K>::text(a->first) < MapKey<K>::text(b->first);
      });
      for (const auto* entry : entries) {
        if (!visit(MapKey<K>::text(entry->first), entry->second)) return false;
      }
    }
    return true;
  }

  template <class W>
  static bool write(W& w, const M& value) {
    w.begin_object();
    const bool ok = for_each_in_key_order(value, [&](const std::string& key, const V& item) {
      w.key(key);
      return Codec<V>::write(w, item);
    });
    if (!ok) return false;
    w.end_object();
    return true;
  }
  // Repeated keys are all read; the last one wins.
  static bool read(TextReader& r, M& out) {
    if (!r.begin_map("a map")) return false;
    out.clear();
    bool ok = true;
    while (ok) {
      std::string_view key_text;
      bool has_key = false;
      if (!r.next_key(key_text, has_key)) {
        ok = false;
        break;
      }
      if (!has_key) break;
      K key = blank<K>();
      // The key is copied out of the view before the reader moves on to the colon and the value,
      // so nothing depends on the view after that.
      MapKey<K>::assign(key, key_text);
      V item = blank<V>();
      ok = r.read_colon() && Codec<V>::read(r, item);
      // Runs for a complete pair alone. For {"a":1,"a":2} the second round replaces 1 by 2, where
      // a plain insert would keep 1.
      if (ok) out.insert_or_assign(std::move(key), std::move(item));
    }
    return r.finish_map(ok);
  }
  static bool read(const JsonValue& v, M& out, JsonError& error) {
    if (v.kind() != JsonValue::Kind::Object) {
      error = invalid_type(unexpected_value(v), "a map");
      return false;
    }
    out.clear();
    for (const auto& [key_text, item_value] : v.as_object()) {
      K key = blank<K>();
      MapKey<K>::assign(key, key_text);
      V item = blank<V>();
      if (!Codec<V>::read(item_value, item, error)) return false;
      out.insert_or_assign(std::move(key), std::move(item));
    }
    return true;
  }
  static void debug(std::string& out, const M& value) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : value) {
      append_separator(out, first);
      // The key is shown as its own type, so a newtype key appears as NodeId("n1") here while the
      // JSON form has the bare text "n1".
      append_debug(out, key);
      out += ": ";
      append_debug(out, item);
    }
    out += '}';
  }
  static TypeExpr type_expr(TypeCatalogue& c) {
    TypeExpr expr = expr_of(TypeExpr::Kind::Map);
    expr.items.push_back(Codec<K>::type_expr(c));
    expr.items.push_back(Codec<V>::type_expr(c));
    return expr;
  }
};

template <class K, class V, class Compare, class A>
struct Codec<std::map<K, V, Compare, A>> : MapCodec<std::map<K, V, Compare, A>, K, V> {};
template <class K, class V, class Hash, class Equal, class A>
struct Codec<std::unordered_map<K, V, Hash, Equal, A>>
    : MapCodec<std::unordered_map<K, V, Hash, Equal, A>, K, V> {};

// Asks whether T{} is well-formed rather than whether T is default constructible: that trait, once
// asked while a nested alternative's enclosing class was incomplete, stays false.
template <class T>
T blank() {
  if constexpr (requires { T{}; }) {
    return T{};
  } else {
    using First = std::tuple_element_t<0, decltype(description_of<T>().alternatives)>;
    // Serves a class whose constructors each need an alternative: it starts as its first
    // alternative, which is itself made blank, so this may repeat until T{} works. Any other type
    // without T{} fails to compile here, as its description has no alternatives.
    return make_variant<T, 0>(blank<typename First::alternative_type>());
  }
}

// A type with its own debug text uses it wherever it is nested.
template <class T>
concept HasDebugText = requires(std::string& out, const T& value) {
  DebugText<T>::append(out, value);
};

template <class T>
void append_debug(std::string& out, const T& value) {
  // The general DebugText is empty, so a type without a specialisation goes to its Codec. In the
  // first branch Codec<T> is not touched, which is why a type with a debug text only needs no
  // describe function.
  if constexpr (HasDebugText<T>) {
    DebugText<T>::append(out, value);
  } else {
    Codec<T>::debug(out, value);
  }
}

}  // namespace tavum::json::detail

namespace tavum::json {

template <class T>
TypeRef TypeCatalogue::type_reference() {
  const auto d = detail::description_of<T>();
  TypeRef ref{std::string(d.info.name), std::string(d.info.module)};
  // A type is known by its name together with its module, so each described type needs a pair of
  // its own; a second type with the same pair would be taken as already entered.
  if (contains(ref)) return ref;
  return register_type<T>();
}

template <class T>
TypeRef TypeCatalogue::register_type() {
  const auto d = detail::description_of<T>();
  TypeRef ref{std::string(d.info.name), std::string(d.info.module)};
  // The placeholder must go in before the shape is built, or a self-referring record would recurse
  // without end. For an Item holding a std::vector<Item>, building the shape asks for the
  // reference to Item, finds the placeholder and returns. store then supplies the real entry under
  // the same reference.
  if (!contains(ref)) insert_placeholder(ref);
  Shape shape = detail::Converters<T>::shape(*this);
  store(TypeEntry{std::string(d.info.name), std::string(d.info.documentation), std::nullopt, std::move(shape),
                  ref, detail::location_text(d.info.location)});
  return ref;
}

template <class T>
std::expected<std::string, JsonError> serialize(const T& value) {
  detail::TextWriter writer(false);
  // The error is taken without a test, so a converter that gives false must have left one in the
  // writer; dereferencing an empty optional is undefined.
  if (!detail::Codec<T>::write(writer, value)) return std::unexpected(std::move(*writer.error()));
  return writer.take();
}

template <class T>
std::expected<std::size_t, JsonError> serialized_size(const T& value) {
  detail::TextWriter writer(false);
  // Counting has to be switched on before the first value is written. The converters then run just
  // as in serialize, and the result is taken from size() instead of the text.
  writer.count_compact_values();
  if (!detail::Codec<T>::write(writer, value)) return std::unexpected(std::move(*writer.error()));
  return writer.size();
}

template <class... Ts>
std::expected<std::string, JsonError> serialize_fields(const NamedField<Ts>&... fields) {
  detail::TextWriter writer(false);
  writer.begin_object();
  // For each field the comma operator writes the key before the value, and the && fold stops at
  // the first value that fails. The fields keep the order of the arguments, and with no arguments
  // the result is an empty object.
  const bool written = ((writer.key(fields.name), detail::Codec<Ts>::write(writer, fields.value)) && ...);
  if (!written) return std::unexpected(std::move(*writer.error()));
  writer.end_object();
  return writer.take();
}

template <class T>
std::string serialize_lossy_paths(const T& value) {
  detail::TextWriter writer(false, detail::PathPolicy::Lossy);
  // The result can be ignored because of the policy: a path that is not valid UTF-8 is written
  // with replacement characters instead of failing, and no other writer call reports a failure.
  // That is also why a plain string is returned.
  detail::Codec<T>::write(writer, value);
  return writer.take();
}

template <class T>
PiecedText serialize_lossy_paths_in_pieces(const T& value) {
  detail::TextWriter writer(false, detail::PathPolicy::Lossy);
  // The mode is set before anything is written, and the result is collected with take_pieces to
  // match it.
  writer.keep_compact_pieces();
  detail::Codec<T>::write(writer, value);
  return writer.take_pieces();
}

template <class T>
std::expected<std::string, JsonError> serialize_pretty(const T& value) {
  detail::TextWriter writer(true);
  if (!detail::Codec<T>::write(writer, value)) return std::unexpected(std::move(*writer.error()));
  return writer.take();
}

template <class T>
std::expected<JsonValue, JsonError> to_value(const T& value) {
  detail::ValueWriter writer;
  if (!detail::Codec<T>::write(writer, value)) return std::unexpected(std::move(*writer.error()));
  return writer.take();
}

template <class T>
std::expected<T, JsonError> from_value(const JsonValue& value) {
  T out = detail::blank<T>();
  JsonError error;
  // The value is handed out after a complete read alone, so a partly filled object is dropped here
  // together with the failure.
  if (!detail::Codec<T>::read(value, out, error)) return std::unexpected(std::move(error));
  return out;
}

template <class T>
std::expected<T, JsonError> deserialize(std::string_view text, TextErrors errors) {
  detail::TextReader reader(text, errors);
  T out = detail::blank<T>();
  if (!detail::Codec<T>::read(reader, out)) {
    // Some converters, such as that of a checked newtype, leave their error for the enclosing
    // value to place. At the top there is no enclosing value, so the place is settled here before
    // the error is taken.
    reader.fix_position();
    return std::unexpected(reader.take_error());
  }
  // A complete value is not yet a complete text. For "1 2" the number 1 has been read by now, and
  // it is left to end() to judge what follows it.
  if (!reader.end()) return std::unexpected(reader.take_error());
  return out;
}

template <class T>
std::string debug_text(const T& value) {
  std::string out;
  detail::append_debug(out, value);
  return out;
}

}  // namespace tavum::json
