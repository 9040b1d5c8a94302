#!/usr/bin/env python3
"""Perft tables for the shuffled-start variants, counted by Fairy-Stockfish (UCI_Chess960).

    tools/random_start_perft.py fischerandom 60 60 3 > tests/data/perft/fischerandom.txt
    tools/random_start_perft.py caparandom 24 0 3 > tests/data/perft/caparandom.txt

Arguments: variant, start positions, midgame positions (reached by random play that favours
castling), depth. The first start positions are fixed ones with every castling geometry; the
rest are shuffled with a fixed seed, so that the table is reproducible.
"""
import random
import subprocess
import sys

ENGINE = "/usr/games/fairy-stockfish"


class Engine:
    def __init__(self, variant):
        self.p = subprocess.Popen([ENGINE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name UCI_Chess960 value true")
        self.send("setoption name UCI_Variant value " + variant)
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait(self, token):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise SystemExit("engine ended")
            lines.append(line.strip())
            if line.startswith(token):
                return lines

    def perft(self, fen, depth):
        self.send("position fen " + fen)
        self.send("go perft %d" % depth)
        lines = self.wait("Nodes searched")
        count = int(lines[-1].split(":")[1])
        moves = [l.split(":")[0] for l in lines[:-1] if ":" in l and l.split(":")[1].strip().isdigit()]
        return count, moves

    def fen_after(self, fen, moves):
        self.send("position fen %s moves %s" % (fen, " ".join(moves)))
        self.send("d")
        for line in self.wait("Checkers"):
            if line.startswith("Fen:"):
                return line[5:].strip()


def shuffled(files, rng):
    """A back rank with the king between the rooks and the bishops on squares of both colours
    (and, on ten files, the queen and the archbishop too)."""
    while True:
        rank = [None] * files
        light = rng.randrange(0, files, 2)
        dark = rng.randrange(1, files, 2)
        rank[light] = rank[dark] = "b"
        free = [i for i in range(files) if rank[i] is None]
        if files == 10:
            q = rng.choice([i for i in free if i % 2 == 0])
            a = rng.choice([i for i in free if i % 2 == 1])
            pair = ["q", "a"]
            rng.shuffle(pair)
            rank[q], rank[a] = pair
            rest = ["c", "n", "n"]
        else:
            rest = ["q", "n", "n"]
        free = [i for i in range(files) if rank[i] is None]
        rng.shuffle(rest)
        for piece in rest:
            rank[free.pop(rng.randrange(len(free)))] = piece
        free = [i for i in range(files) if rank[i] is None]
        for i, piece in zip(free, "rkr"):
            rank[i] = piece
        return "".join(rank)


def start_fen(rank, shredder=True):
    files = len(rank)
    rooks = [i for i, c in enumerate(rank) if c == "r"]
    if shredder:
        rights = "".join(chr(ord("A") + f) for f in reversed(rooks))
        rights += rights.lower()
    else:
        rights = "KQkq"
    pawns = "p" * files
    empty = str(files)
    return "%s/%s/%s/%s/%s/%s/%s/%s w %s - 0 1" % (
        rank, pawns, empty, empty, empty, empty, pawns.upper(), rank.upper(), rights)


# Fixed geometries: king next to either rook, king already on its destination, rook already on
# its destination, both at once, king and rook exchanging squares.
FIXED = {
    8: ["rkrnbbqn", "nrknbqrb", "qbbnrkrn", "rknrbbqn", "bbqrknrn", "nrbbqkrn", "rnkrbbqn",
        "brnqkbrn", "rqkrbbnn", "nqbrkrbn", "rnbqkbnr", "bnrbkrqn", "qrnkrbbn", "nbrkrqbn",
        "rkqbbnnr", "rbbnqnkr", "qnrbbnkr", "rbbqnkrn"],
    10: ["rkrnbbqnac", "arnbbqkrnc", "rnabqkbcnr", "qbbnrkrnac", "rcakbbqnnr", "nrcbbakqnr",
         "rnkrbbqacn", "crkbbrqnan"],
}


def main():
    variant, starts, midgames, depth = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    files = 10 if variant == "caparandom" else 8
    rng = random.Random(960 + files)
    engine = Engine(variant)
    ranks = list(FIXED[files])
    while len(ranks) < starts:
        r = shuffled(files, rng)
        if r not in ranks:
            ranks.append(r)
    positions = [start_fen(r, shredder=(i % 4 != 3)) for i, r in enumerate(ranks[:starts])]
    # Midgame positions: random play in which castling, when legal, is played half the time and
    # king and rook moves are avoided, so that many positions keep or use castling rights.
    while midgames > 0:
        fen = start_fen(rng.choice(ranks[:starts]))
        played = []
        for _ in range(rng.randrange(6, 28)):
            _, moves = engine.perft(engine.fen_after(fen, played) if played else fen, 1)
            if not moves:
                break
            board = engine.fen_after(fen, played) if played else fen
            back = board.split()[0].split("/")
            castles = [m for m in moves if is_castling(m, back)]
            if castles and rng.random() < 0.5:
                played.append(rng.choice(castles))
                continue
            quiet = [m for m in moves if piece_at(back, m[:len(m) - 2 if m[-1].isdigit() else len(m)]) not in "kKrR"]
            played.append(rng.choice(quiet or moves))
        position = engine.fen_after(fen, played)
        if position.split()[2] == "-" or position in positions:
            continue
        positions.append(position)
        midgames -= 1
    for fen in positions:
        counts = " ".join(";D%d %d" % (d, engine.perft(fen, d)[0]) for d in range(1, depth + 1))
        print("%s %s" % (fen, counts))
    engine.send("quit")


def expand(rank_text):
    out = ""
    digits = ""
    for c in rank_text + " ":
        if c.isdigit():
            digits += c
            continue
        if digits:
            out += "." * int(digits)
            digits = ""
        if c != " ":
            out += c
    return out


def square(text):
    """'e10' -> (file, rank from 0)."""
    return ord(text[0]) - ord("a"), int(text[1:]) - 1


def split_move(move):
    i = 1
    while move[i].isdigit():
        i += 1
    return move[:i], move[i:]


def piece_at(back, move_or_square):
    origin = split_move(move_or_square)[0] if len(move_or_square) > 3 and not move_or_square[1:].isdigit() else move_or_square
    f, r = square(origin)
    rows = [expand(row) for row in back]
    return rows[len(rows) - 1 - r][f]


def is_castling(move, back):
    origin, rest = split_move(move)
    target = rest.rstrip("qrbnacme")
    return piece_at(back, origin) in "kK" and piece_at(back, target) in ("rR" if piece_at(back, origin) == "K" else "r") and \
        ((piece_at(back, origin) == "K") == (piece_at(back, target) == "R"))


if __name__ == "__main__":
    main()
