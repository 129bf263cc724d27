#!/usr/bin/env python3
"""Tests of tools/folder_layers.py over small trees written for each case."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import folder_layers  # noqa: E402


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def run(files, trees=("src",), extra=()):
    """(exit status, standard output, standard error) of the check over a tree of the given files."""
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = folder_layers.main(["--root", root, "--graph", *extra, *trees])
        return status, out.getvalue(), err.getvalue()


class FolderLayersTest(unittest.TestCase):
    def test_one_way_arrows_pass_and_are_drawn(self):
        status, out, err = run({
            "src/app/state.hpp": '#include "src/app/core/error.hpp"\n#include <vector>\n',
            "src/app/core/error.hpp": "#include <string>\n",
        })
        self.assertEqual(status, 0, err)
        self.assertIn("src/app -> src/app/core  (1)", out)

    def test_a_pair_fails_naming_the_files_both_ways(self):
        status, _, err = run({
            "src/app/state.hpp": '#include "src/app/core/error.hpp"\n',
            "src/app/core/error.hpp": '#include "src/app/state.hpp"\n',
        })
        self.assertEqual(status, 1)
        self.assertIn("src/app and src/app/core include each other", err)
        self.assertIn("src/app/state.hpp -> src/app/core/error.hpp", err)
        self.assertIn("src/app/core/error.hpp -> src/app/state.hpp", err)

    def test_a_longer_circle_fails(self):
        status, _, err = run({
            "src/a/a.hpp": '#include "src/b/b.hpp"\n',
            "src/b/b.hpp": '#include "src/c/c.hpp"\n',
            "src/c/c.hpp": '#include "src/a/a.hpp"\n',
        })
        self.assertEqual(status, 1)
        self.assertIn("src/a -> src/b -> src/c -> src/a include each other in a circle", err)
        self.assertIn("src/c/c.hpp -> src/a/a.hpp", err)

    def test_an_allowed_pair_passes_until_it_is_split(self):
        both_ways = {
            "src/main.hpp": '#include "src/lib/cli.hpp"\n',
            "src/lib/cli.hpp": '#include "src/main.hpp"\n',
        }
        status, out, err = run(both_ways, extra=("--allow-pair", "src/lib", "src"))
        self.assertEqual(status, 0, err)
        self.assertIn("src and src/lib still include each other (allowed)", out)
        one_way = {"src/main.hpp": '#include "src/lib/cli.hpp"\n', "src/lib/cli.hpp": ""}
        status, _, err = run(one_way, extra=("--allow-pair", "src", "src/lib"))
        self.assertEqual(status, 1)
        self.assertIn("no longer include each other: drop --allow-pair src src/lib", err)

    def test_includes_resolve_where_the_compiler_finds_them(self):
        cases = [
            # The file's own folder, a parent folder by "..", the library's include/ folder from its
            # src/, another library's include/ folder, an -I folder.
            ("own folder", {"src/a/x.hpp": '#include "y.hpp"\n', "src/a/y.hpp": ""}, (), None),
            ("parent", {"src/a/b/x.hpp": '#include "../y.hpp"\n', "src/a/y.hpp": ""}, (),
             "src/a/b -> src/a  (1)"),
            ("library include", {"lib/src/x.cpp": '#include "lib/y.hpp"\n', "lib/include/lib/y.hpp": ""},
             (), "lib/src -> lib/include/lib  (1)"),
            ("library source", {"lib/src/b/x.cpp": '#include "c/y.hpp"\n', "lib/src/c/y.hpp": ""},
             (), "lib/src/b -> lib/src/c  (1)"),
            ("extra folder", {"tool/x.cpp": '#include "y.hpp"\n', "engine/src/y.hpp": ""},
             ("-I", "engine/src"), "tool -> engine/src  (1)"),
        ]
        for name, files, extra, arrow in cases:
            with self.subTest(name):
                trees = sorted({path.split("/")[0] for path in files})
                status, out, err = run(files, trees, extra)
                self.assertEqual(status, 0, err)
                if arrow is None:
                    self.assertNotIn("->", out)
                else:
                    self.assertIn(arrow, out)

    def test_the_application_root_is_not_a_library_source_folder(self):
        # "shogi/position.hpp" from src/ is the rules library's header, never src/shogi/position.hpp.
        status, out, _ = run({
            "src/app/x.cpp": '#include "shogi/position.hpp"\n',
            "src/shogi/position.hpp": "",
            "shogi/include/shogi/position.hpp": "",
        }, ("src", "shogi"))
        self.assertEqual(status, 0)
        self.assertIn("src/app -> shogi/include/shogi  (1)", out)
        self.assertNotIn("src/app -> src/shogi", out)

    def test_tests_and_their_helpers_are_left_out(self):
        status, _, err = run({
            "src/app/state.hpp": '#include "src/app/core/error.hpp"\n',
            "src/app/core/error.hpp": "",
            "src/app/core/error_test.cpp": '#include "src/app/state.hpp"\n',
            "src/app/core/test_support.hpp": '#include "src/app/state.hpp"\n',
            "src/app/core/testing/fake.hpp": '#include "src/app/state.hpp"\n',
        })
        self.assertEqual(status, 0, err)


if __name__ == "__main__":
    unittest.main()
