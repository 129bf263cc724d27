/*
 * Turns type expressions into one-line notation and keeps the catalogue's entries by type key.
 * Each key has a slot that is either a finished entry or an empty placeholder, and a separate key
 * list remembers the order of first insertion. Both inserting methods add a key to that list only
 * when its slot is new, so a type is listed once however often it is stored.
 */
#include "tavum_json/catalogue.hpp"

#include <fmt/format.h>

namespace tavum::json {

std::string to_notation(const TypeExpr& expr) {
  auto item = [&](std::size_t i) { return to_notation(expr.items.at(i)); };
  // An optional element is bracketed inside a list, so that "(T | null)[]" is not read as "T | null[]".
  auto element = [&](std::size_t i) {
    std::string text = item(i);
    return expr.items.at(i).kind == TypeExpr::Kind::Optional ? "(" + text + ")" : text;
  };
  switch (expr.kind) {
    case TypeExpr::Kind::String:
      return "string";
    case TypeExpr::Kind::Boolean:
      return "boolean";
    case TypeExpr::Kind::Integer:
      return fmt::format("integer ({})", expr.width);
    case TypeExpr::Kind::Number:
      return fmt::format("number ({})", expr.width);
    case TypeExpr::Kind::Null:
      return "null";
    case TypeExpr::Kind::List:
      if (expr.fixed_length) return fmt::format("{}[{}]", element(0), *expr.fixed_length);
      return element(0) + "[]";
    case TypeExpr::Kind::Set:
      return fmt::format("set {}[]", element(0));
    case TypeExpr::Kind::Optional:
      return item(0) + " | null";
    case TypeExpr::Kind::Map:
      return fmt::format("map {} → {}", item(0), item(1));
    case TypeExpr::Kind::Tuple: {
      std::string text = "[";
      for (std::size_t i = 0; i < expr.items.size(); ++i) {
        if (i > 0) text += ", ";
        text += item(i);
      }
      return text + "]";
    }
    case TypeExpr::Kind::Named:
      // Prints the name alone and does not follow the reference, so a type that contains itself
      // still gives a finite text.
      return fmt::format("`{}`", expr.named.name);
  }
  return "null";
}

// Gives nullptr for a placeholder as well as for an unknown type; `is_placeholder` tells the two
// apart.
const TypeEntry* TypeCatalogue::find(const TypeRef& type) const {
  auto found = slots_.find(type.key());
  if (found == slots_.end() || !found->second) return nullptr;
  return &*found->second;
}

bool TypeCatalogue::is_placeholder(const TypeRef& type) const {
  auto found = slots_.find(type.key());
  return found != slots_.end() && !found->second;
}

std::vector<const TypeEntry*> TypeCatalogue::entries() const {
  std::vector<const TypeEntry*> result;
  for (const std::string& key : order_) {
    const auto& slot = slots_.at(key);
    if (slot) result.push_back(&*slot);
  }
  return result;
}

void TypeCatalogue::insert_placeholder(const TypeRef& type) {
  // An existing slot is left as it is, so a finished entry is never emptied here.
  auto [slot, inserted] = slots_.try_emplace(type.key());
  if (inserted) order_.push_back(slot->first);
}

void TypeCatalogue::store(TypeEntry entry) {
  std::string key = entry.identity.key();
  auto [slot, inserted] = slots_.try_emplace(key);
  if (inserted) order_.push_back(key);
  // Fills a placeholder or replaces an earlier entry; either way the type keeps its first place in
  // the order.
  slot->second = std::move(entry);
}

}  // namespace tavum::json
