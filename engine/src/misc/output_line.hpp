// Where the engine's notices go: a sink takes one whole line (without its line end). The process's sink
// writes it to standard output under the output lock and flushes; tests pass a recorder instead.
//
//   LineSink sink = write_output_line;
//   sink("info string Large Pages are used.");
#pragma once

#include <functional>
#include <string_view>

namespace engine {

using LineSink = std::function<void(std::string_view line)>;

// The line, a line end and a flush, all under the output lock, so that lines of threads never mix.
void write_output_line(std::string_view line);

}  // namespace engine
