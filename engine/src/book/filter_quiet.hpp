// The "filter_quiet" data tool: keeps the training records whose position is quiet (the side to move is
// not in check and has no capture). Several files can be filtered in lockstep: record i of every input
// belongs to the same position, and each set of records is kept or dropped as a whole, so that files of
// parallel data stay aligned. Reports are JSON lines.
//
//   std::istringstream words("--in a.bin --out a_quiet.bin --in b.bin --out b_quiet.bin");
//   filter_quiet(words);   // {"total":N,"kept":K,"quiet_rate":Q}
//
// A record is 40 bytes: a packed position (32 bytes) and 8 more bytes, copied unchanged. Only pair 0's
// record is decoded, into a position of the tool's own (the engine's position is never touched); a record
// that is no sound position is dropped like a position that is not quiet. An output that is the same file
// as an input is refused before anything is opened for writing.
#pragma once

#include <iosfwd>
#include <iostream>

namespace engine {

inline constexpr size_t TRAINING_RECORD_BYTES = 40;

void filter_quiet(std::istream& words, std::ostream& out = std::cout, std::ostream& err = std::cerr);

}  // namespace engine
