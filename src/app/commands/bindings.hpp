// The interface's bindings, generated from the command list and the type catalogue: the TypeScript
// module the web interface calls the backend through ("commands.ts": every type, the `commands`
// client with one method per command, the `events` binding) and a JSON description of every
// command, type and event ("interface.json"). The committed copies in ui/src/generated/ must equal
// what this produces; regenerate them with the `tavum_bindings` program.
//
//   for (const GeneratedFile& file : generate_bindings()) write(out_dir / file.name, file.text);
#pragma once

#include <string>
#include <vector>

namespace tavum::app::commands {

struct GeneratedFile {
  std::string name;
  std::string text;
};

std::vector<GeneratedFile> generate_bindings();

}  // namespace tavum::app::commands
