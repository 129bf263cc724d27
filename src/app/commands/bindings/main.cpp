// tavum_bindings <out-dir>: writes the interface's generated bindings (commands.ts, interface.json)
// into <out-dir>, normally ui/src/generated.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "src/app/commands/bindings.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tavum_bindings <out-dir>\n";
    return 2;
  }
  const std::filesystem::path out_dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) {
    std::cerr << "tavum_bindings: cannot create " << out_dir << ": " << error.message() << "\n";
    return 1;
  }
  for (const tavum::app::commands::GeneratedFile& file : tavum::app::commands::generate_bindings()) {
    // Written beside the old copy and renamed over it, so a failed run leaves the old one whole.
    const std::filesystem::path path = out_dir / file.name;
    std::filesystem::path partial = path;
    partial += ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << file.text;
    out.close();
    if (!out) {
      std::filesystem::remove(partial, error);
      std::cerr << "tavum_bindings: cannot write " << path << "\n";
      return 1;
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
      std::cerr << "tavum_bindings: cannot replace " << path << ": " << error.message() << "\n";
      return 1;
    }
  }
  return 0;
}
