#!/usr/bin/env bash
# Fixed games replayed through xboard with its legality testing on, both sides scripted, in
# variants xboard learns from Quarn's "setup" and "piece" lines. Each game walks a piece into a
# corner of the rules (an amazon reaching the last rank and moving on, a royal maharaja sliding);
# the test fails unless xboard accepts every move, promotes nothing of its own accord, and the
# game ends by the scripted resignation.
#
# Usage: xboard_scripted_games.sh QUARN OUTDIR
set -uo pipefail
quarn=$(readlink -f "$1")
out=$(mkdir -p "$2" && readlink -f "$2")
here=$(dirname "$(readlink -f "$0")")
xboard=$(command -v xboard || echo /usr/games/xboard)
[ -x "$xboard" ] || { echo "missing $xboard (install xboard and xvfb)"; exit 2; }
command -v xvfb-run >/dev/null || { echo "missing xvfb-run (install xvfb)"; exit 2; }

status=0
# replay LABEL "QUARN COMMANDS" "WHITE MOVES" "BLACK MOVES" XBOARD_ARGS...
replay() {
    local label=$1 commands=$2 white=$3 black=$4
    shift 4
    local dir="$out/$label"
    mkdir -p "$dir"
    printf 'xboard\nprotover 2\n%b\nquit\n' "$commands" >"$dir/commands"
    timeout 120 xvfb-run -a "$xboard" -noGUI -popupExitMessage false \
        -fcp "$here/scripted_side.sh $quarn $dir/commands w '$white'" -fd "$dir" \
        -scp "$here/scripted_side.sh $quarn $dir/commands b '$black'" -sd "$dir" \
        "$@" -testLegality true -mg 1 -tc 0:60 -saveGameFile "$dir/game.pgn" \
        -debugMode true -nameOfDebugFile "$dir/xboard.debug" >"$dir/xboard.out" 2>&1
    local played ending
    played=$(grep -c -E '^[0-9]+ <(first |second): move ' "$dir/xboard.debug")
    ending=$(grep -o -E '\{[^}]*\}' "$dir/game.pgn" 2>/dev/null | tail -1)
    local expected
    expected=$(($(wc -w <<<"$white") + $(wc -w <<<"$black")))
    echo "$label: $played of $expected moves played, $ending"
    if [ "$played" -ne "$expected" ] || ! grep -q -i resign <<<"$ending"; then
        echo "    FAILED: xboard did not take the scripted game (see $dir)"
        status=1
    fi
    # No scripted move promotes: a promotion in the record is one the GUI made up.
    if grep -E '^1\. ' "$dir/game.pgn" | grep -q '='; then
        echo "    FAILED: xboard promoted a piece on its own (see $dir)"
        status=1
    fi
}

replay amazon 'variant amazon' 'e2e4 d1h5 h5h7 h7h8 h8h4 a2a3' 'a7a6 a6a5 b7b6 b6b5 c7c6 c6c5' \
    -variant amazon
replay indiangrand 'option Variant fairy selects=Indian Grand (10x10)\nvariant 10x10+0_fairy' \
    'e0d2 d2a5 a5a8 a8a9 a9a4 j1j2' 'j8j7 j7j6 i8i7 i7i6 h8h7 h7h6' \
    -variant fairy -boardWidth 10 -boardHeight 10
# A game of the engine's own in maharaja up to the maharaja's slide d3h3, which xboard forfeited
# while a piece line for both colours' king stood in for White's maharaja.
replay maharaja 'variant maharaja' 'e1e4 e4d3 d3e3 e3e2 e2d3 d3d2 d2d3 d3d2 d2d3 d3h3' \
    'd7d5 f7f6 d8d6 d6e5 e8f7 b8a6 f7e6 g7g6 f8h6 e6d6' -variant maharaja
exit $status
