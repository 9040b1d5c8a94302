#!/usr/bin/env python3
"""Where makruk games of a match are drawn: replays the PGN the match tool writes (xboard's SAN)
and prints, for each game one engine did not win, how it ended, the material left on the board,
the square colour of each met and the best score that engine showed, then the counts.

    tools/makruk_endings.py GAMES.pgn ENGINE [--all]

ENGINE is the name in the PGN's White/Black tags (tools/play_match.sh names an engine as given,
for example "HEAD:tuned"). Material is written strongest first (R N S M P), ENGINE's side first;
mets as M (White's) or m with L (light) or D (dark). --all lists the won games as well. The
last count is of the games not won after ENGINE's score had reached +2.00.
"""
import re
import sys

START = "rnsmksnr/8/pppppppp/8/8/PPPPPPPP/8/RNSKMSNR"
ORDER = "RNSMP"


def read_fen(text):
    board = {}
    for row, line in enumerate(text.split("/")):
        file = 0
        for ch in line:
            if ch.isdigit():
                file += int(ch)
            else:
                board[(file, 7 - row)] = ch
                file += 1
    return board


def white(piece):
    return piece.isupper()


def targets(board, square, piece, attacks_only=False):
    """The squares the piece on square may move to, or only those it attacks (a pawn's push is
    not an attack)."""
    f, r = square
    kind, side = piece.upper(), white(piece)
    forward = 1 if side else -1
    out = []

    def step(df, dr, captures=True, quiet=True):
        t = (f + df, r + dr)
        if not (0 <= t[0] < 8 and 0 <= t[1] < 8):
            return
        there = board.get(t)
        if there and (white(there) == side or not captures):
            return
        if not there and not quiet:
            return
        out.append(t)

    if kind == "K":
        for df in (-1, 0, 1):
            for dr in (-1, 0, 1):
                if df or dr:
                    step(df, dr)
    elif kind in "MS":
        for df in (-1, 1):
            for dr in (-1, 1):
                step(df, dr)
        if kind == "S":
            step(0, forward)
    elif kind == "N":
        for df, dr in ((1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)):
            step(df, dr)
    elif kind == "R":
        for df, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            t = (f + df, r + dr)
            while 0 <= t[0] < 8 and 0 <= t[1] < 8:
                there = board.get(t)
                if there:
                    if white(there) != side:
                        out.append(t)
                    break
                out.append(t)
                t = (t[0] + df, t[1] + dr)
    elif kind == "P":
        if not attacks_only:
            step(0, forward, captures=False)
        step(-1, forward, quiet=False)
        step(1, forward, quiet=False)
    return out


def moved(board, origin, target, promotion):
    after = dict(board)
    piece = after.pop(origin)
    if promotion:
        piece = "M" if white(piece) else "m"
    after[target] = piece
    return after


def leaves_king_safe(board, origin, target, promotion, side):
    after = moved(board, origin, target, promotion)
    king = next(q for q, p in after.items() if p == ("K" if side else "k"))
    return not any(white(p) != side and king in targets(after, q, p, True) for q, p in after.items())


def play_san(board, san, side):
    m = re.match(r"([KMSNR])?([a-h])?([1-8])?x?([a-h][1-8])(=?M)?$", san.rstrip("+#!?"))
    if not m:
        raise ValueError("cannot read the move %s" % san)
    kind = m.group(1) or "P"
    target = (ord(m.group(4)[0]) - 97, int(m.group(4)[1]) - 1)
    origins = [
        q
        for q, p in board.items()
        if white(p) == side
        and p.upper() == kind
        and (not m.group(2) or q[0] == ord(m.group(2)) - 97)
        and (not m.group(3) or q[1] == int(m.group(3)) - 1)
        and target in targets(board, q, p)
    ]
    # Pawns promote on the sixth rank seen from their side.
    promotion = kind == "P" and target[1] == (5 if side else 2)
    if len(origins) > 1:
        origins = [q for q in origins if leaves_king_safe(board, q, target, promotion, side)]
    if len(origins) != 1:
        raise ValueError("the move %s fits %d pieces" % (san, len(origins)))
    return moved(board, origins[0], target, promotion)


def material(board, side):
    pieces = [p.upper() for p in board.values() if white(p) == side and p.upper() != "K"]
    return "".join(sorted(pieces, key=ORDER.index)) or "-"


def mets(board):
    return "".join(
        sorted(p + ("L" if (q[0] + q[1]) % 2 else "D") for q, p in board.items() if p in "Mm")
    )


def games(text):
    for game in re.split(r"\n(?=\[Event )", text):
        tags = dict(re.findall(r'\[(\w+) "([^"]*)"\]', game))
        if tags:
            yield tags, game[game.rfind("]") + 1 :]


def replay(movetext, engine_is_white):
    """The final board, the last comment and the engine's best score (pawns)."""
    board, side, best, last = read_fen(START), True, None, ""
    for token in re.findall(r"\{[^}]*\}|[^\s{}]+", movetext):
        if token.startswith("{"):
            last = token[1:-1]
            score = re.match(r"([+-]?\d+\.\d+)/\d+", last)
            # The comment follows the move of the side that just moved.
            if score and (not side) == engine_is_white:
                best = max(best if best is not None else -1e9, float(score.group(1)))
            continue
        token = re.sub(r"^\d+\.+", "", token)
        if not token or token in ("1-0", "0-1", "1/2-1/2", "*"):
            continue
        board = play_san(board, token, side)
        side = not side
    return board, last, best


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    engine, everything = argv[2], "--all" in argv[3:]
    with open(argv[1]) as f:
        text = f.read()
    counts, thrown = {}, 0
    for tags, movetext in games(text):
        if engine not in (tags.get("White"), tags.get("Black")):
            continue
        as_white = tags["White"] == engine
        result = tags.get("Result", "*")
        points = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}.get(result)
        if points is not None and not as_white:
            points = 1 - points
        try:
            board, ending, best = replay(movetext, as_white)
        except ValueError as e:
            print("%5s  %s" % (tags.get("Round", "?"), e))
            continue
        ending = re.sub(r"^Xboard adjudication: ", "", ending)
        counts[(points, ending)] = counts.get((points, ending), 0) + 1
        thrown += points is not None and points < 1 and best is not None and best >= 2
        if points == 1.0 and not everything:
            continue
        own, other = material(board, as_white), material(board, not as_white)
        print(
            "%5s  %-4s %-7s %14s vs %-14s %-12s best %6s  %s"
            % (
                tags.get("Round", "?"),
                "W" if as_white else "B",
                result,
                own,
                other,
                mets(board),
                "%+.2f" % best if best is not None else "-",
                ending,
            )
        )
    print()
    for (points, ending), n in sorted(counts.items(), key=lambda x: (-(x[0][0] or 0), -x[1])):
        print("%4d  %s  %s" % (n, {1.0: "won ", 0.5: "drawn", 0.0: "lost "}.get(points, "?"), ending))
    print("%4d  not won after a score of +2.00 or more" % thrown)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
