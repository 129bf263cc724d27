#!/usr/bin/env python3
"""Folders are layers: no two folders include each other.

Draws the folder-by-folder include graph of the given source trees and fails, naming the files,
for each pair of folders whose files include each other (a folder that needs a higher one and is
needed by it is two layers in one folder). Tests and their helpers are left out: a test may reach
anywhere.

    tools/folder_layers.py [--root DIR] [--graph] [-I DIR]... [--allow-pair A B]... [TREE...]

Without trees it checks the repository's own: every C++ tree of the application, its libraries,
the engine, the benchmarks, fuzzers and test programs (as `./dev layers` and the ctest do).

An include is found where the compiler finds it: the including file's own folder, the repository
root ("src/app/commands/internal/app_error.hpp"), the library's own src/ and include/ folders, every library's include/
folder, then each -I folder. Includes found nowhere (the standard library, outside packages) are
not part of the graph. A pair named by --allow-pair is tolerated while it is being split; once its
folders no longer include each other the check fails until the allowance is dropped. Standard
library only.
"""

import argparse
import collections
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
# Test sources and the helpers only tests include.
TEST_FILE = re.compile(r"(_test|_tests|_testing|test_support|_test_support)\.(cpp|hpp|h|cc)$")
SKIPPED_FOLDERS = {"testing", "build", "node_modules"}
REPOSITORY_TREES = ["src", "platform", "engine", "usi", "shogi", "kifu_convert", "bench", "fuzz", "tests"]
# The engine's tools and programs reach its sources from engine/src.
REPOSITORY_INCLUDE_FOLDERS = ["engine/src"]


def source_files(root, trees):
    """Every non-test source file below the trees, as root-relative paths with '/'."""
    files = set()
    for tree in trees:
        top = os.path.join(root, tree)
        if not os.path.isdir(top):
            raise SystemExit(f"folder_layers: no folder {tree!r} below {root!r}")
        for folder, subfolders, names in os.walk(top):
            subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS)
            for name in names:
                if name.endswith(SOURCE_SUFFIXES) and not TEST_FILE.search(name):
                    files.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return files


def library_folders(path):
    """The src/ and include/ folders of the library a file belongs to (<lib>/src/..., <lib>/include/...).

    The application's top-level src/ is no such library: its headers are reached from the root."""
    parts = path.split("/")
    for i in range(len(parts) - 1, 0, -1):
        if parts[i] in ("src", "include"):
            library = "/".join(parts[:i])
            return [library + "/src", library + "/include"]
    return []


def include_graph(root, trees, extra_include_folders=()):
    """{(from folder, to folder): [(including file, included file), ...]} between distinct folders."""
    files = source_files(root, trees)
    public_folders = sorted({p.split("/include/")[0] + "/include" for p in files if "/include/" in p})
    edges = collections.defaultdict(list)
    for path in sorted(files):
        own = os.path.dirname(path)
        bases = [own, ""] + library_folders(path) + public_folders + list(extra_include_folders)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for line in source:
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = None
                for base in bases:
                    candidate = os.path.normpath(os.path.join(base, match.group(1))).replace(os.sep, "/")
                    if candidate in files:
                        target = candidate
                        break
                if target is None:
                    # A test helper, or a header from outside the trees: not a layer of ours.
                    continue
                to_folder = os.path.dirname(target)
                if to_folder != own:
                    edges[(own, to_folder)].append((path, target))
    return edges


def mutual_pairs(edges):
    return sorted((a, b) for (a, b) in edges if a < b and (b, a) in edges)


def longer_circles(edges):
    """One circle of three or more folders for each group of folders that reach each other only
    through such circles (a pair that includes each other is reported by itself)."""
    graph = collections.defaultdict(set)
    for a, b in edges:
        if (b, a) not in edges:
            graph[a].add(b)
    # Tarjan's strongly connected components, iteratively (the tree is deep enough to matter).
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            pushed = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = len(index)
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph[successor]))))
                    pushed = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if pushed:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.add(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(group)
    circles = []
    for group in groups:
        start = min(group)
        # The shortest way back to the start inside the group.
        previous, frontier = {start: None}, [start]
        while frontier and start not in [b for a in frontier for b in graph[a]]:
            next_frontier = []
            for a in frontier:
                for b in sorted(graph[a] & group):
                    if b not in previous:
                        previous[b] = a
                        next_frontier.append(b)
            frontier = next_frontier
        last = next(a for a in frontier if start in graph[a])
        circle = [last]
        while previous[circle[-1]] is not None:
            circle.append(previous[circle[-1]])
        circles.append(list(reversed(circle)))
    return sorted(circles)


def main(argv):
    parser = argparse.ArgumentParser(description="Check that no two folders include each other.")
    parser.add_argument("trees", nargs="*", help="source trees, relative to the root (default: the repository's)")
    parser.add_argument("--root", default=".", help="repository root (default: the current folder)")
    parser.add_argument("--graph", action="store_true", help="print the folder graph")
    parser.add_argument("-I", dest="include_folders", action="append", default=[],
                        help="another include folder, relative to the root")
    parser.add_argument("--allow-pair", dest="allowed_pairs", action="append", nargs=2, default=[],
                        metavar=("A", "B"), help="tolerate one pair of folders that include each other")
    args = parser.parse_args(argv)
    if not args.trees:
        args.trees = REPOSITORY_TREES
        args.include_folders = REPOSITORY_INCLUDE_FOLDERS + args.include_folders

    edges = include_graph(args.root, args.trees, args.include_folders)
    if args.graph:
        for (a, b), includes in sorted(edges.items()):
            print(f"{a or '.'} -> {b or '.'}  ({len(includes)})")
    allowed = {tuple(sorted(pair)) for pair in args.allowed_pairs}
    found = mutual_pairs(edges)
    stale = sorted(allowed - set(found))
    for a, b in stale:
        print(f"folder_layers: {a} and {b} no longer include each other: drop --allow-pair {a} {b}",
              file=sys.stderr)
    for a, b in sorted(allowed & set(found)):
        print(f"folder_layers: {a} and {b} still include each other (allowed)")
    pairs = [pair for pair in found if pair not in allowed]
    for a, b in pairs:
        print(f"folder_layers: {a} and {b} include each other:", file=sys.stderr)
        for including, included in edges[(a, b)] + edges[(b, a)]:
            print(f"  {including} -> {included}", file=sys.stderr)
    circles = longer_circles(edges)
    for circle in circles:
        print(f"folder_layers: {' -> '.join(circle + circle[:1])} include each other in a circle:",
              file=sys.stderr)
        for a, b in zip(circle, circle[1:] + circle[:1]):
            including, included = edges[(a, b)][0]
            print(f"  {including} -> {included}", file=sys.stderr)
    if pairs or circles:
        print(f"folder_layers: {len(pairs)} pairs and {len(circles)} longer circles of folders include "
              "each other; move the files so that each folder is one layer", file=sys.stderr)
        return 1
    if stale:
        return 1
    folders = {folder for edge in edges for folder in edge}
    print(f"folder_layers: {len(folders)} folders, {len(edges)} arrows, none both ways"
          + (f" but {len(allowed)} allowed pairs" if allowed else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
