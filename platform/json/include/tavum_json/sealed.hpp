// A described type whose converters are compiled once, in one source file of its library, instead of
// in every file that reads, writes, shows or catalogues it. Every file that names a large type
// otherwise instantiates the whole tree of converters below it (a session snapshot reaches a few
// hundred types), which is most of what such a file costs to compile.
//
//   // The type's header, at global scope, right after its description, so that no file ever sees
//   // the description without the seal:
//   TAVUM_JSON_SEALED(tavum::shogi::kifu::Kifu);
//
//   // One source file of the type's library (it includes tavum_json/json.hpp):
//   TAVUM_JSON_SEAL(tavum::shogi::kifu::Kifu);
//
// Nothing else changes: the type is written, read, shown and catalogued exactly as before.
#pragma once

#include <string>

#include "tavum_json/value.hpp"

namespace tavum::json {

class TypeCatalogue;
struct TypeExpr;

namespace detail {
class TextWriter;
class ValueWriter;
class TextReader;
}  // namespace detail

// Specialised by TAVUM_JSON_SEALED only.
template <class T>
struct Sealed;

}  // namespace tavum::json

#define TAVUM_JSON_SEALED(...)                                                                    \
  template <>                                                                                     \
  struct tavum::json::Sealed<__VA_ARGS__> {                                                       \
    static constexpr bool sealed = true;                                                          \
    static bool write(::tavum::json::detail::TextWriter& writer, const __VA_ARGS__& value);      \
    static bool write(::tavum::json::detail::ValueWriter& writer, const __VA_ARGS__& value);     \
    static bool read(::tavum::json::detail::TextReader& reader, __VA_ARGS__& out);               \
    static bool read(const ::tavum::json::JsonValue& value, __VA_ARGS__& out,                    \
                     ::tavum::json::JsonError& error);                                            \
    static void debug(std::string& out, const __VA_ARGS__& value);                               \
    static ::tavum::json::TypeExpr type_expr(::tavum::json::TypeCatalogue& catalogue);           \
  }

// The definitions: the described converters, instantiated here and nowhere else.
#define TAVUM_JSON_SEAL(...)                                                                       \
  bool tavum::json::Sealed<__VA_ARGS__>::write(::tavum::json::detail::TextWriter& writer,         \
                                               const __VA_ARGS__& value) {                         \
    return ::tavum::json::detail::Converters<__VA_ARGS__>::write(writer, value);                  \
  }                                                                                                \
  TAVUM_JSON_SEAL_BUT_TEXT_WRITE(__VA_ARGS__)

// All definitions but the text writer's, for a type whose source file writes its text itself (from
// text it already has, say) and falls back on the described converters otherwise.
#define TAVUM_JSON_SEAL_BUT_TEXT_WRITE(...)                                                        \
  bool tavum::json::Sealed<__VA_ARGS__>::write(::tavum::json::detail::ValueWriter& writer,        \
                                               const __VA_ARGS__& value) {                         \
    return ::tavum::json::detail::Converters<__VA_ARGS__>::write(writer, value);                  \
  }                                                                                                \
  bool tavum::json::Sealed<__VA_ARGS__>::read(::tavum::json::detail::TextReader& reader,          \
                                              __VA_ARGS__& out) {                                  \
    return ::tavum::json::detail::Converters<__VA_ARGS__>::read(reader, out);                     \
  }                                                                                                \
  bool tavum::json::Sealed<__VA_ARGS__>::read(const ::tavum::json::JsonValue& value,              \
                                              __VA_ARGS__& out, ::tavum::json::JsonError& error) { \
    return ::tavum::json::detail::Converters<__VA_ARGS__>::read(value, out, error);               \
  }                                                                                                \
  void tavum::json::Sealed<__VA_ARGS__>::debug(std::string& out, const __VA_ARGS__& value) {      \
    ::tavum::json::detail::Converters<__VA_ARGS__>::debug(out, value);                            \
  }                                                                                                \
  ::tavum::json::TypeExpr tavum::json::Sealed<__VA_ARGS__>::type_expr(                             \
      ::tavum::json::TypeCatalogue& catalogue) {                                                   \
    return ::tavum::json::detail::named_expr<__VA_ARGS__>(catalogue);                             \
  }                                                                                                \
  static_assert(true, "")
