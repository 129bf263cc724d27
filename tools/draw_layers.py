#!/usr/bin/env python3
"""Draws the folder layers as an SVG picture: each folder on the row one above the highest folder
it includes, bottom layer last, coloured by the part of the system it belongs to.

    ./dev layers --graph | tools/draw_layers.py > layers.svg
    rsvg-convert -w 1750 -b white layers.svg | pngtopnm | pnmquant 32 | pnmtopng -compression 9 > docs/layers.png

(rsvg-convert and the netpbm tools are among the packages `./dev setup` installs.)

Reads the folder graph as `./dev layers --graph` prints it (`from -> to  (includes)`). Standard
library only.
"""

import re
import sys
from xml.sax.saxutils import escape

# The parts, in the legend's order: a name, its colour, and whether a folder belongs to it.
PARTS = [
    ("platform libraries", "#dde4f0", lambda f: f.startswith("platform/")),
    ("rules, USI protocol, record formats", "#fbe3cc", lambda f: f.split("/")[0] in ("shogi", "usi", "kifu_convert")),
    ("record domain and engine client", "#fdf0c8",
     lambda f: f.startswith(("src/record", "src/util", "src/engine_client"))),
    ("application", "#ead0dc", lambda f: f.startswith("src/app")),
    ("program", "#f4cccc", lambda f: f.startswith("src/program")),
    ("TavumEngine", "#d9ead3", lambda f: f.startswith("engine/")),
    ("benchmarks, fuzzers, tests", "#eeeeee", lambda f: True),
]
PER_LINE = 5
BOX_W, BOX_H, GAP, LINE_H, LEFT, TOP = 330, 26, 9, 34, 40, 44


def layers(edges):
    folders = {f for edge in edges for f in edge}
    below = {f: {b for a, b in edges if a == f} for f in folders}
    layer = {}

    def of(folder):
        if folder not in layer:
            layer[folder] = 1 + max((of(b) for b in below[folder]), default=-1)
        return layer[folder]

    for folder in folders:
        of(folder)
    return layer


def svg(layer):
    rows = {}
    for folder, n in layer.items():
        rows.setdefault(n, []).append(folder)
    parts = {}
    out, y = [], TOP
    for n in sorted(rows, reverse=True):
        folders = sorted(rows[n], key=lambda f: (next(i for i, p in enumerate(PARTS) if p[2](f)), f))
        lines = [folders[i:i + PER_LINE] for i in range(0, len(folders), PER_LINE)]
        out.append(f'<text x="10" y="{y + 18}" class="n">{n}</text>')
        for line in lines:
            for i, folder in enumerate(line):
                name, colour, _ = next(p for p in PARTS if p[2](folder))
                parts[name] = colour
                x = LEFT + i * (BOX_W + GAP)
                out.append(f'<rect x="{x}" y="{y}" width="{BOX_W}" height="{BOX_H}" rx="3" fill="{colour}" '
                           f'stroke="#999"/><text x="{x + 6}" y="{y + 18}">{escape(folder)}</text>')
            y += LINE_H
        y += 6
        out.append(f'<line x1="0" x2="{LEFT + PER_LINE * (BOX_W + GAP)}" y1="{y - 4}" y2="{y - 4}" stroke="#ddd"/>')
    legend = [p for p in PARTS if p[0] in parts]
    for i, (name, colour, _) in enumerate(legend):
        x, row_y = LEFT + (i % 4) * 400, y + 14 + (i // 4) * 24
        out.append(f'<rect x="{x}" y="{row_y}" width="16" height="16" fill="{colour}" stroke="#999"/>'
                   f'<text x="{x + 24}" y="{row_y + 13}">{escape(name)}</text>')
    height = y + 20 + 24 * ((len(legend) + 3) // 4)
    width = LEFT + PER_LINE * (BOX_W + GAP)
    title = (f"Tavum folder layers: a folder includes only folders on lower rows ({len(layer)} folders; "
             "./dev layers --graph)")
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}" font-family="DejaVu Sans, sans-serif" font-size="13">'
            '<style>.n{fill:#666} .t{font-size:16px;font-weight:bold}</style>'
            f'<rect width="100%" height="100%" fill="white"/><text x="10" y="24" class="t">{escape(title)}</text>'
            + "".join(out) + "</svg>\n")


def main():
    edges = []
    for line in sys.stdin:
        match = re.match(r"(\S+) -> (\S+)\s+\(\d+\)", line)
        if match:
            edges.append(match.groups())
    sys.stdout.write(svg(layers(edges)))


if __name__ == "__main__":
    main()
