// The "makebook" console command: building, merging, sorting and converting books.
//
//   std::istringstream line("merge a.db b.db merged.db");
//   makebook_command(engine, line);   // "readyok", then the sub-command's lines on standard output
//
// The command first readies the engine (isready, "readyok"), then runs the sub-command named by the first
// word: from_sfen, think, merge, sort, convert_from_apery, convert_to_apery or peta_shock; any other word
// prints the usage. Every sub-command builds its own book databases, bound to the engine's option table so
// that IgnoreBookPly and FlippedBook apply, and leaves the engine's own book alone. Sources are judged by
// their content: a missing name, a source that cannot be read, a folder, a book of the other kind or one
// from which no position was read is an error line, and nothing is written over the destination.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/engine_interface.hpp"
#include "usi/options.hpp"

namespace engine {

void makebook_command(IEngine& engine, std::istream& line);

// Runs the sub-command `word` with the rest of `line`; true when `word` is one of from_sfen, think,
// merge, sort, convert_from_apery and convert_to_apery, whatever then happened.
bool makebook_subcommand(const OptionsMap& options, std::istream& line, const std::string& word);

class BookDB;
// Reads a tool's source book: a text book by its content, whatever its name, that holds at least one
// position. False after the error line ("read_book"'s, or "Error! : no position was read from <path> :
// nothing is written.").
bool read_tool_source(BookDB& book, const std::string& path);

}  // namespace engine
