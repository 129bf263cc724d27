/*
 * Keeps the program path, derives the program's folder from it and joins folders with names.
 * program_directory reads the stored path anew on each call, so set_program_path has to come
 * first.
 */
#include "util/path.hpp"

#include <unistd.h>

#include <vector>

namespace engine {
namespace {

// Written once at start-up, before any reader; read-only afterwards.
std::string& stored_program_path() {
  // Being local to the function, the string is built on first use, whatever the order in which
  // other static objects are initialised.
  static std::string path;
  return path;
}

std::string working_directory() {
  std::vector<char> buffer(40000);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  return buffer.data();
}

}  // namespace

void set_program_path(std::string path) {
  stored_program_path() = std::move(path);
}

const std::string& program_path() {
  return stored_program_path();
}

std::string program_directory() {
  const std::string& path = program_path();
  const size_t separator = path.find_last_of("/\\");
  std::string folder = separator == std::string::npos ? std::string("./") : path.substr(0, separator + 1);
  // substr(1) drops only the dot and keeps the separator: with the working directory "/home",
  // "./engines/" becomes "/home/engines/". A folder starting with "../" does not match and stays
  // relative.
  if (folder.size() >= 2 && folder[0] == '.' && (folder[1] == '/' || folder[1] == '\\'))
    folder = working_directory() + folder.substr(1);
  return folder;
}

std::string Path::Combine(std::string_view folder, std::string_view name) {
  const bool absolute = (!name.empty() && (name[0] == '/' || name[0] == '\\' || name[0] == '~')) ||
                        (name.size() >= 2 && name[1] == ':');
  if (absolute) return std::string(name);
  std::string result(folder);
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') result += '/';
  result += name;
  return result;
}

}  // namespace engine
