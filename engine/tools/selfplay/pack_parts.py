#!/usr/bin/env python3
"""Packs a file of game records (tavum-selfplay play) into xz parts of a fixed number of games, the form
the repository keeps them in: a whole part never changes again, so a run that goes on adds one new
part and rewrites only the last, and the repository does not keep a new copy of every game at each
commit. The parts are byte ranges of the file, cut between games (the first holds its header), so

    xz -dc PREFIX.part*.xz > FILE.tvg

gives the file back exactly, and `tavum-selfplay play` goes on from it.

    pack_parts.py --in FILE.tvg --out-prefix engine/network/games/gen5/train-seed51 [--games-per-part 4000]
"""
import argparse
import lzma
import os
import struct
import sys

MAGIC = b"TVGAMES1"


def game_ends(data):
    """The offset after each whole game; a torn last game is left out."""
    ends, at = [], len(MAGIC)
    while at + 2 <= len(data):
        length = struct.unpack_from("<H", data, at)[0]
        if at + 2 + length + 3 > len(data):
            break
        count = struct.unpack_from("<H", data, at + 2 + length)[0]
        end = at + 2 + length + 3 + 5 * count
        if end > len(data):
            break
        ends.append(end)
        at = end
    return ends


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--in", dest="source", required=True)
    p.add_argument("--out-prefix", required=True)
    p.add_argument("--games-per-part", type=int, default=4000)
    a = p.parse_args()
    data = open(a.source, "rb").read()
    if data[:len(MAGIC)] != MAGIC:
        sys.exit(f"{a.source}: not a file of game records")
    ends = game_ends(data)
    start, part, written = 0, 0, []
    for first in range(0, len(ends), a.games_per_part):
        end = ends[min(first + a.games_per_part, len(ends)) - 1]
        path = f"{a.out_prefix}.part{part:03d}.xz"
        packed = lzma.compress(data[start:end], preset=9)
        # A whole part already there is the same bytes: it is left alone, so its file does not change.
        if not (os.path.exists(path) and open(path, "rb").read() == packed):
            with open(path + ".tmp", "wb") as f:
                f.write(packed)
            os.replace(path + ".tmp", path)
            written.append(path)
        start, part = end, part + 1
    print(f"{len(ends)} games in {part} parts; written: {', '.join(written) or 'none'}")


if __name__ == "__main__":
    main()
