#!/usr/bin/env python3
"""How well an engine mates a lone king in makruk: plays the engine against itself over the xboard
protocol from random positions of White's king and PIECES against Black's lone king, White to
move, each move searched for MOVETIME seconds, and counts the games White mates within the fifty
moves (100 plies; no capture or pawn move resets the count once the pieces are alone).

    tools/makruk_mates.py [--positions 10] [--seed 1] [--movetime 0.1] PIECES ENGINE...

PIECES are White's pieces but its king (R N S M P, for example NM for knight and met); each ENGINE
is a command line (for example "build/quarn --play tuned") and plays the same positions. Prints
one line per game (position, plies, result) and each engine's mates and mean length.
"""
import argparse
import random
import shlex
import subprocess
import sys
import os

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from makruk_endings import targets  # noqa: E402

PLY_LIMIT = 100


def random_position(rng, pieces):
    squares = [(f, r) for f in range(8) for r in range(8)]
    while True:
        chosen = rng.sample(squares, len(pieces) + 2)
        white_king, black_king = chosen[0], chosen[1]
        if max(abs(white_king[0] - black_king[0]), abs(white_king[1] - black_king[1])) < 2:
            continue
        board = {white_king: "K", black_king: "k"}
        board.update(zip(chosen[2:], pieces))
        # White pawns stand on the ranks they can reach, below the promotion rank.
        if any(p == "P" and not 2 <= q[1] <= 4 for q, p in board.items()):
            continue
        # Black, not to move, must not stand in check.
        if any(black_king in targets(board, q, p, True) for q, p in board.items() if p != "k"):
            continue
        return board


def fen(board):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            piece = board.get((f, r))
            if piece:
                row += (str(empty) if empty else "") + piece
                empty = 0
            else:
                empty += 1
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + " w - - 0 1"


def play(command, position, movetime):
    """Plies until the game ended and the result line, or None when the limit came first."""
    engine = subprocess.Popen(
        shlex.split(command), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1
    )

    def send(line):
        engine.stdin.write(line + "\n")
        engine.stdin.flush()

    try:
        for line in ("xboard", "protover 2", "variant makruk", "force", "setboard " + position,
                     "st %s" % movetime):
            send(line)
        plies = 0
        while plies < PLY_LIMIT:
            # The engine plays the side to move, then is stopped so that it plays the other next.
            send("go")
            while True:
                line = engine.stdout.readline()
                if not line:
                    return plies, "engine ended"
                if line.startswith(("1-0", "0-1", "1/2-1/2")):
                    return plies, line.strip()
                if line.startswith("move "):
                    break
            send("force")
            plies += 1
        return plies, None
    finally:
        engine.kill()
        engine.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--positions", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--movetime", default="0.1")
    parser.add_argument("pieces")
    parser.add_argument("engines", nargs="+")
    args = parser.parse_args()
    if not args.pieces or any(p not in "RNSMP" for p in args.pieces):
        parser.error("PIECES are letters of R N S M P")
    rng = random.Random(args.seed)
    positions = [fen(random_position(rng, args.pieces)) for _ in range(args.positions)]
    summary = []
    for command in args.engines:
        mates, plies_of_mates = 0, 0
        for position in positions:
            plies, result = play(command, position, args.movetime)
            mated = result is not None and result.startswith("1-0")
            mates += mated
            plies_of_mates += plies if mated else 0
            print("%-40s %3d  %s" % (position, plies, result or "no mate in fifty moves"), flush=True)
        mean = "%.1f plies" % (plies_of_mates / mates) if mates else "-"
        summary.append("%s: %d of %d mated, mean %s" % (command, mates, len(positions), mean))
    print()
    print("\n".join(summary))
    return 0


if __name__ == "__main__":
    sys.exit(main())
