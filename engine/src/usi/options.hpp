// The engine's table of named USI options. Every setting lives here: "usi" lists it, "setoption", the
// bare "<name> <value>" command and the option files change it, and every other part reads it by name
// when it needs a value. Names are matched ignoring ASCII letter case.
//
//   OptionsMap options;
//   options.add("Threads", Option(int64_t{4}, 1, 1024, [](const Option& o) { ...; return std::nullopt; }));
//   options.add("USI_Ponder", Option(false));
//   options.add("EnteringKingRule", Option({"NoEnteringKing", "TryRule"}, "TryRule"));
//   options["threads"] = "8";                      // the kind's rules apply; the hook runs when accepted
//   int64_t n = options["Threads"].int_value();   // 8
//
// Rejected values (empty, out of range, not a number, a check value other than "true"/"false") change
// nothing and print nothing; a combo value outside its list prints one "info string" line. An option that
// an option file has set is overridden: every later assignment is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class OptionsMap;

class Option {
 public:
  // Runs after each accepted assignment; a returned message goes to the table's info listener.
  using OnChange = std::function<std::optional<std::string>(const Option&)>;

  // "button": no value; used for commands such as a table clear.
  Option();
  // "check": "true" or "false".
  explicit Option(bool value, OnChange on_change = {});
  // "spin": a signed 64-bit value within min..max.
  Option(int64_t value, int64_t min, int64_t max, OnChange on_change = {});
  // "combo": one of `values`; the default text lists them as "<value> var <v1> var <v2> ...".
  Option(const std::vector<std::string>& values, std::string value, OnChange on_change = {});
  // "string": any text ("<empty>" assigns the empty text).
  explicit Option(std::string value, OnChange on_change = {});
  explicit Option(const char* value, OnChange on_change = {}) : Option(std::string(value), std::move(on_change)) {}

  // Assigns a value by the rules of the kind; a rejected value leaves the option as it was.
  Option& operator=(std::string_view text);

  // A spin option's leading decimal number; for other kinds 1 when the value is exactly "true", else 0.
  int64_t int_value() const;
  const std::string& text() const { return current_value_; }

  const std::string& type() const { return type_; }
  const std::string& default_value() const { return default_value_; }
  int64_t min() const { return min_; }
  int64_t max() const { return max_; }
  uint64_t idx() const { return idx_; }
  bool overridden() const { return overridden_; }

  // The allowed values of a combo option, in list order.
  std::vector<std::string> combo_values() const;

 private:
  friend class OptionsMap;

  bool overridden_ = false;
  std::string default_value_;
  std::string current_value_;
  std::string type_;
  int64_t min_ = 0;
  int64_t max_ = 0;
  uint64_t idx_ = 0;
  OnChange on_change_;
  OptionsMap* parent_ = nullptr;
};

class OptionsMap {
 public:
  using InfoListener = std::function<void(const std::optional<std::string>&)>;

  OptionsMap() = default;
  // The options point back at their table.
  OptionsMap(const OptionsMap&) = delete;
  OptionsMap& operator=(const OptionsMap&) = delete;

  // Registers an option and numbers it. A name that exists already (in any letter case) is a build
  // fault: the message goes to standard error and the process ends with exit code 1.
  void add(std::string_view name, Option option);
  size_t count(std::string_view name) const;
  size_t size() const { return options_.size(); }
  // A name that is not registered is a build fault: "Error : Options[<name>] , not found." and the
  // delayed exit.
  Option& operator[](std::string_view name);
  const Option& operator[](std::string_view name) const;

  // The words after "setoption": "name <words> value <words>".
  void setoption(std::istream& words);
  // The bare "<name> <value>" command: "Options[<name>] = <value>" or "No such option: <name>".
  std::string set_by_name(std::string_view name, std::string_view value);
  // Reads an option file (engine_options.txt, eval_options.txt); the values it sets are overridden.
  void read_option_file(std::string_view path);

  // The option lines of the "usi" answer in registration order, each one preceded by a line end.
  std::string usi_option_lines() const;
  // Every option with its registered name, in registration order.
  std::vector<std::pair<const std::string*, const Option*>> in_registration_order() const;

  void set_info_listener(InfoListener listener) { info_listener_ = std::move(listener); }

 private:
  friend class Option;

  struct IgnoreCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  // Assigns `value` to the option, then locks it against every later assignment.
  void override_option(std::string_view name, std::string_view value);

  std::map<std::string, Option, IgnoreCaseLess> options_;
  InfoListener info_listener_;
};

// Whether the table has the option and it is on: a spin option with a value other than 0, or any other
// kind with the value "true".
bool option_is_on(const OptionsMap& options, std::string_view name);

}  // namespace engine
