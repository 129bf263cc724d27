// The feedback signing key as the build was given it, in a source file that the build writes
// (feedback_build_key.cpp.in): empty when it was given none.
#pragma once

#include <string_view>

namespace tavum::app::commands::feedback {

std::string_view build_signing_key();
// A key was given but it was not 64 lower-case hexadecimal digits; it was left out of the program.
bool build_signing_key_malformed();

}  // namespace tavum::app::commands::feedback
