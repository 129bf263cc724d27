#!/usr/bin/env python3
"""Rewrites docs/ARCHITECTURE.md's folder map from `./dev layers --graph`: each folder's layer (one
above the highest folder it includes), the rows sorted by layer in the map's own order within a
layer, each keeping its description; `renames` maps an old folder to its new name, `added` gives the
descriptions of new folders, `removed` lists folders that are gone.

    folder_map.py renames.json   # {"renames": {...}, "added": {...}, "removed": [...]}
"""
import json
import re
import subprocess
import sys
from pathlib import Path

spec = json.loads(Path(sys.argv[1]).read_text()) if len(sys.argv) > 1 else {}
renames, added, removed = spec.get("renames", {}), spec.get("added", {}), set(spec.get("removed", []))

graph = subprocess.run([sys.executable, "tools/folder_layers.py", "--graph"], capture_output=True, text=True,
                       check=True).stdout
edges = {}
for line in graph.splitlines():
    m = re.match(r"(\S+) -> (\S+)  \(\d+\)", line)
    if m:
        edges.setdefault(m.group(1), set()).add(m.group(2))
        edges.setdefault(m.group(2), set())

# The map names a library's public headers by their include folder ("platform/log/include",
# "platform/async/include/.../detail"); the graph by the folder below it that holds them.
shown = {}
for folder in edges:
    m = re.match(r"(.*/include)/[^/]+(/.*)?$", folder)
    if m:
        shown[m.group(1) + ("/..." + m.group(2) if m.group(2) else "")] = folder
edges = {shown.get(f, f): {next((s for s, g in shown.items() if g == t), t) for t in to} for f, to in edges.items()}
edges = {({g: s for s, g in shown.items()}.get(f, f)): to for f, to in edges.items()}

def rename(folder):
    for old, new in sorted(renames.items(), key=lambda kv: -len(kv[0])):
        if folder == old or folder.startswith(old + "/"):
            return new + folder[len(old):]
    return folder

layer = {}
def layer_of(folder, seen=()):
    if folder not in layer:
        below = [layer_of(f, seen + (folder,)) for f in edges.get(folder, ()) if f not in seen]
        layer[folder] = 1 + max(below) if below else 0
    return layer[folder]

doc = Path("docs/ARCHITECTURE.md")
text = doc.read_text()
start = text.index("| layer | folder | what |\n| --- | --- | --- |\n") + len("| layer | folder | what |\n| --- | --- | --- |\n")
end = text.index("\n\n", start)
rows = []
for i, line in enumerate(text[start:end].splitlines()):
    m = re.match(r"\| (\d+) \| `([^`]+)` \| (.*) \|$", line)
    folder = rename(m.group(2))
    if m.group(2) in removed or folder in removed:
        continue
    rows.append((folder, m.group(3), i))
known = {r[0] for r in rows}
for folder, what in added.items():
    if folder not in known:
        rows.append((folder, what, len(rows)))
missing = sorted(set(edges) - {r[0] for r in rows})
stale = sorted({r[0] for r in rows} - set(edges))
if missing or stale:
    print("folders without a row:", missing, file=sys.stderr)
    print("rows without a folder:", stale, file=sys.stderr)
rows.sort(key=lambda r: (layer_of(r[0]) if r[0] in edges else 99, r[2]))
table = "\n".join(f"| {layer_of(f) if f in edges else '?'} | `{f}` | {what} |" for f, what, _ in rows)
text = text[:start] + table + text[end:]
text = re.sub(r"Tavum's \d+ C\+\+ folders", f"Tavum's {len(edges)} C++ folders", text)
doc.write_text(text)
print(len(edges), "folders,", sum(len(v) for v in edges.values()), "arrows")
