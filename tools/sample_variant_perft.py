#!/usr/bin/env python3
"""Perft counts for the variants of data/variants.txt that Fairy-Stockfish also plays.

    tools/sample_variant_perft.py > tests/data/variants/sample_perft.txt

For each variant: its start position and positions reached by random play from it (a fixed
seed, so the table is reproducible), counted by Fairy-Stockfish to the largest depth that stays
under LIMIT leaves. Both programs letter every piece alike in these variants, so positions pass
unchanged.
"""
import random
import sys

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from random_start_perft import Engine  # noqa: E402

LIMIT = 150000
RANDOM_POSITIONS = 4

# Quarn's variant name, Fairy-Stockfish's UCI_Variant, start position.
VARIANTS = [
    ("Embassy chess (10x8)", "embassy", "rnbqkcabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKCABNR w KQkq - 0 1"),
    ("Centaur chess (10x8)", "centaur", "rcnbqkbncr/pppppppppp/10/10/10/10/PPPPPPPPPP/RCNBQKBNCR w KQkq - 0 1"),
    ("Shako (10x10)", "shako", "c8c/ernbqkbnre/pppppppppp/10/10/10/10/PPPPPPPPPP/ERNBQKBNRE/C8C w KQkq - 0 1"),
    ("Modern chess (9x9)", "modern", "rnbqkmbnr/ppppppppp/9/9/9/9/9/PPPPPPPPP/RNBMKQBNR w KQkq - 0 1"),
    ("Chancellor chess (9x9)", "chancellor", "rnbqkcnbr/ppppppppp/9/9/9/9/9/PPPPPPPPP/RNBQKCNBR w KQkq - 0 1"),
    ("Chigorin chess (8x8)", "chigorin", "rbbqkbbr/pppppppp/8/8/8/8/PPPPPPPP/RNNCKNNR w KQkq - 0 1"),
    ("ASEAN chess (8x8)", "asean", "rnbqkbnr/8/pppppppp/8/8/PPPPPPPP/8/RNBQKBNR w - - 0 1"),
    ("Almost chess (8x8)", "almost", "rnbckbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBCKBNR w KQkq - 0 1"),
    ("No-castling chess (8x8)", "nocastle", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"),
    ("Stalemate-win chess (8x8)", "chess", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("Hoppel-Poppel (8x8)", "hoppelpoppel", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("New Zealand chess (8x8)", "newzealand", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("Shatar (8x8)", "shatar", "rnbjkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBJKBNR w - - 0 1"),
    ("Ai-wok (8x8)", "ai-wok", "rnsaksnr/8/pppppppp/8/8/PPPPPPPP/8/RNSKASNR w - - 0 1"),
    ("Carrera chess (10x8)", "capablanca", "rcnbqkbnar/pppppppppp/10/10/10/10/PPPPPPPPPP/RCNBQKBNAR w - - 0 1"),
    ("Bird chess (10x8)", "capablanca", "rnbcqkabnr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBCQKABNR w KQkq - 0 1"),
    ("Peasants' Revolt (8x8)", "chess", "1nn1k1n1/4p3/8/8/8/8/PPPPPPPP/4K3 w - - 0 1"),
]


class PlainEngine(Engine):
    def __init__(self, variant):
        super().__init__(variant)
        self.send("setoption name UCI_Chess960 value false")
        self.send("setoption name UCI_Variant value " + variant)


def counts(engine, fen):
    out = []
    for depth in range(1, 6):
        n = engine.perft(fen, depth)[0]
        if n > LIMIT and depth > 2:
            break
        out.append(";D%d %d" % (depth, n))
        if n > LIMIT:
            break
    return " ".join(out)


def main():
    rng = random.Random(25)
    for name, variant, start in VARIANTS:
        engine = PlainEngine(variant)
        print("Variant: %s (UCI_Variant %s)" % (name, variant))
        positions = [start]
        while len(positions) < 1 + RANDOM_POSITIONS:
            played = []
            for _ in range(rng.randrange(8, 40)):
                fen = engine.fen_after(start, played) if played else start
                moves = engine.perft(fen, 1)[1]
                if not moves:
                    break
                played.append(rng.choice(moves))
            fen = engine.fen_after(start, played)
            if engine.perft(fen, 1)[0] and fen not in positions:
                positions.append(fen)
        for fen in positions:
            print("%s %s" % (fen, counts(engine, fen)))
        engine.send("quit")


if __name__ == "__main__":
    main()
