#!/usr/bin/env python3
"""Quarn as python-chess drives it over the xboard protocol, the way scripts and bots use it.

Every thinking line the engine prints is checked to come from a search that ran in the position
asked about: within one search the depths go up from 2 (in analysis one at a time), the nodes are never 0 and
never go down, the time never goes back, and every move of the line is legal where it stands. The
answer of an analysis is its deepest line, with the nodes that line showed; nothing comes after it.

Usage: python_chess_test.py QUARN CORES analyse|play
"""

import logging
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
VENDOR = os.path.join(HERE, "..", "vendor", "python-chess")
SKIP = 77

if len(sys.argv) != 4 or sys.argv[3] not in ("analyse", "play"):
    sys.exit(__doc__.strip().splitlines()[-1])
QUARN, CORES, GROUP = os.path.abspath(sys.argv[1]), int(sys.argv[2]), sys.argv[3]

if not os.path.isdir(os.path.join(VENDOR, "chess")):
    print("quarn test skipped: python-chess client tests: tests/vendor/python-chess is missing")
    sys.exit(SKIP)
sys.path.insert(0, VENDOR)
import chess  # noqa: E402
import chess.engine  # noqa: E402

# The helpers publish their counts as they go, so with any number of cores the printed sum never
# falls and an analysis stops at its node limit.
COUNTS_EXACT = True

MIDDLE_GAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"  # Rd8#


class EngineLog(logging.Handler):
    """The lines the engine sent and the warnings python-chess gave about them."""

    def __init__(self):
        super().__init__(logging.DEBUG)
        self.received = []
        self.warnings = []

    def emit(self, record):
        message = record.getMessage()
        if record.levelno >= logging.WARNING:
            self.warnings.append(message)
        elif ": >> " in message:
            self.received.append(message.split(": >> ", 1)[1])


def thinking_line(line):
    """(depth, score, centiseconds, nodes, moves) of a thinking line, or None."""
    words = line.split()
    if len(words) < 5 or not all(w.lstrip("-").isdigit() for w in words[:4]):
        return None
    return int(words[0]), int(words[1]), int(words[2]), int(words[3]), words[4:]


class QuarnTestCase(unittest.TestCase):
    def setUp(self):
        self.log = EngineLog()
        logger = logging.getLogger("chess.engine")
        logger.setLevel(logging.DEBUG)
        logger.addHandler(self.log)
        self.addCleanup(logger.removeHandler, self.log)
        self.engine = chess.engine.SimpleEngine.popen_xboard([QUARN], timeout=20)
        self.addCleanup(self.engine.quit)
        if CORES > 1:
            self.engine.configure({"cores": CORES})
        self.engine.ping()

    def tearDown(self):
        self.assertEqual([w for w in self.log.warnings if "nexpected" in w], [])

    def lines_since(self, mark):
        return [t for t in map(thinking_line, self.log.received[mark:]) if t]

    def check_search(self, board, lines, every_depth):
        """The lines of one search of board, printed as they came. Analysis shows every depth; the
        engine's own search leaves out a depth that repeats the line before it from the table."""
        self.assertTrue(lines, "no thinking line")
        previous = None
        for line in lines:
            depth, _, centiseconds, nodes, moves = line
            self.assertGreater(nodes, 0, f"a line of a search that did not run: {line}")
            if previous:
                if every_depth:
                    self.assertEqual(depth, previous[0] + 1, f"{previous} then {line}")
                else:
                    self.assertGreater(depth, previous[0], f"{previous} then {line}")
                if COUNTS_EXACT:
                    self.assertGreaterEqual(nodes, previous[3], f"{previous} then {line}")
                self.assertGreaterEqual(centiseconds, previous[2], f"{previous} then {line}")
            else:
                self.assertEqual(depth, 2, f"the first line {line}")
            replay = board.copy(stack=False)
            for move in moves:
                replay.push_xboard(move)  # raises on a move that is not legal there
            previous = line

    def analyse(self, board, limit):
        """The analysis as python-chess answers it, and the lines the engine printed for it."""
        mark = len(self.log.received)
        answer = self.engine.analyse(board, limit)
        lines = self.lines_since(mark)
        self.check_search(board, lines, True)
        deepest = lines[-1]
        self.assertEqual(answer["depth"], deepest[0])
        self.assertEqual(answer["nodes"], deepest[3])
        self.assertEqual(answer["pv"][0], board.parse_xboard(deepest[4][0]))
        return answer, lines


@unittest.skipUnless(GROUP == "analyse", "analyse group")
class Analyse(QuarnTestCase):
    def test_limits_give_the_deepest_completed_iteration(self):
        for fen in (MIDDLE_GAME, chess.STARTING_FEN):
            board = chess.Board(fen)
            answer, _ = self.analyse(board, chess.engine.Limit(depth=9))
            self.assertGreaterEqual(answer["depth"], 9)
            answer, _ = self.analyse(board, chess.engine.Limit(time=1))
            self.assertLess(answer["time"], 1.5)
            answer, _ = self.analyse(board, chess.engine.Limit(nodes=200000))
            if COUNTS_EXACT:
                self.assertGreaterEqual(answer["nodes"], 200000)

    def test_a_mate_is_analysed_to_the_depth_asked(self):
        board = chess.Board(MATE_IN_ONE)
        # The time only bounds a failing run: the depth is reached within a second.
        for limit in (chess.engine.Limit(depth=6, time=30), chess.engine.Limit(depth=12, time=30)):
            answer, lines = self.analyse(board, limit)
            self.assertGreaterEqual(answer["depth"], limit.depth)
            self.assertEqual(answer["score"].white(), chess.engine.Mate(1))
            self.assertEqual(answer["pv"][0], chess.Move.from_uci("d1d8"))
            self.assertEqual(lines[-1][1], 100001)

    def test_the_same_position_analysed_twice(self):
        for fen in (MIDDLE_GAME, MATE_IN_ONE):
            board = chess.Board(fen)
            first, _ = self.analyse(board, chess.engine.Limit(depth=8))
            second, _ = self.analyse(board, chess.engine.Limit(depth=8))
            self.assertGreaterEqual(second["depth"], 8)
            if fen == MATE_IN_ONE:
                self.assertEqual(second["score"], first["score"])

    def test_root_moves_restrict_what_is_analysed(self):
        # python-chess sends "exclude all" and an "include" for each move.
        board = chess.Board(MIDDLE_GAME)
        chosen = [chess.Move.from_uci("a2a3"), chess.Move.from_uci("h2h3")]
        mark = len(self.log.received)
        answer = self.engine.analyse(board, chess.engine.Limit(depth=7), root_moves=chosen)
        lines = self.lines_since(mark)
        self.check_search(board, lines, True)
        self.assertIn(answer["pv"][0], chosen)
        for line in lines:
            self.assertIn(board.parse_xboard(line[4][0]), chosen, line)

    def test_analysis_follows_the_moves_of_the_board(self):
        board = chess.Board()
        for san in ("e4", "e5", "Nf3", "Nc6", "Bb5"):
            board.push_san(san)
            self.analyse(board, chess.engine.Limit(depth=6))


@unittest.skipUnless(GROUP == "play", "play group")
class Play(QuarnTestCase):
    def play(self, board, limit):
        mark = len(self.log.received)
        result = self.engine.play(board, limit, info=chess.engine.INFO_ALL)
        self.assertIn(result.move, board.legal_moves)
        lines = self.lines_since(mark)
        if lines:
            self.check_search(board, lines, False)
            self.assertEqual(result.info.get("nodes"), lines[-1][3])
        return result, lines

    def test_time_limit(self):
        board = chess.Board(MIDDLE_GAME)
        for seconds in (0.1, 0.5):
            result, lines = self.play(board, chess.engine.Limit(time=seconds))
            self.assertTrue(lines)
            board.push(result.move)

    def test_node_limit(self):
        board = chess.Board(MIDDLE_GAME)
        # python-chess asks for N nodes as "nps 1" and "st N": N seconds, were the nodes not counted.
        for nodes in (10000, 50000):
            result, lines = self.play(board, chess.engine.Limit(nodes=nodes))
            self.assertTrue(lines)
            if COUNTS_EXACT:
                self.assertLessEqual(lines[-1][3], nodes + 1000)  # the root's own moves counted too
            board.push(result.move)

    def test_a_short_game(self):
        board = chess.Board()
        while not board.is_game_over() and board.fullmove_number <= 12:
            result, _ = self.play(board, chess.engine.Limit(time=0.05))
            board.push(result.move)

    def test_pondering_between_moves(self):
        # The engine ponders after each move; nothing it prints may reach python-chess outside a
        # command (tearDown looks for python-chess's warnings about such lines).
        board = chess.Board()
        for _ in range(8):
            result = self.engine.play(board, chess.engine.Limit(time=0.1), ponder=True)
            self.assertIn(result.move, board.legal_moves)
            board.push(result.move)

    def test_chess960_castling(self):
        # The rook reaches f1 only by castling, the king already on its destination: O-O mates.
        board = chess.Board("4rkr1/4p1p1/8/8/8/8/7P/6KR w H - 0 1", chess960=True)
        result, _ = self.play(board, chess.engine.Limit(time=1))
        self.assertTrue(board.is_castling(result.move), board.san(result.move))
        board.push(result.move)
        self.assertTrue(board.is_checkmate())

        # The user's castling reaches the engine as python-chess writes it ("O-O") and is played.
        board = chess.Board("k7/p7/8/8/8/8/7P/6KR w H - 0 1", chess960=True)
        board.push(board.parse_san("O-O"))
        result, _ = self.play(board, chess.engine.Limit(time=0.2))
        board.push(result.move)
        self.assertIsNotNone(board.piece_at(chess.F1))

        # A shuffled start position in which both sides castle at once, the king taking its rook.
        board = chess.Board("rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", chess960=True)
        board.push(board.parse_san("O-O-O"))
        result, _ = self.play(board, chess.engine.Limit(time=0.2))
        board.push(result.move)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
