#!/usr/bin/env python3
"""Each test file's helpers in a namespace of its own, named after the file.

A unity batch compiles several test files as one, and their anonymous namespaces become one: two
files' helpers of one name would meet there and the batch would fail, whatever the two files say.
So inside each anonymous namespace of a test file stands a namespace named after the file
(`kif_reader_test` in kif_reader_test.cpp), and the batches dictate no names.

    tools/test_namespaces.py [--root DIR] [--fix]

Without --fix it lists the test files whose anonymous namespaces lack it and fails if there are
any (as the ctest tools.test_namespaces does); with --fix it adds it to them. Test files are the
repository's *_test.cpp, but for the engine's network and training tools, which keep their own
(engine/network, engine/tools/selfplay, engine/tools/trainer). Standard library only.
"""

import argparse
import os
import re
import subprocess
import sys

LEFT_OUT = re.compile(r"^engine/(network|tools/selfplay|tools/trainer)/")
OPEN = re.compile(r"^namespace \{$", re.M)
CLOSE = re.compile(r"^\}  // namespace$", re.M)


def own_namespace(path):
    return re.sub(r"\W", "_", os.path.splitext(os.path.basename(path))[0])


def problem(text, name):
    """What keeps the file from having its own namespace, or None when it has it."""
    opens = [m.end() for m in OPEN.finditer(text)]
    if not opens:
        return None
    if len(opens) != len(CLOSE.findall(text)):
        return "its anonymous namespaces do not close with `}  // namespace`"
    if any(not text[at:].startswith(f"\nnamespace {name} {{") for at in opens):
        return f"an anonymous namespace does not open `namespace {name}`"
    return None


def with_namespace(text, name):
    text = OPEN.sub(f"namespace {{\nnamespace {name} {{", text)
    return CLOSE.sub(f"}}  // namespace {name}\n}}  // namespace", text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--fix", action="store_true")
    args = parser.parse_args()
    listed = subprocess.run(["git", "ls-files", "*_test.cpp"], cwd=args.root, capture_output=True, text=True,
                            check=True).stdout.split()
    failures = []
    for path in (p for p in listed if not LEFT_OUT.match(p)):
        full = os.path.join(args.root, path)
        with open(full, encoding="utf-8") as file:
            text = file.read()
        name = own_namespace(path)
        why = problem(text, name)
        if why and args.fix and "namespace " + name + " {" not in text and len(OPEN.findall(text)) == len(
                CLOSE.findall(text)):
            with open(full, "w", encoding="utf-8") as file:
                file.write(with_namespace(text, name))
            why = None
        if why:
            failures.append(f"{path}: {why}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
