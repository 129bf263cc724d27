// Where the engine's notices go: a sink takes one whole line (without its line end). The process's sink
// is write_line, which writes under the output lock and flushes; tests pass a recorder instead.
//
//   LineSink sink = write_line;
//   sink("info string Large Pages are used.");
#pragma once

#include <functional>
#include <string_view>

#include "usi/output_lines.hpp"

namespace engine {

using LineSink = std::function<void(std::string_view line)>;

}  // namespace engine
