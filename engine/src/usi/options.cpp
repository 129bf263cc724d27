/*
 * Keeps the engine's USI options: typed values stored as text, found by name without regard to
 * letter case. Changes from setoption, set_by_name and the option files all pass through Option's
 * assignment, which checks the text against the type, stores it and then runs the change hook. A
 * message from the hook goes to the listener of the table that owns the option. Once an option is
 * overridden, later assignments have no effect.
 */
#include "usi/options.hpp"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <sstream>

#include "usi/output_lines.hpp"
#include "util/process.hpp"
#include "util/strings.hpp"

namespace engine {
namespace {

// One counter for the whole process numbers every option added to any table, so the engine's options,
// registered first, carry 0, 1, 2, ... in registration order.
std::atomic<uint64_t> registration_counter{0};

// Folds ASCII letters only, so the result does not depend on the locale and other bytes compare as
// they are.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignore_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                             [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// Makes "threads" and "Threads" the same key for the map, while the stored key keeps the spelling
// it was added with.
bool OptionsMap::IgnoreCaseLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

Option::Option() : type_("button") {}

Option::Option(bool value, OnChange on_change)
    : default_value_(value ? "true" : "false"),
      current_value_(default_value_),
      type_("check"),
      on_change_(std::move(on_change)) {}

Option::Option(int64_t value, int64_t min, int64_t max, OnChange on_change)
    : default_value_(std::to_string(value)),
      current_value_(default_value_),
      type_("spin"),
      min_(min),
      max_(max),
      on_change_(std::move(on_change)) {}

// The default text carries the whole list, as the "usi" line needs it: "standard_book.db var
// no_book var standard_book.db". default_value_ must be declared before current_value_, because
// value is moved from after it is copied.
Option::Option(const std::vector<std::string>& values, std::string value, OnChange on_change)
    : default_value_(value), current_value_(std::move(value)), type_("combo"), on_change_(std::move(on_change)) {
  for (const std::string& v : values)
    default_value_ += " var " + v;
}

Option::Option(std::string value, OnChange on_change)
    : default_value_(value), current_value_(std::move(value)), type_("string"), on_change_(std::move(on_change)) {}

// Recovers the choices by splitting the default text at whitespace, so a choice cannot contain a
// blank or be the word "var". Repeated choices are kept once.
std::vector<std::string> Option::combo_values() const {
  std::vector<std::string> values;
  std::istringstream words(default_value_);
  std::string word;
  // The first word is the default, which the list repeats.
  words >> word;
  while (words >> word)
    if (word != "var" && std::find(values.begin(), values.end(), word) == values.end()) values.push_back(word);
  return values;
}

int64_t Option::int_value() const {
  if (type_ == "spin") return leading_int64_saturated(current_value_);
  return current_value_ == "true" ? 1 : 0;
}

// A refused text returns early, leaving the old value in place and the hook uncalled. An accepted
// one always runs the hook, even if the value is unchanged. Buttons store nothing and only trigger
// the hook.
Option& Option::operator=(std::string_view text) {
  if (overridden_) return *this;
  if (type_ != "button" && type_ != "string" && text.empty()) return *this;

  std::string stored(text);
  if (type_ == "spin") {
    // The number serves only for the range check; the text itself is stored, and int_value parses
    // it again.
    const std::optional<int64_t> v = leading_int64(text);
    if (!v || *v < min_ || *v > max_) return *this;
  } else if (type_ == "check") {
    if (text != "true" && text != "false") return *this;
  } else if (type_ == "combo") {
    const std::vector<std::string> values = combo_values();
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const std::string& v) { return equal_ignore_case(v, text); });
    if (found == values.end()) {
      write_line("info string Error! : combo value not found, value = `" + stored + "`, values = " + default_value_);
      return *this;
    }
    // Stored in the list's own spelling: the hooks (the entering-king rule) compare it exactly.
    stored = *found;
  } else if (type_ == "string") {
    if (stored == "<empty>") stored.clear();
  }

  if (type_ != "button") current_value_ = std::move(stored);
  // The value is stored first because the hook receives this option and may read it. An option not
  // yet added to a table has no parent_, so its message is dropped.
  if (on_change_) {
    const std::optional<std::string> message = on_change_(*this);
    if (message && parent_ != nullptr && parent_->info_listener_) parent_->info_listener_(message);
  }
  return *this;
}

void OptionsMap::add(std::string_view name, Option option) {
  if (count(name) == 1) {
    std::cerr << "Option \"" << name << "\" was already added!" << std::endl;
    exit_now(1);
  }
  option.parent_ = this;
  // The numbers order the options for listing, since the map itself sorts by name. parent_ is a
  // plain pointer, so the table must stay at its address while its options are in use.
  option.idx_ = registration_counter.fetch_add(1);
  options_.emplace(std::string(name), std::move(option));
}

size_t OptionsMap::count(std::string_view name) const {
  return options_.find(name) != options_.end() ? 1 : 0;
}

Option& OptionsMap::operator[](std::string_view name) {
  const auto found = options_.find(name);
  if (found == options_.end()) fatal_line("Error : Options[" + std::string(name) + "] , not found.");
  return found->second;
}

const Option& OptionsMap::operator[](std::string_view name) const {
  const auto found = options_.find(name);
  if (found == options_.end()) fatal_line("Error : Options[" + std::string(name) + "] , not found.");
  return found->second;
}

// Name and value may each span several words, rejoined with single blanks. The first "value" ends
// the name; a later one belongs to the value. Without it the value is empty, which is enough to
// press a button.
void OptionsMap::setoption(std::istream& words) {
  std::string word, name, value;
  words >> word;  // "name", read unchecked
  while (words >> word && word != "value")
    name += (name.empty() ? "" : " ") + word;
  while (words >> word)
    value += (value.empty() ? "" : " ") + word;
  if (count(name) == 1)
    (*this)[name] = value;
  else
    write_line("No such option: " + name);
}

std::string OptionsMap::set_by_name(std::string_view name, std::string_view value) {
  const auto found = options_.find(name);
  if (found == options_.end()) return "No such option: " + std::string(name);
  found->second = value;
  return "Options[" + found->first + "] = " + std::string(value);
}

// The pointers refer to the map's own entries and hold only as long as those entries exist.
std::vector<std::pair<const std::string*, const Option*>> OptionsMap::in_registration_order() const {
  std::vector<std::pair<const std::string*, const Option*>> list;
  list.reserve(options_.size());
  for (const auto& [name, option] : options_)
    list.emplace_back(&name, &option);
  // By number, not by the numbers 0..n-1: tables made after the engine's own (the self-tests') have
  // later numbers.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second->idx_ < b.second->idx_; });
  return list;
}

// Lists defaults, not current values, so earlier changes do not show. Each line starts with a
// newline and the last has none after it; a combo's default already includes its " var " list.
std::string OptionsMap::usi_option_lines() const {
  std::string text;
  for (const auto& [name, option] : in_registration_order()) {
    text += "\noption name " + *name + " type " + option->type_;
    if (option->type_ == "spin")
      text += " default " + std::to_string(leading_int64_saturated(option->default_value_)) + " min " +
              std::to_string(option->min_) + " max " + std::to_string(option->max_);
    else if (option->type_ == "check" || option->type_ == "combo")
      text += " default " + option->default_value_;
    else if (option->type_ == "string")
      text += " default " + (option->default_value_.empty() ? std::string("<empty>") : option->default_value_);
  }
  return text;
}

// The assignment must come before the flag, which would block it. The flag is set even if the
// value was refused, so the option then stays locked at its previous value.
void OptionsMap::override_option(std::string_view name, std::string_view value) {
  Option& option = (*this)[name];
  option = value;
  option.overridden_ = true;
  write_line("info string engine option override. name = " + std::string(name) + " , value = " + std::string(value));
}

// The count check comes first because looking up a missing name ends in fatal_line; here a missing
// option simply counts as off.
bool option_is_on(const OptionsMap& options, std::string_view name) {
  return options.count(name) == 1 && options[name].int_value() != 0;
}

}  // namespace engine
