#!/usr/bin/env python3
"""Self-play of normal chess on a strict clock.

Two instances of one engine play each other over the xboard protocol. The referee keeps both
clocks: a reply is timed from the moment the move (or "go") is written to the engine until its
"move" line has been read, and a reply that takes longer than the time its side had left loses the
game on time at once. Legality and the end of the game (mate, stalemate, too little material,
fifty moves, threefold repetition) are decided by python-chess.

  tools/clock_referee.py --engine build/quarn --games 100 --base 1 [--inc 0] [--cores 1]
                         [--concurrency 3] [--book-plies 4] [--seed 1] [--max-plies 800]

Prints one line per game and a summary (score from White's side, losses on time, the least time
left after any reply and the slowest reply against the time it had). The exit status is 1 when
a game was lost on time, by an illegal move, or by an engine that stopped answering.
"""
import argparse
import multiprocessing
import os
import random
import select
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
for candidate in (os.path.join(HERE, "..", "tests", "vendor", "python-chess"),
                  os.path.join(HERE, "..", "..", "shared", "vendor", "python-chess"),
                  "/work/shared/vendor/python-chess"):
    if os.path.isdir(os.path.join(candidate, "chess")):
        sys.path.insert(0, candidate)
        break
import chess  # noqa: E402


class Engine:
    def __init__(self, command):
        self.proc = subprocess.Popen(command, shell=True, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, bufsize=0)
        self.buffer = b""

    def send(self, *lines):
        self.proc.stdin.write("".join(line + "\n" for line in lines).encode())

    def read_line(self, deadline):
        """The next line, or None at end of output or once the deadline (perf_counter) has passed."""
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.buffer:
            left = deadline - time.perf_counter()
            if left <= 0:
                return None
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            data = os.read(fd, 65536)
            if not data:
                return None
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace").rstrip("\r")

    def handshake(self):
        self.send("xboard", "protover 2")
        deadline = time.perf_counter() + 10
        while True:
            line = self.read_line(deadline)
            if line is None:
                raise RuntimeError("no features")
            if "done=1" in line:
                return

    def close(self):
        try:
            self.send("quit")
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def centiseconds(seconds):
    return max(0, int(seconds * 100))


def play(args_and_number):
    args, number = args_and_number
    rng = random.Random(args.seed * 100003 + number // 2)
    board = chess.Board()
    opening = []
    for _ in range(args.book_plies):
        moves = list(board.legal_moves)
        if not moves:
            break
        move = rng.choice(moves)
        opening.append(move.uci())
        board.push(move)
    if board.is_game_over():
        board, opening = chess.Board(), []
    engines = [Engine(args.engine), Engine(args.engine)]
    clock = [float(args.base), float(args.base)]
    least_left, worst_ratio, worst_reply = float(args.base), 0.0, 0.0
    result, reason = "1/2-1/2", "adjudicated"
    try:
        for e in engines:
            e.handshake()
            e.send("cores %d" % args.cores, "memory %d" % args.memory, "new", "random", "post",
                   "level 0 %d:%05.2f %g" % (args.base // 60, args.base % 60, args.inc), "force")
            e.send(*opening)
        started = [False, False]
        while True:
            if board.is_checkmate():
                result, reason = ("0-1" if board.turn == chess.WHITE else "1-0"), "mate"
                break
            if board.is_stalemate() or board.is_insufficient_material() or board.halfmove_clock >= 100 \
                    or board.is_repetition(3):
                reason = "draw"
                break
            if board.ply() >= args.max_plies:
                break
            side = 0 if board.turn == chess.WHITE else 1
            e = engines[side]
            lines = ["time %d" % centiseconds(clock[side]), "otim %d" % centiseconds(clock[1 - side])]
            if board.move_stack and started[side]:
                lines.append(board.peek().uci())
            elif board.move_stack:
                lines += [board.peek().uci(), "go"] if board.ply() > len(opening) else ["go"]
            else:
                lines.append("go")
            started[side] = True
            t0 = time.perf_counter()
            e.send(*lines)
            deadline = t0 + clock[side] + 5
            move_text = None
            while True:
                line = e.read_line(deadline)
                if line is None:
                    break
                if line.startswith("move "):
                    move_text = line[5:].strip()
                    break
            elapsed = time.perf_counter() - t0
            if move_text is None:
                result, reason = ("0-1" if side == 0 else "1-0"), "no answer"
                break
            worst_reply = max(worst_reply, elapsed)
            worst_ratio = max(worst_ratio, elapsed / clock[side] if clock[side] > 0 else 99)
            if elapsed > clock[side]:
                result, reason = ("0-1" if side == 0 else "1-0"), "time forfeit (%.1f ms with %.1f ms left)" % (
                    elapsed * 1000, clock[side] * 1000)
                break
            clock[side] += args.inc - elapsed
            least_left = min(least_left, clock[side])
            try:
                # Castling may come as O-O / O-O-O.
                move = board.parse_san(move_text) if move_text.startswith("O-O") else chess.Move.from_uci(move_text)
                if move not in board.legal_moves:
                    raise ValueError
            except ValueError:
                result, reason = ("0-1" if side == 0 else "1-0"), "illegal move " + move_text
                break
            board.push(move)
    finally:
        for e in engines:
            e.close()
    return number, result, reason, board.ply(), least_left, worst_ratio, worst_reply


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", required=True, help="engine command")
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--base", type=float, default=1.0, help="seconds on each clock")
    parser.add_argument("--inc", type=float, default=0.0, help="increment in seconds")
    parser.add_argument("--cores", type=int, default=1)
    parser.add_argument("--memory", type=int, default=16)
    parser.add_argument("--concurrency", type=int, default=3)
    parser.add_argument("--book-plies", type=int, default=4)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max-plies", type=int, default=800)
    args = parser.parse_args()

    score = {"1-0": 0, "0-1": 0, "1/2-1/2": 0}
    forfeits = illegal = silent = 0
    least_left, worst_ratio, worst_reply, plies = float(args.base), 0.0, 0.0, 0
    started = time.time()
    with multiprocessing.Pool(args.concurrency) as pool:
        for number, result, reason, n, left, ratio, reply in pool.imap_unordered(
                play, [(args, i) for i in range(args.games)]):
            score[result] += 1
            forfeits += reason.startswith("time forfeit")
            illegal += reason.startswith("illegal")
            silent += reason == "no answer"
            least_left, worst_ratio = min(least_left, left), max(worst_ratio, ratio)
            worst_reply, plies = max(worst_reply, reply), plies + n
            print("game %3d  %-7s %4d plies  %s  (least left %.1f ms)" % (number, result, n, reason, left * 1000),
                  flush=True)
    print("games %d (%.0f s): white %d, black %d, draws %d; plies %d; losses on time %d, illegal moves %d, "
          "no answer %d; least time left %.1f ms, slowest reply %.1f ms, at most %.0f%% of the time left"
          % (args.games, time.time() - started, score["1-0"], score["0-1"], score["1/2-1/2"], plies, forfeits,
             illegal, silent, least_left * 1000, worst_reply * 1000, worst_ratio * 100))
    return 1 if forfeits or illegal or silent else 0


if __name__ == "__main__":
    sys.exit(main())
