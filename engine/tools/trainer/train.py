#!/usr/bin/env python3
"""Trains TavumEngine's network on its own self-play and writes the compact weights that
`tavum-nngen --mode expand` turns into the engine's "nn.bin".

    train.py --rows ROWS [--rows MORE]... --out NET.tvcnet [--epochs 8] [--init OLD.tvcnet]
             [--units N] [--exact-king] [--held-out-rows ROWS]... [--match-scale W]
             [--check-sfens SFENS --check-rows ROWS --check-out CHECK.txt]
    train.py --check-network NET.tvcnet --check-sfens SFENS --check-rows ROWS --check-out CHECK.txt

ROWS are the files `tavum-selfplay features` writes (160 bytes a position). The model is the engine's
network with its feature weights factorised: a row per piece feature shared by every king square plus
a row per piece feature and coarse king bucket, the two added. Every parameter is trained in the
float form whose rounding gives the engine's integers, and clipped to what those integers can hold:

    transformer  x = clip(bias + sum of rows, 0, 1)            int16 = round(127 w)
    first layer  y1 = clip(W1 x + b1, 0, 1), inputs 2 x 768     int8 = round(128 w), int32 = round(127 128 b)
    second layer y2 = clip(W2 y1 + b2, 0, 1), 16 inputs         int8 = round(64 w),  int32 = round(127 64 b)
    output       e = wo y2 + bo, in the engine's units (pawn 90) int8 = round(16 w / 127), int32 = round(16 b)

The full model trains the first --units transformer units (the rest stay zero), each feature row the
sum of a shared row, a bucket row and, with --exact-king, a row for the exact king square (the compact
file's second format); --relative-king adds a row per board piece's kind and its file and rank counted
from the own king, which all king squares share and which is written out as the exact rows it stands
for. From --init the network's units are kept and its idle ones grown from zero. With --integer-forward
the forward pass computes what the engine's integers will: every parameter is read at its integer step
and every layer's output floored as the engine's shift does, the gradient passing through the rounding
(a feature row whose value the rounding would take to zero still learns, until it reaches a step).

The target blends the search score through the win-rate sigmoid with the game's result; the loss is
the squared distance of the two win rates (plus, with --match-scale, the squared relative difference
of a batch's mean |evaluation| from the --init network's). The held-out positions are those of
--held-out-rows (games of a seed of their own), else the last games of each ROWS file (games follow
one another there). Each epoch prints the loss on them, of the floats trained and of the
engine's rounded integers, and writes a checkpoint beside --out. --buckets 6 trains six king buckets
instead of four (a four-bucket --init network is rewritten exactly into six). --weight-decay pulls the
feature rows back to where they started: the --init network's, zero for a correction or a unit it does
not use (not the king-relative rows, which every king square shares). --check-out writes, for the
first positions of --check-rows, the evaluation the quantised network gives by the engine's integer
arithmetic, with their SFEN from --check-sfens: the engine's tests compare its own evaluation of the
expanded file with it; --check-network writes that table for a compact network already trained.
"""
import argparse
import struct
import sys
import time

import numpy as np
import torch
from torch import nn

PIECE_FEATURES = 1548
HALF = 768
ACTIVE = 38
BUCKETS = 4
WIN_RATE_SCALE = 600.0  # engine units per e-fold of the win-rate odds
ROW = np.dtype([("features", "<u2", (2, 1 + ACTIVE)), ("score", "<i2"), ("result", "i1"), ("pad", "u1")])
MAGIC = b"TVCNET01"
MAGIC_EXACT = b"TVCNET02"
KING_SQUARES = 81
BOARD_FEATURES_FROM = 90  # below it the hand's features; above it 18 kinds x 81 squares
OFFSETS = 17 * 17  # a board square's file and rank from the king's, -8 to 8 each
RELATIVE_ROWS = (PIECE_FEATURES - BOARD_FEATURES_FROM) // KING_SQUARES * OFFSETS + 1  # the last: a hand's


def relative_map():
    """The king-relative row of every king square and piece feature: a board piece's kind with its file
    and rank counted from the own king's square, one shared last row (kept zero) for a piece in hand.
    An attacker beside the king reads the same row wherever the king stands, so what a few king squares
    learn about the pieces around the king holds for all of them."""
    king = np.arange(KING_SQUARES)[:, None]
    feature = np.arange(PIECE_FEATURES)[None, :]
    kind, square = np.divmod(np.maximum(feature - BOARD_FEATURES_FROM, 0), KING_SQUARES)
    offset = (square // 9 - king // 9 + 8) * 17 + (square % 9 - king % 9 + 8)
    return np.where(feature >= BOARD_FEATURES_FROM, kind * OFFSETS + offset, RELATIVE_ROWS - 1).astype(np.int64)


RELATIVE_OF = relative_map()


def bucket_of(square, buckets=4):
    """Coarse bucket of the own king's square as its side sees the board (index = (file-1) x 9 + rank-1):
    in its own camp by file, or out of it. Four buckets: files 9-6, 5, 4-1 and out of the camp; six:
    files 9-8, 7-6, 5, 4-3, 2-1 and out, each inside one of the four, so a four-bucket network is a
    six-bucket one whose pairs agree."""
    file, rank = square // 9 + 1, square % 9 + 1
    if rank < 7:
        return buckets - 1
    if buckets == 4:
        return 0 if file >= 6 else (1 if file == 5 else 2)
    return {9: 0, 8: 0, 7: 1, 6: 1, 5: 2, 4: 3, 3: 3, 2: 4, 1: 4}[file]


def bucket_map(count):
    """The bucket of every king square with `count` buckets."""
    return np.array([bucket_of(k, count) for k in range(81)], dtype=np.int64)


BUCKET_CHOICES = (4, 6)
# The bucket scheme in use: four unless --buckets or the --init network says otherwise (set_buckets).
BUCKETS = 4
BUCKET_OF = bucket_map(BUCKETS)


def set_buckets(count):
    global BUCKETS, BUCKET_OF
    BUCKETS = count
    BUCKET_OF = bucket_map(count)


def with_buckets(q, old_of, count):
    """The integers `q` of a network whose king rows follow the bucket map `old_of`, rewritten for
    `count` buckets of this trainer: each new bucket takes the rows of the old bucket its king squares
    lie in, which leaves every evaluation as it was; a scheme that would split no old bucket cleanly is
    refused."""
    new_of = bucket_map(count)
    king = np.zeros((count, PIECE_FEATURES, HALF), dtype=q["king"].dtype)
    for b in range(count):
        old = set(int(old_of[k]) for k in range(81) if new_of[k] == b)
        if len(old) != 1:
            sys.exit(f"{count} buckets do not refine the --init network's buckets")
        king[b] = q["king"][old.pop()]
    return {**q, "king": king}


class Network(nn.Module):
    """The whole network over its first `units` transformer units (the others stay zero and unread, as
    the engine's file keeps them): a feature row is the shared row of the piece feature, plus its row for
    the king's bucket, plus (with `exact`) its row for the king's own square. The shared and bucket rows
    learn from every king square they stand for, so a king square few positions reach still gets a
    sensible row; the exact rows then learn what is particular to a square."""

    def __init__(self, units=HALF, exact=False, relative=False):
        super().__init__()
        self.units = units
        self.piece = nn.EmbeddingBag(PIECE_FEATURES, units, mode="sum")
        self.king = nn.EmbeddingBag(BUCKETS * PIECE_FEATURES, units, mode="sum")
        # Sparse: a batch reaches a few thousand of its 125,388 rows.
        self.exact = nn.EmbeddingBag(KING_SQUARES * PIECE_FEATURES, units, mode="sum", sparse=True) if exact else None
        # Dense: 5,203 rows that every batch reaches; written into the exact rows, which it factorises.
        self.relative = nn.EmbeddingBag(RELATIVE_ROWS, units, mode="sum") if relative else None
        self.ft_bias = nn.Parameter(torch.zeros(units))
        self.l1 = nn.Linear(2 * units, 16)
        self.l2 = nn.Linear(16, 32)
        self.out = nn.Linear(32, 1)
        self.exact_read = []
        self.floor_shift = 0.0
        self.integer_forward = False
        with torch.no_grad():
            self.piece.weight.normal_(0, 0.02)
            self.king.weight.zero_()
            if self.exact is not None:
                self.exact.weight.zero_()
            if self.relative is not None:
                self.relative.weight.zero_()
            self.ft_bias.fill_(0.2)
            self.l1.weight.uniform_(-0.1, 0.1)
            self.l1.bias.fill_(0.1)
            self.l2.weight.uniform_(-0.3, 0.3)
            self.l2.bias.fill_(0.1)
            self.out.weight.uniform_(-200, 200)
            self.out.bias.zero_()

    def dense_parameters(self):
        return [p for name, p in self.named_parameters() if not name.startswith("exact.")]

    def read(self, parameter, step):
        """The parameter as the forward pass reads it: with integer_forward at the engine's integer
        steps of 1/step, the gradient passing through the rounding as if it were not there, so that
        small weights grow in the floats until they reach a step instead of vanishing at the rounding."""
        if not self.integer_forward:
            return parameter
        return parameter + (torch.round(parameter * step) / step - parameter).detach()

    def layer_output(self, value):
        """A layer's output as the engine's shift takes it: floored to a step of 1/127 with
        integer_forward (the gradient through), else lowered by floor_shift, then clipped."""
        if self.integer_forward:
            value = value + (torch.floor(value * 127) / 127 - value).detach()
        else:
            value = value - self.floor_shift
        return torch.clamp(value, 0.0, 1.0)

    def half(self, king_square, pieces, tables):
        bucket = torch.from_numpy(BUCKET_OF)[king_square]
        bag = lambda indices, table: nn.functional.embedding_bag(indices, table, mode="sum")
        acc = tables["ft_bias"] + bag(pieces, tables["piece"]) + bag(bucket[:, None] * PIECE_FEATURES + pieces, tables["king"])
        if self.exact is not None:
            # Not rounded: rounding the whole of this table for every batch would cost more than the rest.
            exact = king_square[:, None] * PIECE_FEATURES + pieces
            self.exact_read.append(exact)
            acc = acc + self.exact(exact)
        if self.relative is not None:
            acc = acc + bag(torch.from_numpy(RELATIVE_OF)[king_square[:, None], pieces], tables["relative"])
        return acc

    def has_square_rows(self):
        return self.exact is not None or self.relative is not None

    def pull_exact_rows(self, amount):
        """The exact rows the last batch read, pulled toward zero by `amount` of themselves: a decay
        that leaves the gradient sparse (a row no batch reads keeps its zero)."""
        with torch.no_grad():
            read = torch.unique(torch.cat([e.reshape(-1) for e in self.exact_read]))
            self.exact.weight[read] *= 1 - amount

    def forward(self, features):
        # features: [N, 2, 39], the side to move first; column 0 the king square.
        self.exact_read = []
        tables = {"ft_bias": self.read(self.ft_bias, 127), "piece": self.read(self.piece.weight, 127),
                  "king": self.read(self.king.weight, 127)}
        if self.relative is not None:
            tables["relative"] = self.read(self.relative.weight, 127)
        own = self.half(features[:, 0, 0], features[:, 0, 1:], tables)
        other = self.half(features[:, 1, 0], features[:, 1, 1:], tables)
        x = torch.clamp(torch.cat([own, other], dim=1), 0.0, 1.0)
        # The engine's layers shift their sums down (floor) where the floats keep every fraction: half
        # a step lower on average, which the output's 32 weights at their limit add up to 127 units.
        linear = lambda layer, x, weight_step, bias_step: nn.functional.linear(
            x, self.read(layer.weight, weight_step), self.read(layer.bias, bias_step))
        y1 = self.layer_output(linear(self.l1, x, 128, 127 * 128))
        y2 = self.layer_output(linear(self.l2, y1, 64, 127 * 64))
        return linear(self.out, y2, 16 / 127, 16)[:, 0]

    def row_limit(self):
        """Each part of a feature row well inside 16 bits, so their sum is too."""
        parts = 2 + (self.exact is not None) + (self.relative is not None)
        return {2: 16000, 3: 10000, 4: 8000}[parts] / 127

    def clip_to_integers(self):
        with torch.no_grad():
            self.l1.weight.clamp_(-128 / 128, 127 / 128)
            self.l2.weight.clamp_(-128 / 64, 127 / 64)
            self.out.weight.clamp_(-128 * 127 / 16, 127 * 127 / 16)
            limit = self.row_limit()
            self.piece.weight.clamp_(-limit, limit)
            self.king.weight.clamp_(-limit, limit)
            if self.exact is not None:
                self.exact.weight.clamp_(-limit, limit)
            if self.relative is not None:
                self.relative.weight.clamp_(-limit, limit)
                self.relative.weight[-1] = 0  # a piece in hand has no square to count from the king


def revive_unused_units(net, seed):
    """A transformer unit no first-layer weight reads (all of them but the 16 the material balance and its
    correction use, when training starts from such a network) would stay at zero forever. It gets a bias
    inside the clip and small random first-layer weights, with the first layer's bias shifted by what they
    read of that constant, while its rows stay zero: the evaluation starts exactly as the --init
    network's, and a unit grows only as far as the positions pull its rows."""
    with torch.no_grad():
        u = net.units
        weight = net.l1.weight.reshape(16, 2, u)
        unused = ~(weight.abs().sum(dim=(0, 1)) > 0)
        generator = torch.Generator().manual_seed(seed)
        fresh = (torch.rand(16, 2, u, generator=generator) - 0.5) * 0.1
        weight[:, :, unused] = fresh[:, :, unused]
        net.ft_bias[unused] = 0.2
        net.l1.bias -= 0.2 * weight[:, :, unused].sum(dim=(1, 2))
        return int(unused.sum())


class PositionalCorrection(nn.Module):
    """A network that keeps a base network's layers (the material network's: 16 transformer units that
    all carry the balance, read from the side to move's half only) and learns one number per piece
    feature and per piece feature and king bucket, added to those 16 units alike: the balance plus a
    piece-square table seen from the side to move's king. With a few thousand parameters it learns from
    a few hundred thousand positions what the full network cannot, and it cannot lose the balance."""

    UNITS = 16

    def __init__(self, base, both_sides=False):
        super().__init__()
        piece, king, l1 = base["piece"], base["king"], base["l1_weight"]
        u = self.UNITS
        if (np.any(piece[:, :u] != piece[:, :1]) or np.any(king[:, :, :u] != king[:, :, :1])
                or np.any(base["ft_bias"][u:] > 0) or np.any(l1[:, u:HALF] != 0) or np.any(l1[:, HALF:] != 0)):
            sys.exit("--model positional needs a base whose first 16 units alone carry its value (the material network)")
        self.both_sides = both_sides
        if both_sides:
            # The first layer reads the balance of both halves at half weight, the other side's negated:
            # on material alone (the other side's balance is the negated one) this is the base network,
            # and the correction counts as the mean of the side to move's and the negated other's, so
            # the other side's king bucket matters too. The offset the other half's units carry comes
            # back through the biases.
            base = {k: v.copy() for k, v in base.items()}
            l1 = base["l1_weight"]
            weight = l1[:, :u].astype(np.int32)
            if np.any(weight % 2 != 0):
                sys.exit("--model both-sides needs even first-layer weights in the base")
            l1[:, :u] = weight // 2
            l1[:, HALF:HALF + u] = -(weight // 2)
            # At a balance of 0 each half's units sum to the offset: the base's first layer read it once.
            offset = int(base["ft_bias"][:u].astype(np.int64).clip(0, 127).sum())
            base["l1_bias"] = base["l1_bias"] + (weight[:, 0] * offset).astype(np.int32)
        self.base = base
        self.base_piece = torch.from_numpy(piece[:, 0].astype(np.float32) / 127)
        self.base_king = torch.from_numpy(king[:, :, 0].reshape(-1).astype(np.float32) / 127)
        self.ft_bias = torch.from_numpy(base["ft_bias"][:u].astype(np.float32) / 127)
        self.w1 = torch.from_numpy(l1[:, :u].astype(np.float32) / 128)
        self.w1_other = torch.from_numpy(l1[:, HALF:HALF + u].astype(np.float32) / 128)
        self.b1 = torch.from_numpy(base["l1_bias"].astype(np.float32) / (127 * 128))
        self.w2 = torch.from_numpy(base["l2_weight"].astype(np.float32) / 64)
        self.b2 = torch.from_numpy(base["l2_bias"].astype(np.float32) / (127 * 64))
        self.wo = torch.from_numpy(base["output_weight"].astype(np.float32) * 127 / 16)
        self.bo = float(base["output_bias"][0]) / 16
        self.piece = nn.EmbeddingBag(PIECE_FEATURES, 1, mode="sum")
        self.king = nn.EmbeddingBag(BUCKETS * PIECE_FEATURES, 1, mode="sum")
        self.tempo = nn.Parameter(torch.zeros(1))
        with torch.no_grad():
            self.piece.weight.zero_()
            self.king.weight.zero_()

    def units(self, features, half):
        """The 16 units of one half: the base's balance plus the correction, through the clip."""
        king_square, pieces = features[:, half, 0], features[:, half, 1:]
        in_bucket = torch.from_numpy(BUCKET_OF)[king_square][:, None] * PIECE_FEATURES + pieces
        balance = self.base_piece[pieces].sum(1) + self.base_king[in_bucket].sum(1)
        correction = self.piece(pieces)[:, 0] + self.king(in_bucket)[:, 0]
        if not self.both_sides:
            correction = correction + self.tempo
        return torch.clamp(self.ft_bias[None, :] + (balance + correction)[:, None], 0.0, 1.0)

    def forward(self, features):
        a1 = self.units(features, 0) @ self.w1.T + self.b1
        if self.both_sides:
            # The tempo as a shift of the first layer's biases by 64 (one transformer step) per unit.
            a1 = a1 + self.units(features, 1) @ self.w1_other.T + self.tempo / 2
        y1 = torch.clamp(a1, 0.0, 1.0)
        y2 = torch.clamp(y1 @ self.w2[:, :16].T + self.b2, 0.0, 1.0)
        return y2 @ self.wo + self.bo

    def clip_to_integers(self):
        pass

    def quantised(self):
        q = {k: v.copy() for k, v in self.base.items()}
        step = lambda t: np.rint(t.detach().numpy().astype(np.float64) * 127).astype(np.int64)
        u = self.UNITS
        q["piece"][:, :u] = np.clip(q["piece"][:, :u] + step(self.piece.weight), -16000, 16000)
        king = step(self.king.weight).reshape(BUCKETS, PIECE_FEATURES, 1)
        q["king"][:, :, :u] = np.clip(q["king"][:, :, :u] + king, -16000, 16000)
        if self.both_sides:
            q["l1_bias"] = q["l1_bias"] + 64 * step(self.tempo).astype(np.int32)
        else:
            q["ft_bias"][:u] = q["ft_bias"][:u] + step(self.tempo)
        return q


def quantised(net):
    if isinstance(net, PositionalCorrection):
        return net.quantised()
    r = lambda t, s: np.rint(t.detach().numpy().astype(np.float64) * s)
    u = net.units
    widen = lambda a: np.concatenate([a, np.zeros(a.shape[:-1] + (HALF - u,), dtype=a.dtype)], axis=-1)
    l1 = np.clip(r(net.l1.weight, 128), -128, 127).astype(np.int8)
    l1_weight = np.zeros((16, 2 * HALF), dtype=np.int8)
    l1_weight[:, :u] = l1[:, :u]
    l1_weight[:, HALF:HALF + u] = l1[:, u:]
    q = {
        "piece": widen(r(net.piece.weight, 127).astype(np.int16)),
        "king": widen(r(net.king.weight, 127).astype(np.int16).reshape(BUCKETS, PIECE_FEATURES, u)),
        "ft_bias": widen(r(net.ft_bias, 127).astype(np.int16)),
        "l1_bias": r(net.l1.bias, 127 * 128).astype(np.int32),
        "l1_weight": l1_weight,
        "l2_bias": r(net.l2.bias, 127 * 64).astype(np.int32),
        "l2_weight": np.clip(r(net.l2.weight, 64), -128, 127).astype(np.int8),
        "output_bias": r(net.out.bias, 16).astype(np.int32),
        "output_weight": np.clip(r(net.out.weight, 16 / 127), -128, 127).astype(np.int8)[0],
    }
    if net.has_square_rows():
        # The king-relative rows are exact rows the king squares share: written out as the exact rows
        # they stand for (each part rounded on its own, as the integer sum of the engine's file is).
        exact = np.zeros((KING_SQUARES, PIECE_FEATURES, u), dtype=np.int64)
        if net.exact is not None:
            exact += r(net.exact.weight, 127).astype(np.int64).reshape(KING_SQUARES, PIECE_FEATURES, u)
        if net.relative is not None:
            exact += r(net.relative.weight, 127).astype(np.int64)[RELATIVE_OF]
        q["exact"] = exact.astype(np.int16)
    return q


def write_compact(q, path):
    """TVCNET01, or TVCNET02 with the exact king-square rows of the first units after it."""
    l2 = np.zeros((32, 32), dtype=np.int8)
    l2[:, :16] = q["l2_weight"]
    exact = q.get("exact")
    with open(path, "wb") as f:
        f.write(MAGIC if exact is None else MAGIC_EXACT)
        f.write(struct.pack("<I", BUCKETS))
        f.write(BUCKET_OF.astype(np.uint8).tobytes())
        for part in (q["piece"], q["king"], q["ft_bias"], q["l1_bias"], q["l1_weight"], q["l2_bias"], l2,
                     q["output_bias"], q["output_weight"]):
            f.write(np.ascontiguousarray(part).astype(part.dtype.newbyteorder("<")).tobytes())
        if exact is not None:
            f.write(struct.pack("<I", exact.shape[2]))
            f.write(np.ascontiguousarray(exact).astype("<i2").tobytes())


def read_integers(path, buckets=None):
    """The compact file's integers as they stand, in the form quantised() gives; with `buckets`, their
    king rows rewritten for that many buckets of this trainer (with_buckets)."""
    data = open(path, "rb").read()
    if data[:8] not in (MAGIC, MAGIC_EXACT):
        sys.exit(f"{path}: not a compact network")
    count = struct.unpack("<I", data[8:12])[0]
    file_bucket_of = np.frombuffer(data, dtype=np.uint8, count=81, offset=12)
    at = 12 + 81
    def take(dtype, shape):
        nonlocal at
        a = np.frombuffer(data, dtype=dtype, count=int(np.prod(shape)), offset=at)
        at += a.nbytes
        return a.reshape(shape).astype(np.dtype(dtype).newbyteorder("="))
    q = {
        "piece": take("<i2", (PIECE_FEATURES, HALF)),
        "king": take("<i2", (count, PIECE_FEATURES, HALF)),
        "ft_bias": take("<i2", (HALF,)),
        "l1_bias": take("<i4", (16,)),
        "l1_weight": take("i1", (16, 2 * HALF)),
        "l2_bias": take("<i4", (32,)),
        "l2_weight": take("i1", (32, 32))[:, :16].copy(),
        "output_bias": take("<i4", (1,)),
        "output_weight": take("i1", (32,)),
    }
    if data[:8] == MAGIC_EXACT:
        units = struct.unpack("<I", data[at:at + 4])[0]
        at += 4
        q["exact"] = take("<i2", (KING_SQUARES, PIECE_FEATURES, units))
    if buckets is None:
        if count not in BUCKET_CHOICES or np.any(file_bucket_of != bucket_map(count)):
            sys.exit(f"{path}: its king buckets are not this trainer's")
        set_buckets(count)
        return q
    return with_buckets(q, file_bucket_of, buckets)


def read_compact(path, net, buckets):
    q = read_integers(path, buckets)
    u = net.units
    l1 = q["l1_weight"].reshape(16, 2, HALF)
    if (np.any(q["piece"][:, u:]) or np.any(q["king"][:, :, u:]) or np.any(l1[:, :, u:])
            or ("exact" in q and q["exact"].shape[2] > u)):
        sys.exit(f"{path}: uses transformer units beyond the first {u} (--units)")
    f = lambda a, scale: torch.from_numpy(a.astype(np.float32) / np.float32(scale))
    with torch.no_grad():
        net.piece.weight.copy_(f(q["piece"][:, :u], 127))
        net.king.weight.copy_(f(q["king"][:, :, :u], 127).reshape(-1, u))
        net.ft_bias.copy_(f(q["ft_bias"][:u], 127))
        net.l1.bias.copy_(f(q["l1_bias"], 127 * 128))
        net.l1.weight.copy_(f(l1[:, :, :u].reshape(16, 2 * u), 128))
        net.l2.bias.copy_(f(q["l2_bias"], 127 * 64))
        net.l2.weight.copy_(f(q["l2_weight"], 64))
        net.out.bias.copy_(f(q["output_bias"], 16))
        net.out.weight.copy_(torch.from_numpy(q["output_weight"].astype(np.float32).reshape(1, 32) * 127 / 16))
        if "exact" in q:
            e = q["exact"].shape[2]
            if net.exact is not None:
                net.exact.weight[:, :e].copy_(f(q["exact"], 127).reshape(-1, e))
            elif net.relative is not None and (relative := relative_rows_of(q["exact"])) is not None:
                net.relative.weight[:, :e].copy_(f(relative, 127))
            else:
                sys.exit(f"{path}: has exact king-square rows that king-relative rows do not give; "
                         "train it with --exact-king")


def relative_rows_of(exact):
    """The king-relative rows that written out give `exact` (a network trained with --relative-king),
    or None when no such rows do (rows learnt for exact king squares)."""
    relative = np.zeros((RELATIVE_ROWS, exact.shape[2]), dtype=exact.dtype)
    relative[RELATIVE_OF] = exact
    return relative if np.array_equal(relative[RELATIVE_OF], exact) else None


def write_check_table(q, sfens_path, rows_path, out_path):
    """For the first positions of rows_path, the evaluation by the engine's integer arithmetic beside
    their SFEN from sfens_path (the same positions, as `tavum-selfplay features --sfens` writes them)."""
    sfens = [line.strip() for line in open(sfens_path) if line.strip()]
    check = np.fromfile(rows_path, dtype=ROW, count=len(sfens))
    values = quantised_evaluation(q, check["features"])
    with open(out_path, "w") as f:
        for value, sfen in zip(values, sfens):
            f.write(f"{value}\t{sfen}\n")


def quantised_evaluation(q, features, chunk=4000):
    """The engine's integer arithmetic on the quantised parameters, for rows of features: its
    evaluation with the default FV_SCALE 16. Only the units the first layer reads are summed (an unread
    unit changes nothing), a few thousand rows at a time."""
    read = np.flatnonzero(np.any(q["l1_weight"].reshape(16, 2, HALF) != 0, axis=(0, 1)))
    exact = q.get("exact")
    parts = {
        "ft_bias": q["ft_bias"][read].astype(np.int32),
        "piece": np.ascontiguousarray(q["piece"][:, read]),
        "king": np.ascontiguousarray(q["king"][:, :, read]),
        "exact": None if exact is None else np.ascontiguousarray(
            np.concatenate([exact, np.zeros(exact.shape[:2] + (HALF - exact.shape[2],), np.int16)], axis=2)[:, :, read]),
        "l1_weight": q["l1_weight"].reshape(16, 2, HALF)[:, :, read].reshape(16, -1).astype(np.int64),
    }
    return np.concatenate([quantised_chunk(q, parts, features[i:i + chunk]) for i in range(0, len(features), chunk)])


def quantised_chunk(q, parts, features):
    def half(king_square, pieces):
        bucket = BUCKET_OF[king_square]
        acc = parts["ft_bias"][None, :] + parts["piece"][pieces].sum(1, dtype=np.int32)
        acc += parts["king"][bucket[:, None], pieces].sum(1, dtype=np.int32)
        if parts["exact"] is not None:
            acc += parts["exact"][king_square[:, None], pieces].sum(1, dtype=np.int32)
        return ((acc.astype(np.int64) + 32768) % 65536) - 32768  # the engine sums in 16 bits
    own = half(features[:, 0, 0].astype(np.int64), features[:, 0, 1:].astype(np.int64))
    other = half(features[:, 1, 0].astype(np.int64), features[:, 1, 1:].astype(np.int64))
    x = np.clip(np.concatenate([own, other], axis=1), 0, 127)
    a1 = q["l1_bias"].astype(np.int64) + x @ parts["l1_weight"].T
    y1 = np.clip(a1 >> 7, 0, 127)
    a2 = q["l2_bias"].astype(np.int64) + y1 @ q["l2_weight"].astype(np.int64).T
    y2 = np.clip(a2 >> 6, 0, 127)
    raw = q["output_bias"].astype(np.int64)[0] + y2 @ q["output_weight"].astype(np.int64)
    return np.clip(np.trunc(raw / 16).astype(np.int64), -31753, 31753)


def split_off_last_games(files, fraction):
    """Training and held-out rows: the held-out ones are the last rows of each file, so whole games (all
    but the one the cut falls in). Positions of one game share its result and most of their pieces; held
    out one by one, a model large enough to know the games would be judged on games it trained on."""
    train, test = [], []
    for rows in files:
        held = max(1, int(len(rows) * fraction))
        train.append(rows[:-held])
        test.append(rows[-held:])
    return np.concatenate(train), np.concatenate(test)


def targets(rows, blend):
    search = torch.sigmoid(torch.from_numpy(rows["score"].astype(np.float32)) / WIN_RATE_SCALE)
    outcome = torch.from_numpy((rows["result"].astype(np.float32) + 1) / 2)
    return blend * search + (1 - blend) * outcome


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--rows", action="append")
    p.add_argument("--out")
    p.add_argument("--epochs", type=int, default=8)
    p.add_argument("--batch", type=int, default=4096)
    p.add_argument("--learning-rate", type=float, default=2e-3)
    p.add_argument("--blend", type=float, default=0.75, help="weight of the search score against the result")
    p.add_argument("--held-out", type=float, default=0.05, help="the share of each file's last games held out")
    p.add_argument("--weight-decay", type=float, default=0.0, help="L2 pull of the feature rows back to their start")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--threads", type=int, default=4)
    p.add_argument("--init", help="start from this compact network")
    p.add_argument("--buckets", type=int, choices=BUCKET_CHOICES, default=4,
                   help="king buckets of the network trained (an --init network's are refined to them)")
    p.add_argument("--model", choices=["full", "positional", "both-sides"], default="full",
                   help="train the whole network, or a piece-square correction on the --init network's balance "
                        "seen from the side to move (positional) or from both sides (both-sides)")
    p.add_argument("--units", type=int, default=HALF,
                   help="--model full: the transformer units trained, the first ones (the rest stay zero)")
    p.add_argument("--exact-king", action="store_true",
                   help="--model full: a row per piece feature and exact king square too (written as TVCNET02)")
    p.add_argument("--relative-king", action="store_true",
                   help="--model full: a row per board piece's kind and its file and rank from the own king, "
                        "which every king square shares (written as exact rows, TVCNET02)")
    p.add_argument("--held-out-rows", action="append",
                   help="rows of games kept apart (a seed of their own): held out instead of each file's last games")
    p.add_argument("--match-scale", type=float, default=0.0, metavar="WEIGHT",
                   help="weight of the loss that keeps each batch's mean |evaluation| at the --init network's "
                        "mean on the held-out rows (relative difference, squared)")
    p.add_argument("--integer-floors", action="store_true",
                   help="--model full: the floats shift each layer's outputs down by half an integer step, as "
                        "the engine's integer layers do on average")
    p.add_argument("--integer-forward", action="store_true",
                   help="--model full: the forward pass is the engine's integer arithmetic (every parameter at "
                        "its integer step, every layer's output floored), the gradient passing through the "
                        "rounding; instead of --integer-floors")
    p.add_argument("--keep-best", action="store_true",
                   help="--out is the epoch whose engine integers have the lowest held-out loss, not the last")
    p.add_argument("--check-sfens")
    p.add_argument("--check-rows")
    p.add_argument("--check-out")
    p.add_argument("--check-network", metavar="NET.tvcnet",
                   help="train nothing: write the --check-out table of this compact network")
    a = p.parse_args()
    if a.check_out and not (a.check_sfens and a.check_rows):
        p.error("--check-out needs --check-sfens and --check-rows")
    if a.check_network:
        if not a.check_out:
            p.error("--check-network needs --check-out")
        write_check_table(read_integers(a.check_network), a.check_sfens, a.check_rows, a.check_out)
        print(f"wrote {a.check_out}", flush=True)
        return
    if not a.rows or not a.out:
        p.error("--rows and --out are required")
    torch.manual_seed(a.seed)
    torch.set_num_threads(a.threads)
    rng = np.random.default_rng(a.seed)

    rows = [np.fromfile(path, dtype=ROW) for path in a.rows]
    if a.held_out_rows:
        train = np.concatenate(rows)
        test = np.concatenate([np.fromfile(path, dtype=ROW) for path in a.held_out_rows])
    else:
        train, test = split_off_last_games(rows, a.held_out)
    del rows
    print(f"train: {len(train)} positions, held out: {len(test)}", flush=True)
    test_t = targets(test, a.blend)

    set_buckets(a.buckets)
    if a.model != "full" and (a.units != HALF or a.exact_king or a.relative_king):
        p.error("--units, --exact-king and --relative-king are for --model full")
    if not 16 <= a.units <= HALF:
        p.error(f"--units must lie between 16 and {HALF}")
    net = Network(a.units if a.model == "full" else HALF, a.exact_king, a.relative_king)
    if a.integer_floors:
        if a.model != "full":
            p.error("--integer-floors is for --model full")
        net.floor_shift = 0.5 / 127
    if a.integer_forward:
        if a.model != "full" or a.integer_floors:
            p.error("--integer-forward is for --model full, without --integer-floors")
        net.integer_forward = True
    init_q = None
    if a.init:
        read_compact(a.init, net, a.buckets)
        init_q = quantised(net)
    if a.model in ("positional", "both-sides"):
        if not a.init:
            sys.exit(f"--model {a.model} needs --init BASE.tvcnet (tavum-nngen --mode material --format compact)")
        net = PositionalCorrection(quantised(net), both_sides=a.model == "both-sides")
    elif a.init:
        grown = revive_unused_units(net, a.seed)
        print(f"units: {net.units} trained, {grown} of them grown from zero", flush=True)
    loss_of = lambda e, t: torch.mean((torch.sigmoid(e / WIN_RATE_SCALE) - t) ** 2)
    # The blend mixes two teachers; each one's loss alone tells a better reading of the position (the
    # search's) from one that only learnt which games were won.
    test_score, test_result = targets(test, 1.0), targets(test, 0.0)
    against_each = lambda e: (f"score alone {loss_of(torch.from_numpy(e), test_score).item():.5f}, "
                              f"result alone {loss_of(torch.from_numpy(e), test_result).item():.5f}")
    if init_q is not None:
        init_eval = quantised_evaluation(init_q, test["features"]).astype(np.float32)
        init_scale = float(np.mean(np.abs(init_eval)))
        print(f"the --init network on the held-out rows: loss {loss_of(torch.from_numpy(init_eval), test_t).item():.5f} "
              f"({against_each(init_eval)}), mean |eval| {init_scale:.0f}", flush=True)
    elif a.match_scale:
        p.error("--match-scale needs --init")
    # The pull back to where training started (the --init network's rows, zero for a unit it did not
    # use or a correction) is for the feature rows, the parameters most of which few positions reach;
    # the layers' weights carry the scale the evaluation is read in and are left as they learn.
    # Not the king-relative rows: each of them stands for many king squares, so the positions reach it
    # often; pulled, they stayed within two integer steps and the network 0.0006 worse on the held-out
    # games.
    rows_parameters = [net.piece.weight, net.king.weight]
    exact = getattr(net, "exact", None)
    dense = net.dense_parameters() if isinstance(net, Network) else list(net.parameters())
    optimisers = [torch.optim.Adam(dense, lr=a.learning_rate)]
    if exact is not None:
        optimisers.append(torch.optim.SparseAdam([exact.weight], lr=a.learning_rate))
    start_rows = [r.detach().clone() for r in rows_parameters] if a.weight_decay else []

    def evaluate(features, chunk=8192):
        with torch.no_grad():
            return torch.cat([net(torch.from_numpy(features[i:i + chunk].astype(np.int64)))
                              for i in range(0, len(features), chunk)])

    best = None  # (the engine's held-out loss, epoch, integers)
    for epoch in range(1, a.epochs + 1):
        started = time.monotonic()
        order = rng.permutation(len(train))
        net.train()
        total = 0.0
        for start in range(0, len(order), a.batch):
            batch = train[order[start:start + a.batch]]
            x = torch.from_numpy(batch["features"].astype(np.int64))
            evaluation = net(x)
            loss = loss_of(evaluation, targets(batch, a.blend))
            if a.match_scale:
                # The search's margins are tuned to the scale it has played at: a network that reads
                # positions a third smaller prunes and extends differently. The output layer alone
                # cannot take the difference (its weights stand at their limit in a network grown from
                # the material one), so the whole network learns the scale.
                loss = loss + a.match_scale * (evaluation.abs().mean() / init_scale - 1) ** 2
            for o in optimisers:
                o.zero_grad()
            loss.backward()
            if a.weight_decay:
                with torch.no_grad():
                    for r, start_r in zip(rows_parameters, start_rows):
                        r.grad += a.weight_decay * (r - start_r)
            for o in optimisers:
                o.step()
            if exact is not None and a.weight_decay:
                net.pull_exact_rows(a.weight_decay)
            net.clip_to_integers()
            total += loss.item() * len(batch)
        for o in optimisers:
            for group in o.param_groups:
                group["lr"] *= 0.7
        net.eval()
        seconds = time.monotonic() - started
        q = quantised(net)
        held_loss = loss_of(evaluate(test["features"]), test_t).item()
        write_compact(q, f"{a.out}.epoch{epoch}")
        # The engine plays the rounded integers, not the floats trained: their loss is the one that counts.
        engine_eval = quantised_evaluation(q, test["features"]).astype(np.float32)
        engine_loss = loss_of(torch.from_numpy(engine_eval), test_t).item()
        print(f"epoch {epoch}: train loss {total / len(train):.5f}, held-out loss {held_loss:.5f} "
              f"(the engine's integers {engine_loss:.5f}; {against_each(engine_eval)}), mean |eval| {np.mean(np.abs(engine_eval)):.0f}, "
              f"{seconds:.0f} s ({len(train) / seconds:.0f} rows/s)", flush=True)
        if best is None or engine_loss < best[0]:
            best = (engine_loss, epoch, q)
    q = quantised(net)
    if a.keep_best and best is not None:
        # Rounding moves the integers' loss from epoch to epoch more than training does near the end.
        print(f"kept epoch {best[1]} (the engine's integers {best[0]:.5f})", flush=True)
        q = best[2]
    write_compact(q, a.out)
    if a.check_out:
        write_check_table(q, a.check_sfens, a.check_rows, a.check_out)
    print(f"wrote {a.out}", flush=True)


if __name__ == "__main__":
    main()
