#!/usr/bin/env python3
"""Reads the log of `match` and tells, for each game A lost by checkmate, whether A was ahead on
material a few plies before it was mated: the losses to attacks on the king that material does not
show. Material counts the pieces on the board and in hand (pawn 1, lance 3, knight 4, silver 5, gold
6, bishop 8, rook 10; promoted pawn, lance, knight and silver 6, horse 10, dragon 12).

    mated_while_ahead.py [--plies-before 10] MATCH.log
"""
import argparse
import re

VALUE = {"P": 1, "L": 3, "N": 4, "S": 5, "G": 6, "B": 8, "R": 10, "K": 0,
         "+P": 6, "+L": 6, "+N": 6, "+S": 6, "+B": 10, "+R": 12}
START = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL"


def board_of(sfen_board):
    """{(file, rank): (colour, piece)} with colour 0 Black (upper case), 1 White."""
    board = {}
    for rank, row in enumerate(sfen_board.split("/"), start=1):
        file, promoted = 9, False
        for c in row:
            if c.isdigit():
                file -= int(c)
            elif c == "+":
                promoted = True
            else:
                board[(file, rank)] = (0 if c.isupper() else 1, ("+" if promoted else "") + c.upper())
                file, promoted = file - 1, False
    return board


def material_after(moves, plies):
    """Black's material minus White's after the first `plies` moves from the even start."""
    board, hands = board_of(START), [[], []]
    for n, move in enumerate(moves[:plies]):
        side = n % 2
        to = (int(move[2]), ord(move[3]) - ord("a") + 1)
        if move[1] == "*":
            hands[side].remove(move[0])
            board[to] = (side, move[0])
            continue
        frm = (int(move[0]), ord(move[1]) - ord("a") + 1)
        colour, piece = board.pop(frm)
        if to in board:
            hands[side].append(board[to][1].lstrip("+"))
        board[to] = (colour, "+" + piece if move.endswith("+") else piece)
    total = [sum(VALUE[p] for p in hand) for hand in hands]
    for colour, piece in board.values():
        total[colour] += VALUE[piece]
    return total[0] - total[1]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--plies-before", type=int, default=10)
    p.add_argument("log")
    a = p.parse_args()
    text = open(a.log).read()
    games = re.findall(r"^game\s+\d+: A plays (black|white) from .*?: (.*?)\n\s+position sfen \S+ b - 1 moves (.*)$",
                       text, re.M)
    losses = ahead = 0
    for colour, result, moves in games:
        if not result.startswith("B wins by checkmate"):
            continue
        moves = moves.split()
        losses += 1
        balance = material_after(moves, max(0, len(moves) - a.plies_before))
        if (balance if colour == "black" else -balance) > 0:
            ahead += 1
    print(f"{losses} losses by checkmate, {ahead} of them ahead on material {a.plies_before} plies before the mate")


if __name__ == "__main__":
    main()
