/*
 * Reads, writes and describes the members of a struct from a table of entries, reaching each
 * member by its byte offset and handling it through the entry's converter. Reading has two
 * sources, the text reader and a `JsonValue`, and two shapes, object and array. Object reading
 * marks the named members in `SeenMembers` and then lets `settle_missing` deal with the rest;
 * array reading matches elements to members by table order. The text versions expect the opening
 * bracket to be consumed already and leave the closing one to the caller.
 */
#include "tavum_json/detail_members.hpp"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "tavum_json/detail_format.hpp"

namespace tavum::json::detail {
namespace {

// `object` must point to the very type the table was made for, as nothing here can check that the
// offset fits it.
void* member_at(void* object, const MemberEntry& entry) {
  return static_cast<std::byte*>(object) + entry.offset;
}
const void* member_at(const void* object, std::size_t offset) {
  return static_cast<const std::byte*>(object) + offset;
}

// Which members an object has named so far, one bit per member (kMaxMembers).
class SeenMembers {
 public:
  // The index must stay below 64, the width of `bits_`; a larger shift is undefined.
  bool test(std::size_t index) const { return ((bits_ >> index) & 1U) != 0; }
  void set(std::size_t index) { bits_ |= std::uint64_t{1} << index; }

 private:
  std::uint64_t bits_ = 0;
};

// Gives the table size when no name matches, which callers test before indexing.
std::size_t find(MemberTable members, std::string_view key) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].name == key) return i;
  }
  return members.size();
}

// Reads one member's value; null keeps the member's default where the field says so. A check's
// refusal is placed after the value.
bool read_member(TextReader& r, const MemberEntry& entry, void* object) {
  if (entry.is_null_default) {
    bool was_null = false;
    if (!r.read_null_if_present(was_null)) return false;
    // A null leaves the member untouched and also bypasses the check, which runs only on values
    // that were read.
    if (was_null) return true;
  }
  void* member = member_at(object, entry);
  if (!entry.converter->read_text(r, member)) return false;
  if (entry.check == nullptr) return true;
  std::optional<JsonError> refused = entry.converter->check(entry.check, member);
  if (!refused) return true;
  // `fail` stores the refusal without a position, and `fix_position` then gives it one while the
  // reader stands just behind the value.
  r.fail(std::move(*refused));
  return r.fix_position();
}

// Follows the same steps as the text version, but the error is handed back without a position,
// because a `JsonValue` keeps no trace of where it stood in the text.
bool read_member(const JsonValue& v, const MemberEntry& entry, void* object, JsonError& error) {
  if (entry.is_null_default && v.is_null()) return true;
  void* member = member_at(object, entry);
  if (!entry.converter->read_value(v, member, error)) return false;
  if (entry.check == nullptr) return true;
  std::optional<JsonError> refused = entry.converter->check(entry.check, member);
  if (!refused) return true;
  error = std::move(*refused);
  return false;
}

// After the members of an object: optional members read as absent, defaulted members keep their
// default, any other missing member gives the error naming the first in table order.
std::optional<JsonError> settle_missing(MemberTable members, const SeenMembers& seen, void* object) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberEntry& entry = members[i];
    if (seen.test(i) || entry.is_defaulted) continue;
    // A converter without `reset` has no absent state, so its member is required. Optional members
    // earlier in the table have been reset by then, so the object may be partly changed when an
    // error is returned.
    if (entry.converter->reset == nullptr) return missing_field(entry.name);
    entry.converter->reset(member_at(object, entry));
  }
  return std::nullopt;
}

// One body serves both writers; the converter has a separate function for each, chosen at compile
// time. A failing member stops the output before `end_object`, so what the writer holds then is
// incomplete.
template <class Writer>
bool write_members_to(Writer& w, MemberTable members, const void* object) {
  w.begin_object();
  for (const MemberEntry& entry : members) {
    if (entry.is_skipped) continue;
    w.key(entry.name);
    const void* member = member_at(object, entry.offset);
    if constexpr (std::is_same_v<Writer, TextWriter>) {
      if (!entry.converter->write_text(w, member)) return false;
    } else {
      if (!entry.converter->write_value(w, member)) return false;
    }
  }
  w.end_object();
  return true;
}

}  // namespace

bool write_members(TextWriter& writer, MemberTable members, const void* object) {
  return write_members_to(writer, members, object);
}

bool write_members(ValueWriter& writer, MemberTable members, const void* object) {
  return write_members_to(writer, members, object);
}

bool read_members_object(TextReader& r, MemberTable members, void* object) {
  SeenMembers seen;
  while (true) {
    std::string_view key;
    bool has_key = false;
    // `key` is a view of the reader's own key buffer, so it is looked up before the value is read,
    // which may overwrite that buffer.
    if (!r.next_key(key, has_key)) return false;
    if (!has_key) break;
    const std::size_t index = find(members, key);
    if (index == members.size()) {
      // The value of an unknown key must still be consumed, or the next key would be sought in the
      // middle of it. Unknown keys are not marked, so they may repeat.
      if (!r.read_colon() || !r.skip_value()) return false;
      continue;
    }
    // Tested before the value is read, so a second value never overwrites the first.
    if (seen.test(index)) return r.fail(duplicate_field(members[index].name));
    seen.set(index);
    if (!r.read_colon() || !read_member(r, members[index], object)) return false;
  }
  if (auto missing = settle_missing(members, seen, object)) return r.fail(std::move(*missing));
  return true;
}

bool read_members_object(const JsonValue& v, MemberTable members, void* object, JsonError& error) {
  SeenMembers seen;
  // There is no test for duplicates here, since `insert_or_assign` in the reader leaves a single
  // entry for a repeated key.
  for (const auto& [key, item] : v.as_object()) {
    const std::size_t index = find(members, key);
    if (index == members.size()) continue;
    seen.set(index);
    if (!read_member(item, members[index], object, error)) return false;
  }
  if (auto missing = settle_missing(members, seen, object)) {
    error = std::move(*missing);
    return false;
  }
  return true;
}

bool read_members_array(TextReader& r, MemberTable members, void* object, std::string_view expected) {
  bool ended = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberEntry& entry = members[i];
    if (!ended) {
      bool has_element = false;
      if (!r.next_element(has_element)) return false;
      // Once the closing bracket is seen the reader is not asked again, and the remaining members
      // pass only if they have a default for arrays.
      ended = !has_element;
    }
    if (!ended) {
      if (!read_member(r, entry, object)) return false;
    } else if (!entry.is_defaulted_in_array) {
      // `i` is the position of the member that found no element: `[1]` for two required members
      // reports length 1. Surplus elements are not looked at here; `end_seq` reports them when the
      // caller closes the array.
      return r.fail(invalid_length(i, expected));
    }
  }
  return true;
}

bool read_members_array(const JsonValue& v, MemberTable members, void* object, std::string_view expected,
                        JsonError& error) {
  const JsonArray& items = v.as_array();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberEntry& entry = members[i];
    if (i < items.size()) {
      if (!read_member(items[i], entry, object, error)) return false;
    } else if (!entry.is_defaulted_in_array) {
      error = invalid_length(i, expected);
      return false;
    }
  }
  // Surplus elements are refused only after the members were read, so an error in an earlier
  // element is reported first.
  if (items.size() > members.size()) {
    error = invalid_length(items.size(), "fewer elements in array");
    return false;
  }
  return true;
}

void debug_members(std::string& out, std::string_view name, std::span<const ShownMember> members,
                   const void* object) {
  out += name;
  // A type without members shows as its bare name, such as `Missing`; otherwise the form is
  // `Refused { reason: "busy" }`.
  if (members.empty()) return;
  out += " { ";
  bool first = true;
  for (const ShownMember& member : members) {
    if (!first) out += ", ";
    first = false;
    out += member.name;
    out += ": ";
    member.debug(out, member_at(object, member.offset));
  }
  out += " }";
}

std::vector<FieldEntry> member_entries(TypeCatalogue& catalogue, MemberTable members) {
  std::vector<FieldEntry> result;
  result.reserve(members.size());
  for (const MemberEntry& entry : members) {
    FieldEntry field{
        std::string(entry.name), {}, entry.is_optional, std::string(entry.documentation), entry.is_skipped};
    // A skipped member is still listed, but its converter is not asked for a type, so `type` stays
    // empty.
    if (!entry.is_skipped) field.type = entry.converter->type_expr(catalogue);
    result.push_back(std::move(field));
  }
  return result;
}

}  // namespace tavum::json::detail
