#!/usr/bin/env python3
"""Self-play over UCI on a strict clock, in the variants Quarn shares with Fairy-Stockfish.

Two instances of the engine play each other as a UCI client (cutechess's sequence: the variant,
ucinewgame, the whole move list, isready, go with both clocks). The referee keeps both clocks: a
reply is timed from the moment "go" is written until its "bestmove" line has been read, and a
reply that takes longer than the time its side had left loses on time at once. Fairy-Stockfish
(`go perft 1` and `d`) is the judge of the rules: a bestmove it does not list loses, and the game
ends when the side to move has no legal move, on a threefold repetition, after fifty moves
without capture or pawn move (where the variant counts them), or at --max-plies. Every line an
engine prints during a search must be an info line, and the last line it shows must be legal.

  tools/uci_referee.py --engine build/quarn --variants chess,xiangqi --games 20 --base 1 --inc 0.01
                       [--concurrency 3] [--book-plies 2] [--seed 1] [--max-plies 300]

Prints one line per game and a summary per variant. The exit status is 1 when a game was lost on
time, by an illegal move, by a malformed line, or by an engine that stopped answering.
"""
import argparse
import multiprocessing
import random
import select
import shutil
import subprocess
import sys
import time

SHARED = ["chess", "fischerandom", "capablanca", "caparandom", "gothic", "janus", "courier", "shatranj",
          "makruk", "knightmate", "xiangqi", "grand", "amazon", "pocketknight"]
# Variants without the fifty-move rule in Quarn and Fairy-Stockfish's judging.
NO_FIFTY = {"xiangqi"}


class Engine:
    def __init__(self, command):
        self.proc = subprocess.Popen(command, shell=True, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, bufsize=0)
        self.buffer = b""

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def line(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                data = self.proc.stdout.read1(65536) if hasattr(self.proc.stdout, "read1") else \
                    self.proc.stdout.read(1)
                if not data:
                    return None
                self.buffer += data
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace")

    def until(self, prefix, timeout=30):
        lines = []
        while True:
            line = self.line(timeout)
            if line is None:
                raise RuntimeError("no answer; so far %r" % lines[-5:])
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()


class Judge:
    def __init__(self, path, variant):
        self.engine = Engine(path)
        self.engine.send("uci")
        self.engine.until("uciok")
        self.engine.send("setoption name UCI_Variant value " + variant)

    def legal(self, position):
        self.engine.send(position)
        self.engine.send("go perft 1")
        return {l.split(":")[0] for l in self.engine.until("Nodes searched")[:-1] if ": " in l}

    def fen(self, position):
        self.engine.send(position)
        self.engine.send("d")
        self.engine.send("isready")
        return next(l[5:] for l in self.engine.until("readyok") if l.startswith("Fen: "))


def play_game(args, variant, game_number):
    rng = random.Random(args.seed * 100003 + game_number * 7919 + hash(variant) % 1000)
    judge = Judge(args.judge, variant)
    players = [Engine(args.engine), Engine(args.engine)]
    swap = game_number % 2  # which instance plays White
    for p in players:
        p.send("uci")
        p.until("uciok")
        p.send("setoption name UCI_Variant value " + variant)
        p.send("ucinewgame")
    clock = [args.base * 1000.0, args.base * 1000.0]
    least = [clock[0], clock[1]]
    moves, seen = [], {}
    result, reason = "1/2-1/2", "max plies"
    try:
        while len(moves) < args.max_plies:
            position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
            legal = judge.legal(position)
            side = len(moves) % 2
            if not legal:
                result, reason = ("0-1" if side == 0 else "1-0"), "no legal move"
                break
            fields = judge.fen(position).split()
            key = " ".join(fields[:4])
            seen[key] = seen.get(key, 0) + 1
            if seen[key] >= 3:
                result, reason = "1/2-1/2", "repetition"
                break
            if variant not in NO_FIFTY and len(fields) >= 5 and fields[-2].isdigit() and int(fields[-2]) >= 100:
                result, reason = "1/2-1/2", "fifty moves"
                break
            if len(moves) < args.book_plies:
                moves.append(rng.choice(sorted(legal)))
                continue
            player = players[side ^ swap]
            player.send(position)
            player.send("isready")
            player.until("readyok")
            go = "go wtime %d btime %d winc %d binc %d" % (max(1, int(clock[0])), max(1, int(clock[1])),
                                                         int(args.inc * 1000), int(args.inc * 1000))
            start = time.monotonic()
            player.send(go)
            lines = player.until("bestmove", timeout=clock[side] / 1000 + 10)
            took = (time.monotonic() - start) * 1000
            clock[side] -= took
            if clock[side] < 0:
                result, reason = ("0-1" if side == 0 else "1-0"), "time forfeit (%.0f ms over)" % -clock[side]
                break
            least[side] = min(least[side], clock[side])
            clock[side] += args.inc * 1000
            lines_with_pv = []
            for line in lines[:-1]:
                if not line.startswith("info "):
                    raise RuntimeError("not an info line during a search: %r" % line)
                if " pv " in line:
                    lines_with_pv.append(line)
            # The last line shown, which a client plays from.
            if lines_with_pv:
                words = lines_with_pv[-1].split()
                if not check_line(judge, position, words[words.index("pv") + 1:]):
                    raise RuntimeError("illegal principal line %r in %s" % (lines_with_pv[-1], position))
            best = lines[-1].split()
            if len(best) < 2 or best[1] not in legal:
                result, reason = ("0-1" if side == 0 else "1-0"), "illegal move %r" % lines[-1]
                break
            moves.append(best[1])
    except RuntimeError as error:
        result, reason = "*", "engine fault: %s" % error
    finally:
        for p in players:
            p.close()
        judge.engine.close()
    return variant, game_number, result, reason, len(moves), min(least)


def play_job(job):
    return play_game(*job)


def check_line(judge, position, line_moves):
    """The line's moves are legal one after the other (the first three checked)."""
    for move in line_moves[:3]:
        legal = judge.legal(position)
        # Where the judge's rules end the game (a bare king in courier chess) the line may go on.
        if not legal:
            return True
        if move not in legal:
            return False
        position += (" " if " moves " in position else " moves ") + move
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--judge", default=shutil.which("fairy-stockfish") or "/usr/games/fairy-stockfish")
    parser.add_argument("--variants", default=",".join(SHARED))
    parser.add_argument("--games", type=int, default=20)
    parser.add_argument("--base", type=float, default=1.0)
    parser.add_argument("--inc", type=float, default=0.01)
    parser.add_argument("--concurrency", type=int, default=3)
    parser.add_argument("--book-plies", type=int, default=2)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max-plies", type=int, default=300)
    args = parser.parse_args()
    jobs = [(args, v, g) for v in args.variants.split(",") for g in range(args.games)]
    faults = 0
    summary = {}
    with multiprocessing.Pool(args.concurrency) as pool:
        for variant, game, result, reason, plies, least in pool.imap_unordered(play_job, jobs):
            print("%-13s game %2d: %-7s %-28s %3d plies, least time left %.0f ms"
                  % (variant, game + 1, result, reason, plies, least), flush=True)
            bad = result == "*" or reason.startswith(("time", "illegal"))
            faults += bad
            s = summary.setdefault(variant, [0, 0])
            s[0] += 1
            s[1] += bad
    for variant, (games, bad) in summary.items():
        print("%-13s %d games, %d lost on time, by an illegal move or by a fault" % (variant, games, bad))
    print("games: %d, faults: %d" % (len(jobs), faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
