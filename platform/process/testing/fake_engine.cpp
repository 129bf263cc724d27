// A scripted stand-in for a USI engine. It is started like any engine (no arguments, in its own
// folder) and plays the file "script.txt" of that folder, one command per line:
//   send <text>           writes the text and a line feed to standard output
//   raw <hex bytes>       writes the bytes as they are ("FF FE 75 00 0A 00")
//   stderr <text>         writes the text and a line feed to standard error
//   expect <text>         reads one line, which must be the text (else exit 3; end of input: exit 4)
//   await <text>          reads lines until one is the text (end of input: exit 4)
//   sleep <ms>            waits
//   repeat <n> <text>     writes the line n times
//   chatter <ms> <text>   writes the line every <ms> milliseconds, for ever
//   flood <n>             writes n bytes "x" with no line feed
//   pidfile <name>        writes its process id into the file
//   describe              writes "argc=<n> argv0=<argv[0]> cwd=<working folder>"
//   fds                   writes "fds=" and its open descriptors, "fds=0,1,2"
//   fork-sleeper <name>   starts a child of its own that sleeps for ever, its process id in the file
//   close-stdout          closes standard output
//   hang                  waits for ever, reading nothing
//   exit <code>           ends with that code
// After the last command it reads on until "quit" (exit 0) or the end of its input (exit 0).
// Every line read is appended to "received.txt", so a test can see what the client sent.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) std::exit(5);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void write_line(int fd, std::string_view text) {
  std::string line(text);
  line += '\n';
  write_all(fd, line);
}

class Input {
 public:
  // The next line without its line feed; nothing at the end of the input.
  std::optional<std::string> read_line() {
    for (;;) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        std::ofstream("received.txt", std::ios::app) << line << '\n';
        return line;
      }
      char chunk[4096];
      const ssize_t got = ::read(0, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  std::string buffer_;
};

std::string hex_bytes(std::string_view text) {
  std::string bytes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    bytes += static_cast<char>(std::stoi(std::string(text.substr(pos, 2)), nullptr, 16));
    pos += 2;
  }
  return bytes;
}

void sleep_ms(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string open_descriptors() {
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return "fds=?";
  std::vector<int> fds;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != ::dirfd(folder)) fds.push_back(fd);
  }
  ::closedir(folder);
  std::sort(fds.begin(), fds.end());
  std::string text = "fds=";
  // Appended in two steps: a separator put before the number's string made g++ 12 at -O3 warn of an
  // overlapping copy that cannot happen (-Wrestrict), and a release build on warnings-as-errors failed.
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(fds[i]);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Read whole and closed at once, so that the engine holds no descriptor beyond its three streams.
  std::vector<std::string> script;
  {
    std::ifstream file("script.txt");
    if (!file) {
      write_line(2, "fake engine: no script.txt in the working folder");
      return 2;
    }
    for (std::string line; std::getline(file, line);) script.push_back(line);
  }
  Input input;
  for (const std::string& command_line : script) {
    if (command_line.empty() || command_line.front() == '#') continue;
    const auto space = command_line.find(' ');
    const std::string command = command_line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : command_line.substr(space + 1);
    if (command == "send") {
      write_line(1, argument);
    } else if (command == "raw") {
      write_all(1, hex_bytes(argument));
    } else if (command == "stderr") {
      write_line(2, argument);
    } else if (command == "expect") {
      const auto line = input.read_line();
      if (!line) return 4;
      if (*line != argument) {
        write_line(2, "fake engine: expected '" + argument + "', got '" + *line + "'");
        return 3;
      }
    } else if (command == "await") {
      for (;;) {
        const auto line = input.read_line();
        if (!line) return 4;
        if (*line == argument) break;
      }
    } else if (command == "sleep") {
      sleep_ms(std::stol(argument));
    } else if (command == "repeat" || command == "chatter") {
      const auto blank = argument.find(' ');
      const long number = std::stol(argument.substr(0, blank));
      const std::string text = blank == std::string::npos ? "" : argument.substr(blank + 1);
      if (command == "repeat") {
        for (long i = 0; i < number; ++i) write_line(1, text);
      } else {
        for (;;) {
          write_line(1, text);
          sleep_ms(number);
        }
      }
    } else if (command == "flood") {
      write_all(1, std::string(std::stoul(argument), 'x'));
    } else if (command == "pidfile") {
      std::ofstream(argument) << ::getpid() << '\n';
    } else if (command == "describe") {
      write_line(1, "argc=" + std::to_string(argc) + " argv0=" + argv[0] + " cwd=" +
                        std::filesystem::current_path().string());
    } else if (command == "fds") {
      write_line(1, open_descriptors());
    } else if (command == "fork-sleeper") {
      const pid_t sleeper = ::fork();
      if (sleeper == 0) {
        for (;;) ::pause();
      }
      std::ofstream(argument) << sleeper << '\n';
    } else if (command == "close-stdout") {
      ::close(1);
    } else if (command == "hang") {
      for (;;) sleep_ms(1000);
    } else if (command == "exit") {
      return std::stoi(argument);
    } else {
      write_line(2, "fake engine: unknown script command: " + command_line);
      return 2;
    }
  }
  while (const auto line = input.read_line()) {
    if (*line == "quit") return 0;
  }
  return 0;
}
