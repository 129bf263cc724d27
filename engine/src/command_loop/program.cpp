/*
 * Starts the program and runs the engine's life. The entry stores the program path, prints the
 * optional startup text and calls the entry chosen from the registry. run_engine builds an engine
 * and a front end pointing at it, registers the options and callbacks, then stays in the command
 * loop until it ends.
 */
#include "command_loop/program.hpp"

#include <memory>

#include "engine/mikazenta_engine.hpp"
#include "engine/registry.hpp"
#include "command_loop/front_end.hpp"
#include "usi/output_lines.hpp"
#include "util/path.hpp"
#include "util/process.hpp"
#include "util/text_reader.hpp"

namespace engine {
namespace {

void print_startup_text() {
  TextReader reader;
  if (reader.open("startup_info.txt") != ResultCode::Success) return;
  std::string line;
  while (reader.read_line(line) == ResultCode::Success)
    write_line(line);
}

}  // namespace

int program_entry(int argc, char* argv[], char* /*envp*/[]) {
  set_program_path(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  print_startup_text();
  // The board tables and hash keys are constants: nothing to build before the first position.
  const EngineEntry* entry = choose_engine(engine_registry());
  if (entry == nullptr) fatal_line("Error: no engine entry point.");
  entry->callable();
  return 0;
}

void run_engine() {
  auto mikazenta = std::make_unique<MikazentaEngine>();
  auto front_end = std::make_unique<UsiFrontEnd>(mikazenta.get());
  mikazenta->add_options();
  add_evaluation_options(*mikazenta);
  mikazenta->get_options().set_info_listener(&UsiFrontEnd::on_option_info);
  front_end->install_callbacks();
  front_end->loop();

  // The front end was built with a raw pointer to the engine, so it must go while the engine still
  // exists.
  front_end.reset();
  mikazenta.reset();
}

}  // namespace engine
