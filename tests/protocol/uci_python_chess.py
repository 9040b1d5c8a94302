#!/usr/bin/env python3
"""python-chess drives Quarn through chess.engine.popen_uci, as lichess-bot and scripts do: the
options lichess-bot sets, games in orthodox chess and in Chess960 (python-chess checks every move
and every line the engine sends against its own board), pondering, analysis with several lines and with chosen root moves, and a ping.

Usage: uci_python_chess.py QUARN
Exit status 77 (skipped) when python-chess cannot be found (tests/vendor/python-chess, or
../shared/vendor/python-chess beside the repository)."""

import logging
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
for candidate in (os.path.join(ROOT, "tests", "vendor", "python-chess"),
                  os.path.join(os.path.dirname(ROOT), "shared", "vendor", "python-chess")):
    if os.path.isdir(os.path.join(candidate, "chess")):
        sys.path.insert(0, candidate)
        break
try:
    import chess
    import chess.engine
except ImportError:
    print("quarn test skipped: python-chess not found (tests/vendor/python-chess)")
    sys.exit(77)


class Complaints(logging.Handler):
    """python-chess logs what it cannot use from the engine (an illegal move in a line, an
    unexpected line) as warnings or errors: each is a failure here."""

    def __init__(self):
        super().__init__(logging.WARNING)
        self.messages = []

    def emit(self, record):
        self.messages.append(record.getMessage())


def play(engine, board, plies, limit, ponder=False):
    for _ in range(plies):
        if board.is_game_over():
            break
        result = engine.play(board, limit, ponder=ponder, info=chess.engine.INFO_ALL)
        assert result.move in board.legal_moves, (board.fen(), result.move)
        board.push(result.move)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    complaints = Complaints()
    logging.getLogger("chess.engine").addHandler(complaints)
    engine = chess.engine.SimpleEngine.popen_uci([sys.argv[1]], timeout=30)
    try:
        assert engine.id["name"].startswith("Quarn"), engine.id
        for name in ("UCI_Variant", "UCI_Chess960", "Hash", "Threads", "MultiPV", "Ponder",
                     "Move Overhead", "Clear Hash", "VariantPath"):
            assert name in engine.options, name
        assert "chess" in engine.options["UCI_Variant"].var
        engine.configure({"Hash": 16, "Threads": 2, "Move Overhead": 100})

        # An orthodox game on the clock, with pondering.
        board = chess.Board()
        play(engine, board, 16, chess.engine.Limit(white_clock=5, black_clock=5, white_inc=0.05,
                                                    black_inc=0.05), ponder=True)

        # Chess960 from a shuffled start: castling is written as the king taking its rook.
        board = chess.Board.from_chess960_pos(518 - 100)
        board.push_san("e4")
        board.push_san("e5")
        play(engine, board, 20, chess.engine.Limit(time=0.05))

        # A position where castling is the engine's best move either way.
        for chess960 in (False, True):
            board = chess.Board("r3k2r/pppq1ppp/2npbn2/4p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1",
                                chess960=chess960)
            result = engine.play(board, chess.engine.Limit(depth=4))
            assert result.move in board.legal_moves, result.move

        # Analysis until stopped, with depth, score and a legal line.
        board = chess.Board("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3")
        info = engine.analyse(board, chess.engine.Limit(depth=6))
        assert info["depth"] >= 5 and "score" in info and info["pv"], info
        with engine.analysis(board) as analysis:
            for i, _ in enumerate(analysis):
                if i > 3:
                    break
        # Several lines: distinct first moves, best first. Root moves: only those searched, in
        # analysis and in play.
        lines = engine.analyse(board, chess.engine.Limit(depth=6), multipv=3)
        assert len(lines) == 3, lines
        assert len({line["pv"][0] for line in lines}) == 3, lines
        scores = [line["score"].relative.score(mate_score=100000) for line in lines]
        assert scores == sorted(scores, reverse=True), scores
        chosen = [chess.Move.from_uci("a2a3"), chess.Move.from_uci("h2h3")]
        info = engine.analyse(board, chess.engine.Limit(depth=6), root_moves=chosen)
        assert info["pv"][0] in chosen, info
        result = engine.play(board, chess.engine.Limit(depth=6), root_moves=chosen)
        assert result.move in chosen, result.move
        # Mate found and reported as mate.
        info = engine.analyse(chess.Board("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"), chess.engine.Limit(depth=4))
        assert info["score"].white() == chess.engine.Mate(1), info["score"]
        engine.ping()
    finally:
        engine.quit()
    if complaints.messages:
        print("python-chess complained:", *complaints.messages, sep="\n  ")
        return 1
    print("python-chess played, pondered and analysed without a complaint")
    return 0


if __name__ == "__main__":
    sys.exit(main())
