// The TavumEngine program. The engine's registration sits here, in the program itself: a registration
// inside the static library would be left out of the link, since nothing refers to it.
#include "command_loop/program.hpp"
#include "engine/registry.hpp"

namespace {

const engine::EngineRegistration mikazenta_engine{engine::run_engine, "MikazentaEngine", 0};

}  // namespace

int main(int argc, char* argv[], char* envp[]) {
  return engine::program_entry(argc, argv, envp);
}
