#!/usr/bin/env python3
"""Folds each `<stem>_json.cpp` that holds only seals (a type header's sealed JSON converters) into
`<stem>.cpp` where the header has that source file, and points the header's "compiled once" line at the file that now holds
them. Run from the repository root; stages the changes with git."""
import re
import subprocess
from pathlib import Path

files = subprocess.run(["git", "ls-files", "src/*_json.cpp"], capture_output=True, text=True, check=True).stdout.split()
for name in files:
    seal = Path(name)
    stem = seal.with_name(seal.name[: -len("_json.cpp")])
    target = stem.with_suffix(".cpp")
    header = stem.with_suffix(".hpp")
    if not target.exists():
        continue
    lines = seal.read_text().splitlines(keepends=True)
    # Only the files that hold nothing but their comment, includes and seals: a seal file with code
    # of its own (a compact writer, a hand-written converter) stays the file of that code.
    if any(l.strip() and not l.startswith(("//", "#include", "TAVUM_JSON_SEAL(")) for l in lines):
        continue
    # The seal file's own comment and includes stay behind; the rest follows the source's code.
    body_start = 0
    while body_start < len(lines) and (lines[body_start].startswith("//") or lines[body_start].startswith("#include")):
        body_start += 1
    includes = [l for l in lines[:body_start] if l.startswith("#include")]
    body = "".join(lines[body_start:]).strip("\n")
    text = target.read_text()
    for include in includes:
        if include not in text:
            # After the last include of the source.
            # Among the project's includes after the file's own header, or as a group of its own.
            every = list(re.finditer(r"^#include [^\n]*\n", text, re.M))
            quoted = [m for m in every[1:] if m.group(0).startswith('#include "')]
            if quoted:
                text = text[: quoted[-1].end()] + include + text[quoted[-1].end():]
            else:
                text = text[: every[-1].end()] + "\n" + include + text[every[-1].end():]
    text = text.rstrip("\n") + "\n\n// The sealed converters of " + header.name + "'s types (tavum_json/sealed.hpp).\n" + body + "\n"
    target.write_text(text)
    subprocess.run(["git", "rm", "-q", str(seal)], check=True)
    if header.exists():
        h = header.read_text().replace(f"in {seal.name} (tavum_json/sealed.hpp)", f"in {target.name} (tavum_json/sealed.hpp)")
        header.write_text(h)
    subprocess.run(["git", "add", str(target), str(header)], check=True)
