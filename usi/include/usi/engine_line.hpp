// One line an engine writes on its standard output, parsed: `parse_engine_line` turns the line
// (without its line end) into a `UsiResponse`, or says why it does not follow the protocol. Move texts
// (bestmove, checkmate, currmove, pv) stay texts; the callers turn them into moves.
//
//   auto response = usi::parse_engine_line("info depth 10 seldepth 15 score cp 32 pv 7g7f 3c3d");
//   if (auto* items = response->get_if<usi::UsiResponse::Info>()) { /* Depth, Score, Pv */ }
//   usi::parse_engine_line("bestmove 7g7f ponder");   // UsiParseError: Malformed
//
// Words are cut at Unicode white space (tavum_text/white_space.hpp); runs count as one separator, and texts
// rebuilt from several words (names, "info string") have their words joined by one blank each.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "usi/option_kind.hpp"
#include "usi/score_kind.hpp"
#include "usi/time.hpp"

namespace usi {

struct IdEntryKinds {
  struct Name {
    std::string text;
    friend bool operator==(const Name&, const Name&) = default;
  };
  struct Author {
    std::string text;
    friend bool operator==(const Author&, const Author&) = default;
  };
  using Variant = std::variant<Name, Author>;
};

class IdEntry : public tavum::json::OneOf<IdEntry, IdEntryKinds> {
 public:
  using OneOf::OneOf;
};

struct BestMoveReplyKinds {
  struct MakeMove {
    std::string move;
    std::optional<std::string> ponder;
    friend bool operator==(const MakeMove&, const MakeMove&) = default;
  };
  struct Resign {
    friend bool operator==(const Resign&, const Resign&) = default;
  };
  // A declaration of an entering-king win.
  struct Win {
    friend bool operator==(const Win&, const Win&) = default;
  };
  using Variant = std::variant<MakeMove, Resign, Win>;
};

class BestMoveReply : public tavum::json::OneOf<BestMoveReply, BestMoveReplyKinds> {
 public:
  using OneOf::OneOf;
};

struct CheckmateReplyKinds {
  struct Mate {
    std::vector<std::string> moves;
    friend bool operator==(const Mate&, const Mate&) = default;
  };
  struct NoMate {
    friend bool operator==(const NoMate&, const NoMate&) = default;
  };
  struct NotImplemented {
    friend bool operator==(const NotImplemented&, const NotImplemented&) = default;
  };
  struct Timeout {
    friend bool operator==(const Timeout&, const Timeout&) = default;
  };
  using Variant = std::variant<Mate, NoMate, NotImplemented, Timeout>;
};

class CheckmateReply : public tavum::json::OneOf<CheckmateReply, CheckmateReplyKinds> {
 public:
  using OneOf::OneOf;
};

// One key of an "info" line with its value.
struct InfoItemKinds {
  struct CurrMove {
    std::string move;
    friend bool operator==(const CurrMove&, const CurrMove&) = default;
  };
  struct Depth {
    std::int32_t depth = 0;
    std::optional<std::int32_t> seldepth;
    friend bool operator==(const Depth&, const Depth&) = default;
  };
  struct HashFull {
    std::int32_t per_mille = 0;  // as the engine sent it
    friend bool operator==(const HashFull&, const HashFull&) = default;
  };
  struct MultiPv {
    std::int32_t index = 0;
    friend bool operator==(const MultiPv&, const MultiPv&) = default;
  };
  struct Nodes {
    std::uint64_t count = 0;
    friend bool operator==(const Nodes&, const Nodes&) = default;
  };
  struct Nps {
    std::uint64_t count = 0;
    friend bool operator==(const Nps&, const Nps&) = default;
  };
  struct Pv {
    std::vector<std::string> moves;
    friend bool operator==(const Pv&, const Pv&) = default;
  };
  struct Score {
    std::int32_t value = 0;  // centipawns or plies to mate, exactly as sent; +1 or -1 for a sign-only mate
    ScoreKind kind = ScoreKind::CpExact;
    friend bool operator==(const Score&, const Score&) = default;
  };
  // The rest of an "info string" line.
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Time {
    DurationMS duration;
    friend bool operator==(const Time&, const Time&) = default;
  };
  using Variant = std::variant<CurrMove, Depth, HashFull, MultiPv, Nodes, Nps, Pv, Score, Text, Time>;
};

class InfoItem : public tavum::json::OneOf<InfoItem, InfoItemKinds> {
 public:
  using OneOf::OneOf;
};

struct OptionParams {
  std::string name;
  OptionKind value;
  friend bool operator==(const OptionParams&, const OptionParams&) = default;
};

struct UsiResponseKinds {
  struct Id {
    IdEntry entry;
    friend bool operator==(const Id&, const Id&) = default;
  };
  struct BestMove {
    BestMoveReply reply;
    friend bool operator==(const BestMove&, const BestMove&) = default;
  };
  struct Checkmate {
    CheckmateReply reply;
    friend bool operator==(const Checkmate&, const Checkmate&) = default;
  };
  struct Info {
    std::vector<InfoItem> items;  // in the order of the line
    friend bool operator==(const Info&, const Info&) = default;
  };
  struct Option {
    OptionParams params;
    friend bool operator==(const Option&, const Option&) = default;
  };
  struct ReadyOk {
    friend bool operator==(const ReadyOk&, const ReadyOk&) = default;
  };
  struct UsiOk {
    friend bool operator==(const UsiOk&, const UsiOk&) = default;
  };
  // A line whose first word is none of the protocol's.
  struct Unknown {
    friend bool operator==(const Unknown&, const Unknown&) = default;
  };
  using Variant = std::variant<Id, BestMove, Checkmate, Info, Option, ReadyOk, UsiOk, Unknown>;
};

class UsiResponse : public tavum::json::OneOf<UsiResponse, UsiResponseKinds> {
 public:
  using OneOf::OneOf;
};

// Why a number did not read.
enum class IntegerError : std::uint8_t { InvalidDigit, TooLarge, TooSmall };

struct UsiParseErrorKinds {
  // The line does not follow the grammar.
  struct Malformed {
    friend bool operator==(const Malformed&, const Malformed&) = default;
  };
  // A score value is not a signed 32-bit integer.
  struct BadInteger {
    IntegerError reason = IntegerError::InvalidDigit;
    friend bool operator==(const BadInteger&, const BadInteger&) = default;
  };
  using Variant = std::variant<Malformed, BadInteger>;
};

class UsiParseError : public tavum::json::OneOf<UsiParseError, UsiParseErrorKinds> {
 public:
  using OneOf::OneOf;
};

// Parses one engine line. Keeps no state; every text in the result is an owned copy, and a failure
// keeps nothing of what was read before it.
std::expected<UsiResponse, UsiParseError> parse_engine_line(std::string_view line);

// Reads a signed 32-bit decimal: an optional "+" or "-", then at least one digit.
std::expected<std::int32_t, IntegerError> parse_i32(std::string_view word);
// Reads an unsigned 64-bit decimal: an optional "+", then at least one digit.
std::expected<std::uint64_t, IntegerError> parse_u64(std::string_view word);

// Descriptions for the debug text of log lines (these types do not cross to the interface).
inline auto describe(tavum::json::type_tag<IdEntry>) {
  namespace json = tavum::json;
  return json::variants<IdEntry>({"IdEntry", kProtocolModule, ""},
                                 json::newtype_variant("Name", &IdEntry::Name::text),
                                 json::newtype_variant("Author", &IdEntry::Author::text));
}

inline auto describe(tavum::json::type_tag<BestMoveReply>) {
  namespace json = tavum::json;
  using B = BestMoveReply;
  return json::variants<B>(
      {"BestMoveReply", kProtocolModule, ""},
      json::tuple_variant<B::MakeMove>("MakeMove", &B::MakeMove::move, &B::MakeMove::ponder),
      json::unit_variant<B::Resign>("Resign"), json::unit_variant<B::Win>("Win"));
}

inline auto describe(tavum::json::type_tag<CheckmateReply>) {
  namespace json = tavum::json;
  using C = CheckmateReply;
  return json::variants<C>(
      {"CheckmateReply", kProtocolModule, ""}, json::newtype_variant("Mate", &C::Mate::moves),
      json::unit_variant<C::NoMate>("NoMate"), json::unit_variant<C::NotImplemented>("NotImplemented"),
      json::unit_variant<C::Timeout>("Timeout"));
}

inline auto describe(tavum::json::type_tag<InfoItem>) {
  namespace json = tavum::json;
  using I = InfoItem;
  return json::variants<I>(
      {"InfoItem", kProtocolModule, ""}, json::newtype_variant("CurrMove", &I::CurrMove::move),
      json::tuple_variant<I::Depth>("Depth", &I::Depth::depth, &I::Depth::seldepth),
      json::newtype_variant("HashFull", &I::HashFull::per_mille),
      json::newtype_variant("MultiPv", &I::MultiPv::index), json::newtype_variant("Nodes", &I::Nodes::count),
      json::newtype_variant("Nps", &I::Nps::count), json::newtype_variant("Pv", &I::Pv::moves),
      json::tuple_variant<I::Score>("Score", &I::Score::value, &I::Score::kind),
      json::newtype_variant("Text", &I::Text::text), json::newtype_variant("Time", &I::Time::duration));
}

inline auto describe(tavum::json::type_tag<OptionParams>) {
  namespace json = tavum::json;
  return json::record<OptionParams>({"OptionParams", kProtocolModule, ""},
                                    json::field("name", &OptionParams::name),
                                    json::field("value", &OptionParams::value));
}

inline auto describe(tavum::json::type_tag<UsiResponse>) {
  namespace json = tavum::json;
  using R = UsiResponse;
  return json::variants<R>({"UsiResponse", kProtocolModule, ""}, json::newtype_variant("Id", &R::Id::entry),
                           json::newtype_variant("BestMove", &R::BestMove::reply),
                           json::newtype_variant("Checkmate", &R::Checkmate::reply),
                           json::newtype_variant("Info", &R::Info::items),
                           json::newtype_variant("Option", &R::Option::params),
                           json::unit_variant<R::ReadyOk>("ReadyOk"), json::unit_variant<R::UsiOk>("UsiOk"),
                           json::unit_variant<R::Unknown>("Unknown"));
}

inline auto describe(tavum::json::type_tag<IntegerError>) {
  return tavum::json::unit_enum<IntegerError>({"IntegerError", kProtocolModule, ""}, "InvalidDigit",
                                              "TooLarge", "TooSmall");
}

inline auto describe(tavum::json::type_tag<UsiParseError>) {
  namespace json = tavum::json;
  using E = UsiParseError;
  return json::variants<E>({"UsiParseError", kProtocolModule, ""},
                           json::unit_variant<E::Malformed>("Malformed"),
                           json::newtype_variant("BadInteger", &E::BadInteger::reason));
}

}  // namespace usi

// Converters compiled once, in engine_line_json.cpp (tavum_json/sealed.hpp). The response itself is
// only ever written, never read, so it stays unsealed.
TAVUM_JSON_SEALED(::usi::IdEntry);
TAVUM_JSON_SEALED(::usi::BestMoveReply);
TAVUM_JSON_SEALED(::usi::CheckmateReply);
TAVUM_JSON_SEALED(::usi::InfoItem);
TAVUM_JSON_SEALED(::usi::OptionParams);
TAVUM_JSON_SEALED(::usi::UsiParseError);
