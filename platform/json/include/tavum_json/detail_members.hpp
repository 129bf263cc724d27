// The members of a record or struct variant as data: one constant table per described type, walked by
// the reader and writer loops below, which are compiled once, in the layer. A converter is made once
// per member type (codec.hpp), so a record costs its table, not a copy of the loops per member.
// Internal to tavum_json.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/catalogue.hpp"
#include "tavum_json/detail_reader.hpp"
#include "tavum_json/detail_writer.hpp"
#include "tavum_json/value.hpp"

namespace tavum::json::detail {

// Everything the loops do with a member of one type, reached through the member's address.
struct MemberConverter {
  bool (*write_text)(TextWriter& writer, const void* member);
  bool (*write_value)(ValueWriter& writer, const void* member);
  bool (*read_text)(TextReader& reader, void* member);
  bool (*read_value)(const JsonValue& value, void* member, JsonError& error);
  TypeExpr (*type_expr)(TypeCatalogue& catalogue);
  // Calls a field's check (stored as a plain function pointer) on the member.
  std::optional<JsonError> (*check)(void (*fn)(), const void* member);
  // Makes a std::optional member absent; null for any other type, whose missing key is an error.
  void (*reset)(void* member);
};

// One member of a described record: its name, where it sits, how it converts and the field's flags.
struct MemberEntry {
  std::string_view name;
  std::size_t offset = 0;
  const MemberConverter* converter = nullptr;
  // The field's check, or null.
  void (*check)() = nullptr;
  std::string_view documentation;
  bool is_defaulted = false;
  bool is_optional = false;
  bool is_defaulted_in_array = false;
  bool is_null_default = false;
  bool is_skipped = false;
};

// One member as its debug text shows it. A table of its own: a type may have a debug text only (its
// members need no JSON form).
struct ShownMember {
  std::string_view name;
  std::size_t offset = 0;
  void (*debug)(std::string& out, const void* member);
};

using MemberTable = std::span<const MemberEntry>;

// The most members a record or struct variant may have: the readers keep which ones an object named
// in one machine word.
inline constexpr std::size_t kMaxMembers = 64;

// An object of the members in table order, skipped members left out.
bool write_members(TextWriter& writer, MemberTable members, const void* object);
bool write_members(ValueWriter& writer, MemberTable members, const void* object);

// The members of an open object: unknown keys are skipped, a repeated one fails, and after the last
// key optional members read as absent, defaulted members keep their default and any other missing
// member fails naming the first in table order.
bool read_members_object(TextReader& reader, MemberTable members, void* object);
bool read_members_object(const JsonValue& value, MemberTable members, void* object, JsonError& error);
// The members as the elements of an open array, in table order. An array that ends early fails at the
// first member (by its position) that may not be left out; `expected` names the type with its count.
bool read_members_array(TextReader& reader, MemberTable members, void* object, std::string_view expected);
bool read_members_array(const JsonValue& value, MemberTable members, void* object, std::string_view expected,
                        JsonError& error);

// "Name { a: 1, b: None }", or the bare name without members.
void debug_members(std::string& out, std::string_view name, std::span<const ShownMember> members,
                   const void* object);

std::vector<FieldEntry> member_entries(TypeCatalogue& catalogue, MemberTable members);

}  // namespace tavum::json::detail
