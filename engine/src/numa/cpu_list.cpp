/*
 * Reads CPU lists such as "0-3,8" into numbers and writes sets of CPUs back as runs.
 * parse_cpu_list cuts the text at commas and then at dashes, and returns at the first piece it
 * refuses, so a caller gets the whole list or one reason, never a partial list. Refusals based on
 * the machine's CPUs end with those CPUs as written by cpu_runs_text.
 */
#include "numa/cpu_list.hpp"

#include <charconv>

#include "util/strings.hpp"

namespace engine {
namespace {

// 'text', built by appending: g++ 12 warns falsely (-Wrestrict) on a literal plus a string.
std::string quoted(std::string_view text) {
  std::string result = "'";
  result += text;
  result += '\'';
  return result;
}

std::expected<size_t, CpuListError> parse_number(std::string_view text) {
  size_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars takes neither a leading space nor a sign, and stop != end refuses trailing
  // characters such as the "x" of "1x". A number too large for size_t sets error instead of
  // wrapping round.
  if (text.empty() || error != std::errc{} || stop != end)
    return std::unexpected(CpuListError{quoted(text) + " is not a CPU number"});
  return value;
}

std::string machine_text(const CpuListRules& rules) {
  return " (this machine has " + cpu_runs_text(rules.machine_cpus) + ")";
}

std::expected<void, CpuListError> check_on_machine(size_t cpu, const CpuListRules& rules) {
  if (rules.machine_cpus.empty() || rules.machine_cpus.contains(cpu)) return {};
  return std::unexpected(
      CpuListError{"CPU " + std::to_string(cpu) + " is not a processor of this machine" + machine_text(rules)});
}

}  // namespace

std::expected<std::vector<size_t>, CpuListError> parse_cpu_list(std::string_view text,
                                                                const CpuListRules& rules) {
  std::vector<size_t> cpus;
  for (const std::string_view piece : split(text, ",")) {
    if (piece.empty()) continue;
    const std::vector<std::string_view> bounds = split(piece, "-");
    const auto not_a_range = [&] {
      return std::unexpected(CpuListError{quoted(piece) + " is not a CPU or a range of CPUs"});
    };
    if (bounds.size() > 2) {
      if (rules.skip_multi_dash_pieces) continue;
      return not_a_range();
    }
    if (bounds.front().empty() || bounds.back().empty()) return not_a_range();
    // Without a dash, front and back are the same element, so "7" is read as the range 7 to 7.
    const auto first = parse_number(bounds.front());
    if (!first) return std::unexpected(first.error());
    const auto last = parse_number(bounds.back());
    if (!last) return std::unexpected(last.error());
    if (*last < *first) continue;
    // Checked before the range is expanded, so that "0-4000000000" costs nothing.
    if (!rules.machine_cpus.empty() && *last > *rules.machine_cpus.rbegin() && *last != *first)
      return std::unexpected(CpuListError{"the range " + std::string(piece) +
                                          " goes beyond the processors of this machine" + machine_text(rules)});
    // The exit is inside the loop because a condition cpu <= *last would never turn false for the
    // largest size_t.
    for (size_t cpu = *first;; ++cpu) {
      // Catches gaps below the highest CPU (3 in "0-4" on a machine with 0-2,4) and a single CPU
      // above it, which the range check lets through.
      if (auto on_machine = check_on_machine(cpu, rules); !on_machine) return std::unexpected(on_machine.error());
      cpus.push_back(cpu);
      if (cpu == *last) break;
    }
  }
  return cpus;
}

std::string cpu_runs_text(const std::set<size_t>& cpus) {
  std::string text;
  for (auto it = cpus.begin(); it != cpus.end();) {
    const size_t first = *it;
    // The inner loop leaves it at the start of the next run, so the outer loop has no increment of
    // its own.
    size_t last = first;
    while (++it != cpus.end() && *it == last + 1) last = *it;
    if (!text.empty()) text += ',';
    text += std::to_string(first);
    if (last != first) text += '-' + std::to_string(last);
  }
  return text;
}

}  // namespace engine
