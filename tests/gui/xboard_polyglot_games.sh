#!/usr/bin/env bash
# Quarn's UCI side as xboard plays it through polyglot (xboard -fUCI), against Quarn's xboard side,
# with xboard's legality testing on: normal chess from positions where both sides may castle soon,
# and fischerandom from shuffled starts (polyglot sets UCI_Chess960, the engine castles as the
# king taking its rook and polyglot hands xboard O-O). Fails unless every game is played to its
# end with no refused or forfeited move and no stall, and castling was played in each variant.
#
# Games are adjudicated drawn after 40 moves: castling comes early, and the test stays short.
#
# Usage: xboard_polyglot_games.sh QUARN OUTDIR [SECONDS] [INCREMENT]
set -uo pipefail
quarn=$(readlink -f "$1")
out=$(mkdir -p "$2" && readlink -f "$2")
seconds=${3:-4}
increment=${4:-0.05}
xboard=$(command -v xboard || echo /usr/games/xboard)
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
[ -x "$xboard" ] || { echo "missing $xboard (install xboard and xvfb)"; exit 2; }
[ -x "$polyglot" ] || { echo "missing $polyglot (install polyglot)"; exit 2; }
command -v xvfb-run >/dev/null || { echo "missing xvfb-run (install xvfb)"; exit 2; }

normal=("r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
    "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 2 5"
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4"
    "rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/2N5/PPPP1PPP/R1BQK1NR w KQkq - 4 4"
    "r2qkbnr/ppp2ppp/2np4/4p3/2B1P1b1/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 2 5"
    "rnbqkb1r/pp3ppp/4pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 5")
fischerandom=(rkrnbbqn nrknbqrb qbbnrkrn rknrbbqn bbqrknrn nrbbqkrn rnkrbbqn brnqkbrn)

status=0
run_variant() {
    local v=$1
    shift
    local dir="$out/$v"
    mkdir -p "$dir"
    : >"$dir/starts.fen"
    local start files pawns
    for start in "$@"; do
        if [ "$v" = normal ]; then
            echo "$start" >>"$dir/starts.fen"
            continue
        fi
        files=${#start}
        pawns=$(printf 'p%.0s' $(seq "$files"))
        printf '%s/%s/%s/%s/%s/%s/%s/%s w KQkq - 0 1\n' "$start" "$pawns" "$files" "$files" "$files" "$files" \
            "${pawns^^}" "${start^^}" >>"$dir/starts.fen"
    done
    # Each start twice, the UCI side White in one game and Black in the other.
    local games=$(($# * 2))
    HOME=$dir timeout $((games * (seconds * 2 + 30) * 2 + 120)) xvfb-run -a "$xboard" -noGUI -popupExitMessage false \
        -fcp "$quarn" -fd "$dir" -fUCI -adapterCommand "$polyglot -noini -ec \"%fcp\" -ed \"%fd\"" \
        -scp "$quarn" -sd "$dir" -variant "$v" -lpf "$dir/starts.fen" -lpi -2 \
        -testLegality true -mg "$games" -tc "0:$(printf '%02d' "$seconds")" -inc "$increment" \
        -adjudicateDrawMoves 40 -autoCallFlag true -saveGameFile "$dir/games.pgn" -debugMode true \
        -nameOfDebugFile "$dir/xboard.debug" >"$dir/xboard.out" 2>&1
    local rc=$? played castled refused
    played=$(grep -c '^\[Result' "$dir/games.pgn" 2>/dev/null || true)
    castled=$(awk '/^\[Result/ { n++ } /O-O/ { c[n] = 1 } END { for (g in c) k++; print k + 0 }' "$dir/games.pgn")
    refused=$(grep -c -E 'Illegal move|[Ff]orfeit|invalid move' "$dir/xboard.debug" 2>/dev/null || true)
    echo "$v: xboard exit $rc, $played of $games game(s), castling in $castled, $refused refusal(s)"
    grep -h -E '\{[^}]*\}[ ]*(1-0|0-1|1/2-1/2|\*)[ ]*$' "$dir/games.pgn" 2>/dev/null | sed 's/^/    /'
    if [ "$rc" -ne 0 ] || [ "${played:-0}" -lt "$games" ] || [ "$refused" -ne 0 ] || [ "$castled" -lt 1 ]; then
        echo "    FAILED (see $dir)"
        status=1
    fi
    if grep -q -E '\{[^}]*([Ff]alse|[Ii]llegal|[Ff]orfeit|[Ii]nvalid|exit|crash|disconnect|stall)[^}]*\}' \
        "$dir/games.pgn"; then
        echo "    FAILED: a game ended by a fault"
        status=1
    fi
}

run_variant normal "${normal[@]}" >"$out/normal.log" &
run_variant fischerandom "${fischerandom[@]}" >"$out/fischerandom.log" &
wait
cat "$out/normal.log" "$out/fischerandom.log"
grep -q FAILED "$out/normal.log" "$out/fischerandom.log" && status=1
exit $status
