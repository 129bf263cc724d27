// File names relative to the engine program's own folder. Start-up stores the program path (its first
// command-line argument) once; every file the engine reads or writes through TextReader and TextWriter is
// then resolved against that folder, whatever the working directory.
//
//   set_program_path(argv[0]);                                 // once, at start-up
//   std::string file = Path::Combine(program_directory(), "engine_options.txt");
#pragma once

#include <string>
#include <string_view>

namespace engine {

void set_program_path(std::string path);
const std::string& program_path();

// The program's folder, always ending in a separator: the program path up to its last '/' (or '\\');
// "./" when the path names no folder; a leading "./" is replaced by the working directory.
std::string program_directory();

struct Path {
  // `name` itself when it is absolute (it starts with '/', '\\' or '~', or its second character is ':'),
  // otherwise `folder` and `name` joined by one '/' (none when `folder` is empty or ends in a separator).
  static std::string Combine(std::string_view folder, std::string_view name);
};

}  // namespace engine
