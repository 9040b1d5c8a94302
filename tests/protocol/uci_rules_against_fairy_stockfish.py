#!/usr/bin/env python3
"""The rules behind every variant name Quarn shares with Fairy-Stockfish over UCI are
Fairy-Stockfish's: both engines list the legal moves (`go perft 1`) of the same positions, move
for move in UCI spelling, along random games from the start position and from shuffled starts,
and count the moves two plies deep below each move of the games' last positions, given by
their position text as Fairy-Stockfish writes it. Where Fairy-Stockfish ends a game by a rule of
its own (a bare king loses in its courier chess, not in Quarn's), the game ends there.

Usage: uci_rules_against_fairy_stockfish.py QUARN [GAMES] [SEED]
Exit status 77 (skipped) when fairy-stockfish is not installed."""

import os
import random
import shutil
import subprocess
import sys

# (name in both engines, shuffled start: files of the back rank, or 0)
VARIANTS = [
    ("chess", 0), ("fischerandom", 8), ("capablanca", 0), ("caparandom", 10), ("gothic", 0),
    ("janus", 0), ("courier", 0), ("shatranj", 0), ("makruk", 0), ("knightmate", 0),
    ("xiangqi", 0), ("grand", 0), ("amazon", 0), ("pocketknight", 0),
]


class Engine:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.read_until(lambda line: line == "uciok")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read_until(self, done):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("engine ended; output so far: %r" % lines)
            line = line.rstrip("\n")
            lines.append(line)
            if done(line):
                return lines

    def variant(self, name):
        self.send("setoption name UCI_Variant value " + name)

    def divide(self, position, depth):
        """Move -> count below it, and the total."""
        self.send("position " + position)
        self.send("go perft %d" % depth)
        lines = self.read_until(lambda line: line.startswith("Nodes searched:"))
        moves = {}
        for line in lines[:-1]:
            if ": " in line and not line.startswith("info"):
                move, count = line.split(": ")
                moves[move] = int(count)
        return moves, int(lines[-1].split(":")[1])

    def fen(self, position):
        self.send("position " + position)
        self.send("d")
        self.send("isready")
        return next(line for line in self.read_until(lambda line: line == "readyok")
                    if line.startswith("Fen: "))[5:]

    def close(self):
        self.send("quit")
        self.process.wait(timeout=30)


def shuffled_start(files, rng):
    """A shuffled back rank (bishops on both colours, the king between the rooks; on ten files
    the archbishop and chancellor too) with castling by rook files."""
    while True:
        rank = list("RNBQKBNR" if files == 8 else "RNABQKBCNR")
        rng.shuffle(rank)
        bishops = [i for i, p in enumerate(rank) if p == "B"]
        rooks = [i for i, p in enumerate(rank) if p == "R"]
        king = rank.index("K")
        if bishops[0] % 2 != bishops[1] % 2 and rooks[0] < king < rooks[1]:
            break
    back = "".join(rank)
    castling = "".join(chr(ord("A") + f) for f in reversed(rooks))
    castling += castling.lower()
    empty = "/".join([str(files)] * 4)
    return "fen %s/%s/%s/%s/%s w %s - 0 1" % (back.lower(), "p" * files, empty, "P" * files, back,
                                              castling)


def bare_king(fen):
    """True when a side has nothing but its king (the placement field of the position text)."""
    placement = fen.split()[0]
    return any(not [c for c in placement if c.isalpha() and c.lower() != "k" and is_side(c)]
               for is_side in (str.isupper, str.islower))


class GameOver(Exception):
    """Fairy-Stockfish ends the game by a rule of its own that Quarn's variant does not have."""


def compare(name, position, quarn, fsf, depth):
    q_moves, q_total = quarn.divide(position, depth)
    f_moves, f_total = fsf.divide(position, depth)
    if q_moves == f_moves and q_total == f_total:
        return f_moves
    # Courier chess: a bare king has lost there (and the game is over, so no move is listed);
    # Quarn's courier plays on. The moves are the same wherever both play.
    if name == "courier" and f_total == 0 and bare_king(fsf.fen(position)):
        raise GameOver()
    only_q = sorted(set(q_moves) - set(f_moves))
    only_f = sorted(set(f_moves) - set(q_moves))
    counts = sorted(m for m in set(q_moves) & set(f_moves) if q_moves[m] != f_moves[m])
    raise AssertionError("%s, position %s, depth %d: Quarn %d, Fairy-Stockfish %d; only Quarn: %s; "
                         "only Fairy-Stockfish: %s; other counts: %s"
                         % (name, position, depth, q_total, f_total, only_q, only_f, counts))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    fsf_path = shutil.which("fairy-stockfish") or "/usr/games/fairy-stockfish"
    if not os.access(fsf_path, os.X_OK):
        print("quarn test skipped: fairy-stockfish is not installed (apt-get install fairy-stockfish)")
        return 77
    games = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    quarn, fsf = Engine([sys.argv[1]]), Engine([fsf_path])
    try:
        for name, files in VARIANTS:
            quarn.variant(name)
            fsf.variant(name)
            compare(name, "startpos", quarn, fsf, 3)
            positions = ended = 0
            for game in range(games):
                start = shuffled_start(files, rng) if files and game % 2 else "startpos"
                moves = []
                try:
                    for _ in range(rng.randrange(8, 120)):
                        position = start + (" moves " + " ".join(moves) if moves else "")
                        legal = compare(name, position, quarn, fsf, 1)
                        positions += 1
                        if not legal:
                            break
                        moves.append(rng.choice(sorted(legal)))
                    position = start + (" moves " + " ".join(moves) if moves else "")
                    compare(name, "fen " + fsf.fen(position), quarn, fsf, 2)
                except GameOver:
                    ended += 1
            print("%-13s start position and %d positions of %d random games: the same moves%s"
                  % (name, positions, games,
                     "; %d games ended by the bare-king rule" % ended if ended else ""))
    except AssertionError as error:
        print("FAILED:", error)
        return 1
    finally:
        quarn.close()
        fsf.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
