#!/usr/bin/env bash
# Shuffled-start games through xboard with its legality testing on: Quarn against itself in
# fischerandom and caparandom, one game from each position of a position file (xboard sends it
# with setboard), so that every kind of castling geometry comes up. Fails unless every game is
# played to its end with no refused or forfeited move and no stall, and castling was played in
# at least one game of each variant and in ten games of the two together (castling through xboard
# is what this checks; how often the engine chooses to castle is its evaluation's business).
#
# Games are adjudicated drawn after 30 moves: castling comes early, and the test stays short.
#
# Usage: xboard_random_starts.sh QUARN OUTDIR [SECONDS] [INCREMENT]
set -uo pipefail
quarn=$(readlink -f "$1")
out=$(mkdir -p "$2" && readlink -f "$2")
seconds=${3:-4}
increment=${4:-0.05}
xboard=$(command -v xboard || echo /usr/games/xboard)
[ -x "$xboard" ] || { echo "missing $xboard (install xboard and xvfb)"; exit 2; }
command -v xvfb-run >/dev/null || { echo "missing xvfb-run (install xvfb)"; exit 2; }

# Back ranks with the king next to a rook, already on its castling square, a rook already on its
# square, and king and rook changing places when castling.
fischerandom=(rkrnbbqn nrknbqrb qbbnrkrn rknrbbqn bbqrknrn nrbbqkrn rnkrbbqn brnqkbrn rqkrbbnn
    nqbrkrbn bnrbkrqn qnrbbnkr rbbqnkrn nbrkrqbn rkbbnqrn nrkbbrqn rnbkqrnb qrkrnnbb)
caparandom=(rkrnbbqnac arnbbqkrnc qbbnrkrnac rcakbbqnnr nrcbbakqnr rnkrbbqacn crkbbrqnan
    rbbnkqnrac rnkbbqcarn bbrnkaqrnc rkcbbqnran nrkabbqrcn brnkqbcnra rbnkcqbran rqnkbbcnra
    nbrkcrbqan rkrqnbbnac arkbbrcnnq nrbkqbracn rknqbbrcan)

status=0
run_variant() {
    local v=$1
    shift
    local dir="$out/$v"
    mkdir -p "$dir"
    : >"$dir/starts.fen"
    local rank files pawns
    for rank in "$@"; do
        files=${#rank}
        pawns=$(printf 'p%.0s' $(seq "$files"))
        printf '%s/%s/%s/%s/%s/%s/%s/%s w KQkq - 0 1\n' "$rank" "$pawns" "$files" "$files" "$files" "$files" \
            "${pawns^^}" "${rank^^}" >>"$dir/starts.fen"
    done
    local games=$#
    # A home of its own: xboard reads and writes its settings file there.
    HOME=$dir timeout $((games * (seconds * 2 + 30) * 2 + 120)) xvfb-run -a "$xboard" -noGUI -popupExitMessage false \
        -fcp "$quarn" -fd "$dir" -scp "$quarn" -sd "$dir" -variant "$v" -lpf "$dir/starts.fen" -lpi -1 \
        -testLegality true -mg "$games" -tc "0:$(printf '%02d' "$seconds")" -inc "$increment" \
        -adjudicateDrawMoves 30 -autoCallFlag true -saveGameFile "$dir/games.pgn" -debugMode true -nameOfDebugFile "$dir/xboard.debug" \
        >"$dir/xboard.out" 2>&1
    local rc=$? played castled refused
    played=$(grep -c '^\[Result' "$dir/games.pgn" 2>/dev/null || true)
    # Games with a castling move in their record.
    castled=$(awk '/^\[Result/ { n++ } /O-O/ { c[n] = 1 } END { for (g in c) k++; print k + 0 }' "$dir/games.pgn")
    refused=$(grep -c -E 'Illegal move|[Ff]orfeit|invalid move' "$dir/xboard.debug" 2>/dev/null || true)
    echo "$v: xboard exit $rc, $played of $games game(s), castling in $castled, $refused refusal(s)"
    grep -h -E '\{[^}]*\}[ ]*(1-0|0-1|1/2-1/2|\*)[ ]*$' "$dir/games.pgn" 2>/dev/null | sed 's/^/    /'
    echo "$castled" >"$dir/castled"
    if [ "$rc" -ne 0 ] || [ "${played:-0}" -lt "$games" ] || [ "$refused" -ne 0 ] ||
        [ "$castled" -lt 1 ]; then
        echo "    FAILED (see $dir)"
        status=1
    fi
    if grep -q -E '\{[^}]*([Ff]alse|[Ii]llegal|[Ff]orfeit|[Ii]nvalid|exit|crash|disconnect|stall)[^}]*\}' \
        "$dir/games.pgn"; then
        echo "    FAILED: a game ended by a fault"
        status=1
    fi
}

# Both at once, each reporting into its own file.
run_variant fischerandom "${fischerandom[@]}" >"$out/fischerandom.log" &
run_variant caparandom "${caparandom[@]}" >"$out/caparandom.log" &
wait
cat "$out/fischerandom.log" "$out/caparandom.log"
grep -q FAILED "$out/fischerandom.log" "$out/caparandom.log" && status=1
castled=$(($(cat "$out/fischerandom/castled" 2>/dev/null || echo 0) + $(cat "$out/caparandom/castled" 2>/dev/null || echo 0)))
if [ "$castled" -lt 10 ]; then
    echo "FAILED: castling in only $castled games of the two variants"
    status=1
fi
exit $status
