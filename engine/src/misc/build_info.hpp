// The two build reports of the "compiler" and "config" commands.
//
//   compiler_text();   // "\nCompiled by g++ 12.2.0 on Linux x86-64\nCompilation architecture   : avx2 ..."
//   config_text();     // "\nconfigured by config\nEVAL                 : halfkp_768x2_16_32..."
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The compiler with its version and the platform, the instruction set the build chose, the vector
// extensions it targets and the compiler's own version text; starts and ends with a line end.
std::string compiler_text();

// "\nconfigured by config" and one line per fixed setting of this build.
std::string config_text();

// "\n", the name padded with blanks (or cut) to 20 characters, " : " and the value.
std::string config_line(std::string_view name, std::string_view value);
std::string config_line(std::string_view name, const char* value);
std::string config_line(std::string_view name, uint64_t value);
std::string config_line(std::string_view name, bool value);

}  // namespace engine
