// A parent for the test of what happens to a child when its parent is killed: spawns the program
// named by the first argument in the folder named by the second, writes the child's process id and a
// line feed to standard output, then waits to be killed.
#include <unistd.h>

#include <string>

#include "tavum_process/process.hpp"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  auto spawned = tavum::process::spawn(argv[1], argv[2]);
  if (!spawned) return 3;
  const std::string line = std::to_string(spawned->child.pid()) + "\n";
  if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 4;
  for (;;) ::pause();
}
