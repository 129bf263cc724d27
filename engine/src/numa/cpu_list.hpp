// Lists of CPU numbers in the kernel's list form ("0-3,8"): reading them from sysfs files and from the
// "NumaPolicy" option, and writing a set of CPUs back as maximal runs.
//
//   auto cpus = parse_cpu_list("0-3,8", CpuListRules::sysfs);   // {0, 1, 2, 3, 8}
//   cpu_runs_text({0, 1, 2, 3, 8});                              // "0-3,8"
#pragma once

#include <cstddef>
#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Why a list was refused, in words the user reads after "info string".
struct CpuListError {
  std::string reason;
  bool operator==(const CpuListError&) const = default;
};

struct CpuListRules {
  // Pieces of three or more "-"-separated numbers ("1-2-3") are skipped instead of refused.
  bool skip_multi_dash_pieces = false;
  // A CPU must be one of these, and a range must stay within them, so that a typing error can neither
  // name a processor the machine lacks nor expand to billions of numbers. Empty: no limit.
  std::set<size_t> machine_cpus;
};

// The CPUs of one list in the order written, ranges expanded ("a-b" with b < a gives none). Empty pieces
// are skipped, so "0,,2" is {0, 2} and "" is no CPU at all.
std::expected<std::vector<size_t>, CpuListError> parse_cpu_list(std::string_view text,
                                                                const CpuListRules& rules);

// The CPUs as runs of consecutive numbers joined by ",": a run of one is its number, a longer run
// "first-last".
std::string cpu_runs_text(const std::set<size_t>& cpus);

}  // namespace engine
