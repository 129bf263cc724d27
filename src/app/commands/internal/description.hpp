// The command list as the interface's bindings see it: for each command, in list order,
// its name, documentation, whether it runs as a task, the arguments the interface sends (with the
// camelCase key of each), the result type and the error type. Building the list registers every
// named type those mention in the catalogue.
//
//   tavum::json::TypeCatalogue catalogue;
//   std::vector<CommandDescription> list = command_descriptions(catalogue);
//   list[93].name;                 // "navigate"
//   list[93].arguments[0].key;     // "nodeId"
//   to_notation(list[93].error);   // "`AppError`"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/catalogue.hpp"

namespace tavum::app::commands {

struct ArgumentDescription {
  std::string name;  // snake_case, as declared
  std::string key;   // camelCase, as sent
  tavum::json::TypeExpr type;
  friend bool operator==(const ArgumentDescription&, const ArgumentDescription&) = default;
};

struct CommandDescription {
  std::string name;
  // Lines joined by line feeds, each stored line beginning with one blank.
  std::string documentation;
  bool asynchronous = true;
  std::vector<ArgumentDescription> arguments;
  tavum::json::TypeExpr result;
  tavum::json::TypeExpr error;
  // The log target of the command's body.
  std::string module;
  friend bool operator==(const CommandDescription&, const CommandDescription&) = default;
};

std::vector<CommandDescription> command_descriptions(tavum::json::TypeCatalogue& catalogue);

// "node_id" → "nodeId": each underscore dropped and the letter after it upper-cased.
std::string camel_case(std::string_view snake);

}  // namespace tavum::app::commands
