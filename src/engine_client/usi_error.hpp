// The engine client's error. Its display text is what callers show the user (in Japanese); its
// debug form, for log lines, is the alternative's name (ParseError with its text).
//
//   UsiError error(UsiError::Timeout{});
//   error.display_text();              // "タイムアウトが発生しました"
//   tavum::json::debug_text(error);    // "Timeout"
#pragma once

#include <string>
#include <variant>

#include "src/engine_client/options.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"

namespace tavum::shogi::usi {

struct UsiErrorKinds {
  // The executable does not exist.
  struct PathNotFound {
    friend bool operator==(const PathNotFound&, const PathNotFound&) = default;
  };
  struct LaunchProcessFailed {
    friend bool operator==(const LaunchProcessFailed&, const LaunchProcessFailed&) = default;
  };
  // The engine's input or output has closed.
  struct ProcessExited {
    friend bool operator==(const ProcessExited&, const ProcessExited&) = default;
  };
  // Engine text that should have been a move, or a text that cannot be sent as one command line.
  struct ParseError {
    std::string raw_str;
    friend bool operator==(const ParseError&, const ParseError&) = default;
  };
  struct UnexpectedCommand {
    friend bool operator==(const UnexpectedCommand&, const UnexpectedCommand&) = default;
  };
  // No engine line within the time-out.
  struct Timeout {
    friend bool operator==(const Timeout&, const Timeout&) = default;
  };
  struct ReportFailed {
    friend bool operator==(const ReportFailed&, const ReportFailed&) = default;
  };
  // "usiok" came without "id name".
  struct IdNameNotReturned {
    friend bool operator==(const IdNameNotReturned&, const IdNameNotReturned&) = default;
  };
  using Variant = std::variant<PathNotFound, LaunchProcessFailed, ProcessExited, ParseError,
                               UnexpectedCommand, Timeout, ReportFailed, IdNameNotReturned>;
};

class UsiError : public tavum::json::OneOf<UsiError, UsiErrorKinds> {
 public:
  using OneOf::OneOf;

  std::string display_text() const;
};

inline auto describe(tavum::json::type_tag<UsiError>) {
  namespace json = tavum::json;
  using E = UsiError;
  return json::variants<E>(
      {"UsiError", kUsiModule, ""}, json::unit_variant<E::PathNotFound>("PathNotFound"),
      json::unit_variant<E::LaunchProcessFailed>("LaunchProcessFailed"),
      json::unit_variant<E::ProcessExited>("ProcessExited"),
      json::struct_variant<E::ParseError>("ParseError", json::field("raw_str", &E::ParseError::raw_str)),
      json::unit_variant<E::UnexpectedCommand>("UnexpectedCommand"),
      json::unit_variant<E::Timeout>("Timeout"), json::unit_variant<E::ReportFailed>("ReportFailed"),
      json::unit_variant<E::IdNameNotReturned>("IdNameNotReturned"));
}

}  // namespace tavum::shogi::usi

// Converters compiled once, in usi_error.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::usi::UsiError);
