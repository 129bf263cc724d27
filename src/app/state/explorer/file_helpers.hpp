// The explorer's file helpers, run on the runtime's blocking pool (but `top_level_paths` and
// `destination_path`, which only compare or probe names): the walk of a folder into its tree, the free
// name for a copy, the copy itself, a selection reduced to its top-level entries and the count of the
// files a record-only view hides.
//
//   std::stop_source stop;
//   auto tree = build_tree("/home/me/kifu", stop.get_token());   // the root item and everything below
//   auto free = destination_path("/home/me/kifu/game.kif");        // "/home/me/kifu/game (copy 1).kif"
//
// Links never lead a walk out of the working folder or round in circles: a folder link is entered
// only when its real path lies inside the real path of the walk's root and is not a folder already on
// the current descent; any other is listed without children, with one Warn. No walk goes deeper than
// `kMaxWalkDepth` folders below its root.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <stop_token>
#include <system_error>
#include <vector>

#include "src/app/state/explorer/types.hpp"

namespace tavum::app::state::explorer {

// A folder this many levels below the root is listed without children.
inline constexpr int kMaxWalkDepth = 64;
// Past this many taken copy names the search gives up: a folder that full is a fault, not a choice.
inline constexpr std::uint32_t kMaxCopyNameCandidates = 10'000;

// The item of `root` with its whole subtree, or the error of reading the root's own metadata. A stop
// requested meanwhile ends the walk at its next entry with `std::errc::operation_canceled`. Names that
// are not valid UTF-8 are left out (the interface could not show them) with a Warn.
std::expected<ExplorerItem, std::error_code> build_tree(const std::filesystem::path& root,
                                                        std::stop_token stop = {});

// `candidate` when nothing exists there, else the first free "<stem> (copy N)<.ext>" beside it; none
// when the first `kMaxCopyNameCandidates` are all taken.
std::optional<std::filesystem::path> destination_path(const std::filesystem::path& candidate);
// The copy name number `n` (from 1) of `name`: "game.kif" gives "game (copy n).kif".
std::string copy_name(std::string_view name, std::uint32_t n);

// Copies a file, a link (as a link, never what it points to) or a folder with everything below it,
// creating the destination's missing parent folders. Nothing existing is replaced: a target that is
// there already fails the copy. The first error stops
// it; what was copied stays. A folder copied into itself copies its old contents once.
std::expected<void, std::error_code> copy_recursively(const std::filesystem::path& source,
                                                      const std::filesystem::path& destination);

// The paths that lie inside no other, different path of the list, in their order; equal paths are
// all kept.
std::vector<std::filesystem::path> top_level_paths(std::vector<std::filesystem::path> paths);

// The files below the given folders whose extension is not a record file's (kif, kifu, ki2, csa,
// jkf, sfen in any case); a name that is not valid UTF-8 counts. Paths that are files or unreadable
// add nothing. `working_folder` bounds the links the walk enters.
std::uint64_t count_hidden_files(const std::vector<std::filesystem::path>& paths,
                                 const std::filesystem::path& working_folder);

// Whether a file name's extension is a record file's.
bool has_record_extension(const std::filesystem::path& name);

}  // namespace tavum::app::state::explorer
