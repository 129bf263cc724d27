#include "src/app/commands/bindings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "src/app/commands/internal/description.hpp"
#include "src/app/core/event.hpp"
#include "src/app/state/snapshot.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::commands {

namespace {

namespace json = tavum::json;
using Kind = json::TypeExpr::Kind;

// ---------------------------------------------------------------------------------------------------
// TypeScript.

std::string ts_type(const json::TypeExpr& expr);

std::string ts_item(const json::TypeExpr& expr) {
  std::string text = ts_type(expr);
  // A union inside a list needs its parentheses.
  return expr.kind == Kind::Optional ? "(" + text + ")" : text;
}

std::string ts_type(const json::TypeExpr& expr) {
  switch (expr.kind) {
    case Kind::String:
      return "string";
    case Kind::Boolean:
      return "boolean";
    case Kind::Integer:
    case Kind::Number:
      return "number";
    case Kind::Null:
      return "null";
    case Kind::List:
    case Kind::Set:
      return ts_item(expr.items.at(0)) + "[]";
    case Kind::Optional:
      return ts_type(expr.items.at(0)) + " | null";
    case Kind::Map:
      return "{ [key: string]: " + ts_type(expr.items.at(1)) + " }";
    case Kind::Tuple: {
      std::string text = "[";
      for (std::size_t i = 0; i < expr.items.size(); ++i) text += (i ? ", " : "") + ts_type(expr.items[i]);
      return text + "]";
    }
    case Kind::Named:
      return expr.named.name;
  }
  return "unknown";
}

// A documentation comment; each stored line begins with one blank.
void append_doc(std::string& out, std::string_view documentation, std::string_view indent) {
  if (documentation.empty()) return;
  std::string text(documentation);
  for (std::size_t at = text.find("*/"); at != std::string::npos; at = text.find("*/", at)) text.replace(at, 2, "*\\/");
  out += indent;
  out += "/**\n";
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (line.starts_with(' ')) line.remove_prefix(1);
    out += indent;
    out += line.empty() ? " *" : " * ";
    out += line;
    out += '\n';
    start = end + 1;
  }
  out += indent;
  out += " */\n";
}

std::string ts_fields(const std::vector<json::FieldEntry>& fields, std::string_view indent) {
  // No member is ever written: the empty object, and nothing else.
  const bool none = std::ranges::all_of(fields, [](const json::FieldEntry& field) { return field.skipped; });
  if (none) return "Record<string, never>";
  std::string out = "{\n";
  for (const json::FieldEntry& field : fields) {
    if (field.skipped) continue;
    append_doc(out, field.documentation, std::string(indent) + "  ");
    out += fmt::format("{}  {}{}: {};\n", indent, field.name, field.optional ? "?" : "", ts_type(field.type));
  }
  return out + std::string(indent) + "}";
}

std::string ts_variant(const json::VariantEntry& variant) {
  switch (variant.kind) {
    case json::VariantEntry::Kind::Unit:
      return fmt::format("\"{}\"", variant.name);
    case json::VariantEntry::Kind::Newtype:
      return fmt::format("{{ {}: {} }}", variant.name, ts_type(variant.payload.at(0)));
    case json::VariantEntry::Kind::Tuple: {
      json::TypeExpr tuple;
      tuple.kind = Kind::Tuple;
      tuple.items = variant.payload;
      return fmt::format("{{ {}: {} }}", variant.name, ts_type(tuple));
    }
    case json::VariantEntry::Kind::Struct:
      return fmt::format("{{ {}: {} }}", variant.name, ts_fields(variant.fields, "  "));
  }
  return "never";
}

struct ShapeText {
  std::string& out;
  const json::TypeEntry& entry;

  void operator()(const json::RecordShape& shape) const {
    out += fmt::format("export type {} = {};\n", entry.name, ts_fields(shape.fields, ""));
  }
  void operator()(const json::TupleShape& shape) const {
    json::TypeExpr tuple;
    tuple.kind = Kind::Tuple;
    tuple.items = shape.elements;
    out += fmt::format("export type {} = {};\n", entry.name, ts_type(tuple));
  }
  void operator()(const json::NewtypeShape& shape) const {
    out += fmt::format("export type {} = {};\n", entry.name, ts_type(shape.inner));
  }
  void operator()(const json::AliasShape& shape) const {
    out += fmt::format("export type {} = {};\n", entry.name, ts_type(shape.target));
  }
  void operator()(const json::EnumShape& shape) const {
    out += fmt::format("export type {} =\n", entry.name);
    for (std::size_t i = 0; i < shape.variants.size(); ++i) {
      append_doc(out, shape.variants[i].documentation, "  ");
      out += "  | " + ts_variant(shape.variants[i]);
      out += i + 1 == shape.variants.size() ? ";\n" : "\n";
    }
    if (shape.variants.empty()) out += "  never;\n";
  }
};

std::string method_name(std::string_view command) { return camel_case(command); }

std::string typescript(const std::vector<CommandDescription>& list, const json::TypeCatalogue& catalogue) {
  std::string out =
      "// Generated by tavum_bindings from the backend's command list and type catalogue. Do not edit:\n"
      "// regenerate instead (see the README).\n"
      "/* eslint-disable */\n\n"
      "import { invoke, listen as listenTo } from \"../bridge\";\n\n";
  out +=
      "/** The answer of every command: its result, or the value with which it was refused. */\n"
      "export type CommandResult<T, E> = { status: \"ok\"; data: T } | { status: \"error\"; error: E };\n\n"
      "// A refusal (a text or an object, from the backend or the command layer) is the error result; an\n"
      "// exception of the invocation itself (the bridge rejects its own failures with an Error) goes on\n"
      "// to the caller unchanged.\n"
      "async function call<T, E>(command: string, args: Record<string, unknown>): Promise<CommandResult<T, E>> {\n"
      "  try {\n"
      "    return { status: \"ok\", data: (await invoke<T>(command, args)) ?? (null as T) };\n"
      "  } catch (error) {\n"
      "    if (error instanceof Error) throw error;\n"
      "    return { status: \"error\", error: error as E };\n"
      "  }\n"
      "}\n\n";
  std::set<std::string> names;
  for (const json::TypeEntry* entry : catalogue.entries()) {
    if (!names.insert(entry->name).second) async::panic("two interface types are both named " + entry->name);
    append_doc(out, entry->documentation, "");
    std::visit(ShapeText{out, *entry}, entry->shape);
    out += '\n';
  }
  out += "export const commands = {\n";
  for (const CommandDescription& command : list) {
    append_doc(out, command.documentation, "  ");
    std::string parameters;
    std::string members;
    for (const ArgumentDescription& argument : command.arguments) {
      parameters += fmt::format("{}{}: {}", parameters.empty() ? "" : ", ", argument.key, ts_type(argument.type));
      members += fmt::format("{}{}", members.empty() ? "" : ", ", argument.key);
    }
    // The framework refuses a call with a text (an unknown name, an unreadable argument).
    const std::string error = command.error.kind == Kind::String ? "string" : ts_type(command.error) + " | string";
    out += fmt::format("  async {}({}): Promise<CommandResult<{}, {}>> {{\n", method_name(command.name), parameters,
                       ts_type(command.result), error);
    out += fmt::format("    return call(\"{}\", {{{}}});\n", command.name,
                       members.empty() ? "" : " " + members + " ");
    out += "  },\n";
  }
  out += "};\n\n";
  out +=
      "/** The framework's event object; `payload` is what the backend emitted. */\n"
      "export type BackendEvent<T> = { event: string; payload: T };\n\n"
      "function eventBinding<T>(name: string) {\n"
      "  return {\n"
      "    /** Subscribes `handler`; resolves to the function that removes it. */\n"
      "    listen(handler: (event: BackendEvent<T>) => void): Promise<() => void> {\n"
      "      return Promise.resolve(listenTo<T>(name, (payload) => handler({ event: name, payload })));\n"
      "    },\n"
      "    /** As `listen`, but only for the first event. */\n"
      "    once(handler: (event: BackendEvent<T>) => void): Promise<() => void> {\n"
      "      const remove = listenTo<T>(name, (payload) => {\n"
      "        remove();\n"
      "        handler({ event: name, payload });\n"
      "      });\n"
      "      return Promise.resolve(remove);\n"
      "    },\n"
      "  };\n"
      "}\n\n"
      "export const events = {\n"
      "  stateUpdatedEvent: eventBinding<StateUpdatedEvent>(\"" +
      std::string(kStateUpdatedEventName) +
      "\"),\n"
      "};\n";
  return out;
}

// ---------------------------------------------------------------------------------------------------
// JSON description.

json::JsonValue object(std::initializer_list<std::pair<std::string, json::JsonValue>> members) {
  json::JsonObject o;
  for (const auto& [key, value] : members) o.insert_or_assign(key, value);
  return json::JsonValue(std::move(o));
}
json::JsonValue text(std::string_view value) { return json::JsonValue(std::string(value)); }

json::JsonValue expr_json(const json::TypeExpr& expr) {
  static constexpr std::string_view kKinds[] = {"string", "boolean", "integer", "number", "null", "list",
                                                 "set",    "optional", "map",   "tuple",  "named"};
  json::JsonValue out = object({{"kind", text(kKinds[static_cast<std::size_t>(expr.kind)])}});
  if (!expr.width.empty()) out.set("width", text(expr.width));
  if (expr.fixed_length) out.set("length", json::JsonValue(static_cast<std::uint64_t>(*expr.fixed_length)));
  if (!expr.items.empty()) {
    json::JsonArray items;
    for (const json::TypeExpr& item : expr.items) items.push_back(expr_json(item));
    out.set("items", json::JsonValue(std::move(items)));
  }
  if (expr.kind == Kind::Named) out.set("name", text(expr.named.name));
  out.set("notation", text(json::to_notation(expr)));
  return out;
}

json::JsonValue fields_json(const std::vector<json::FieldEntry>& fields) {
  json::JsonArray out;
  for (const json::FieldEntry& field : fields) {
    json::JsonValue f = object({{"name", text(field.name)},
                                {"optional", json::JsonValue(field.optional)},
                                {"skipped", json::JsonValue(field.skipped)},
                                {"documentation", text(field.documentation)}});
    if (!field.skipped) f.set("type", expr_json(field.type));
    out.push_back(std::move(f));
  }
  return json::JsonValue(std::move(out));
}

json::JsonValue exprs_json(const std::vector<json::TypeExpr>& exprs) {
  json::JsonArray out;
  for (const json::TypeExpr& e : exprs) out.push_back(expr_json(e));
  return json::JsonValue(std::move(out));
}

struct ShapeJson {
  json::JsonValue operator()(const json::RecordShape& s) const {
    return object({{"kind", text("record")}, {"fields", fields_json(s.fields)}});
  }
  json::JsonValue operator()(const json::TupleShape& s) const {
    return object({{"kind", text("tuple")}, {"elements", exprs_json(s.elements)}});
  }
  json::JsonValue operator()(const json::NewtypeShape& s) const {
    return object({{"kind", text("newtype")}, {"inner", expr_json(s.inner)}});
  }
  json::JsonValue operator()(const json::AliasShape& s) const {
    return object({{"kind", text("alias")}, {"target", expr_json(s.target)}});
  }
  json::JsonValue operator()(const json::EnumShape& s) const {
    static constexpr std::string_view kVariantKinds[] = {"unit", "newtype", "tuple", "struct"};
    json::JsonArray variants;
    for (const json::VariantEntry& v : s.variants) {
      json::JsonValue variant = object({{"name", text(v.name)},
                                        {"kind", text(kVariantKinds[static_cast<std::size_t>(v.kind)])},
                                        {"documentation", text(v.documentation)}});
      if (!v.payload.empty()) variant.set("payload", exprs_json(v.payload));
      if (!v.fields.empty()) variant.set("fields", fields_json(v.fields));
      variants.push_back(std::move(variant));
    }
    return object({{"kind", text("enum")}, {"variants", json::JsonValue(std::move(variants))}});
  }
};

std::string description_json(const std::vector<CommandDescription>& list, const json::TypeCatalogue& catalogue) {
  json::JsonArray commands;
  for (const CommandDescription& c : list) {
    json::JsonArray arguments;
    for (const ArgumentDescription& a : c.arguments) {
      arguments.push_back(object({{"name", text(a.name)}, {"key", text(a.key)}, {"type", expr_json(a.type)}}));
    }
    commands.push_back(object({{"name", text(c.name)},
                               {"method", text(method_name(c.name))},
                               {"documentation", text(c.documentation)},
                               {"asynchronous", json::JsonValue(c.asynchronous)},
                               {"arguments", json::JsonValue(std::move(arguments))},
                               {"result", expr_json(c.result)},
                               {"error", expr_json(c.error)},
                               {"module", text(c.module)},
                               {"deprecated", json::JsonValue(false)}}));
  }
  json::JsonArray types;
  for (const json::TypeEntry* entry : catalogue.entries()) {
    types.push_back(object({{"name", text(entry->name)},
                            {"module", text(entry->identity.module)},
                            {"documentation", text(entry->documentation)},
                            {"shape", std::visit(ShapeJson{}, entry->shape)}}));
  }
  json::JsonArray events;
  events.push_back(object({{"name", text(kStateUpdatedEventName)}, {"payload", text("StateUpdatedEvent")}}));
  return json::write_pretty(object({{"commands", json::JsonValue(std::move(commands))},
                                    {"types", json::JsonValue(std::move(types))},
                                    {"events", json::JsonValue(std::move(events))}})) +
         "\n";
}

}  // namespace

std::vector<GeneratedFile> generate_bindings() {
  json::TypeCatalogue catalogue;
  const std::vector<CommandDescription> list = command_descriptions(catalogue);
  // Registered by themselves: the snapshot as a whole, and the event's payload.
  catalogue.type_reference<state::AppSnapshot>();
  catalogue.type_reference<StateUpdatedEvent>();
  return {{"commands.ts", typescript(list, catalogue)}, {"interface.json", description_json(list, catalogue)}};
}

}  // namespace tavum::app::commands
