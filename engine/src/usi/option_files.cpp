// The option files "engine_options.txt" and "eval_options.txt": values fixed by whoever installs the
// engine, which no later "setoption" can change.
#include <iostream>
#include <string>
#include <vector>

#include "usi/options.hpp"
#include "usi/output_lines.hpp"
#include "util/process.hpp"
#include "util/text_reader.hpp"

namespace engine {
namespace {

// Words separated by blanks only; a tab belongs to a word.
std::vector<std::string> blank_separated_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : line) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

void OptionsMap::read_option_file(std::string_view path) {
  TextReader reader;
  if (reader.open(path) != ResultCode::Success) return;
  write_line("info string read engine options, path = " + std::string(path));

  std::string line;
  while (reader.read_line(line) == ResultCode::Success) {
    for (char& c : line)
      if (c == '=') c = ' ';
    const std::vector<std::string> words = blank_separated_words(line);
    if (words.empty()) continue;

    if (words[0] == "option") {
      // The shape of the lines "usi" prints: keyword and value pairs.
      std::string name, value;
      for (size_t i = 1; i < words.size(); ++i) {
        const std::string& keyword = words[i];
        const std::string next = i + 1 < words.size() ? words[i + 1] : std::string();
        if (keyword == "name") {
          name = next;
        } else if (keyword == "default") {
          value = next;
        } else if (keyword != "type" && keyword != "min" && keyword != "max" && keyword != "var") {
          write_line("Error : invalid command: " + keyword);
          continue;
        }
        ++i;
      }
      if (count(name) == 1)
        override_option(name, value);
      else
        write_line("Error : option name not found : " + name);
      continue;
    }

    if (count(words[0]) == 1)
      override_option(words[0], words.size() > 1 ? words[1] : std::string());
    else
      write_line("Error : option name not found : " + words[0]);
  }
}

}  // namespace engine
