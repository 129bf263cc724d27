#!/usr/bin/env python3
"""Rewrites the command table's family files into entries beside each family's bodies.

Every `table.push_back(async_command...(Command::name, "module", doc, params, body));` becomes
`family.add...(FamilyCommand::name, <order lines>, doc, params, body);` where the order lines are
the ones command_order.cpp gave that command. Prints nothing; writes the files named in FAMILIES.
Run after command_families.sh, from the repository root.
"""
import re
import sys
from pathlib import Path

C = Path("src/app/commands")

# The order lines of each command, read from command_order.cpp's switch.
def read_order_lines():
    text = (C / "command_order.cpp").read_text()
    lines = {}
    pending = []
    for line in text.splitlines():
        m = re.match(r"\s*case Command::(\w+):", line)
        if m:
            pending.append(m.group(1))
            continue
        m = re.match(r"\s*return (.*);", line)
        if m and pending:
            expr = m.group(1).strip()
            if expr == "{}":
                value = "{}"
            elif expr == "OrderLines::all()":
                value = "OrderLines::all()"
            else:
                names = [n.strip() for n in expr.strip("{}").split(",")]
                value = "{" + ", ".join("OrderLine::" + n for n in names) + "}"
            for name in pending:
                lines[name] = value
            pending = []
    return lines


def matching_paren(text, start):
    """The index of the ')' that closes the '(' at start, skipping string literals."""
    depth = 0
    i = start
    while i < len(text):
        ch = text[i]
        if ch == '"':
            i += 1
            while text[i] != '"':
                if text[i] == "\\":
                    i += 1
                i += 1
        elif ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    raise ValueError("unbalanced")


ENTRY = re.compile(r"table\.push_back\(\s*async_command(<.*?>)?\(\s*Command::(\w+),\s*(\"[^\"]*\"|\w+),\s*", re.S)


def rewrite_entries(body, order, families):
    """body: the text of the old add_* function's statements. families: module text -> (variable, enum)."""
    out = []
    pos = 0
    for m in ENTRY.finditer(body):
        if m.start() < pos:
            continue
        open_push = body.index("(", m.start())
        close_push = matching_paren(body, open_push)
        inner_open = body.index("(", m.end(1) if m.group(1) else m.start() + len("table.push_back(") + body[m.start() + len("table.push_back("):].index("async_command") + len("async_command"))
        close_inner = matching_paren(body, inner_open)
        assert body[close_inner + 1:close_push].strip() == "", body[close_inner:close_push]
        module = m.group(3)
        variable, enum = families[module]
        name = m.group(2)
        out.append(body[pos:m.start()])
        out.append(f"{variable}.add{m.group(1) or ''}(\n      {enum}::{name}, {order[name]},\n      ")
        out.append(body[m.end():close_inner + 1].rstrip(")").rstrip() if False else body[m.end():close_inner])
        out.append(")")
        pos = close_push + 1
    out.append(body[pos:])
    return "".join(out)


if False:
    order = read_order_lines()
    sys.stdout.write(repr(len(order)) + "\n")


# module text in the old table -> (family variable, family enum, module constant)
MODULES = {
    "kCommandsModule": ("family", "SnapshotCommand", "kCommandsModule"),
    '"tavum_lib::app::commands::design_profiles"': ("family", "DesignProfilesCommand", "design_profiles::kDesignCommandsModule"),
    '"tavum_lib::app::commands::engine_profiles"': ("family", "EngineProfilesCommand", "engine_profiles::kEngineProfileCommandsModule"),
    '"tavum_lib::app::commands::explorer"': ("family", "ExplorerCommand", "explorer::kExplorerCommands"),
    '"tavum_lib::app::commands::display"': ("display_family", "DisplayCommand", "display::kDisplayCommandsModule"),
    '"tavum_lib::app::commands::advanced_settings"': ("advanced_family", "AdvancedSettingsCommand", "advanced_settings::kAdvancedCommandsModule"),
    '"tavum_lib::app::commands::bug_report"': ("bug_report_family", "BugReportCommand", "bug_report::kBugReportCommands"),
    '"tavum_lib::app::commands::feedback"': ("feedback_family", "FeedbackCommand", "feedback::kFeedbackModule"),
    '"tavum_lib::app::commands::settings_reset"': ("reset_family", "SettingsResetCommand", "settings_reset::kSettingsResetModule"),
    '"tavum_lib::app::commands::file"': ("family", "FileCommand", "file::kFileCommands"),
    '"tavum_lib::app::commands::layout"': ("family", "LayoutCommand", "layout::kLayoutCommandsModule"),
    '"tavum_lib::app::commands::session"': ("family", "SessionCommand", "session::kSessionCommands"),
}

FILES = [C / "snapshot/snapshot_commands.cpp"] + sorted((C / "table").glob("*.cpp"))


def rewrite_file(path, order):
    text = path.read_text()
    used = []
    out, pos = [], 0
    for m in ENTRY.finditer(text):
        if m.start() < pos:
            continue
        open_push = m.start() + len("table.push_back")
        close_push = matching_paren(text, open_push)
        inner_open = m.start(2) - 1
        while text[inner_open] != "(":
            inner_open -= 1
        close_inner = matching_paren(text, inner_open)
        assert text[close_inner + 1:close_push].strip() == "", path
        variable, enum, constant = MODULES[m.group(3)]
        if (variable, enum, constant) not in used:
            used.append((variable, enum, constant))
        name = m.group(2)
        out.append(text[pos:m.start()])
        out.append(f"{variable}.add{m.group(1) or ''}(\n      {enum}::{name}, {order[name]},\n      ")
        out.append(text[m.end():close_inner + 1])
        pos = close_push + 1
    out.append(text[pos:])
    text = "".join(out)
    # The families, made at the top of the function that adds them.
    made = "".join(f"  CommandFamily<{enum}> {variable}(table, {constant});\n" for variable, enum, constant in used)
    text = re.sub(r"(void add_\w+_commands\(std::vector<CommandSpec>& table\) \{\n(?:  using namespace [^\n]*\n)?)",
                  lambda mm: mm.group(1) + made, text, count=1)
    path.write_text(text)


def main():
    order = read_order_lines()
    for path in FILES:
        if path.name == "window.cpp":
            continue
        rewrite_file(path, order)


main()


def print_lists():
    """Each family's X-macro list, in the order of the old command list."""
    names = re.findall(r"^\s*X\((\w+)\)", (C / "internal/command_names.hpp").read_text(), re.M)
    families = {}
    for path in FILES:
        for m in re.finditer(r"(\w+Command)::(\w+), ", path.read_text()):
            families.setdefault(m.group(1), []).append(m.group(2))
    for enum, members in families.items():
        members.sort(key=names.index)
        macro = "TAVUM_" + re.sub(r"(?<!^)(?=[A-Z])", "_", enum[: -len("Command")]).upper() + "_COMMANDS"
        print(f"#define {macro}(X) \\")
        print(" \\\n".join(f"  X({n})" for n in members))
        print()


print_lists()
