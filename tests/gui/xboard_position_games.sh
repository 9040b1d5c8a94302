#!/usr/bin/env bash
# Games from a position text through a real GUI: for each built-in variant xboard knows, xboard
# loads a game file whose FEN tag is written in xboard's own piece letters (shatranj's B and Q,
# knightmate's K and M, grand's A and C), sends it to both engines with setboard and judges every
# move with its legality testing on. Quarn plays itself from there to the end of the game. Fails
# on a refused position, a refused or forfeited move, a false claim, a loss on time or a game that
# does not end. The positions have pawns next to promotion, so promotion letters cross the wire.
#
# Usage: xboard_position_games.sh QUARN OUTDIR [SECONDS] [INCREMENT] [VARIANT...]
set -uo pipefail
quarn=$(readlink -f "$1")
out=$(mkdir -p "$2" && readlink -f "$2")
seconds=${3:-3}
increment=${4:-0.05}
shift 4 2>/dev/null || shift $#
xboard=$(command -v xboard || echo /usr/games/xboard)
[ -x "$xboard" ] || { echo "missing $xboard (install xboard and xvfb)"; exit 2; }
command -v xvfb-run >/dev/null || { echo "missing xvfb-run (install xvfb)"; exit 2; }

# Variant and start position, in xboard's letters.
positions=(
    "normal|4k3/1P6/8/8/8/2n5/6p1/4K3 w - - 0 1"
    "fischerandom|nr1k4/1P6/8/8/8/8/6p1/NRK5 w - - 0 1"
    "berolina|4k3/8/1p3n2/8/8/2N3P1/8/4K3 w - - 0 1"
    "capablanca|4k5/1P8/10/3a6/10/5C4/7p2/4K5 w - - 0 1"
    "caparandom|4k5/1P8/10/3c6/10/5A4/7p2/4K5 w - - 0 1"
    "gothic|4k5/1P8/10/3a6/10/5C4/7p2/4K5 w - - 0 1"
    "janus|4k5/1P8/10/3j6/10/5J4/7p2/4K5 w - - 0 1"
    "courier|6k5/1P10/12/4f2m4/12/5E2W3/8p3/6K5 w - - 0 1"
    "makruk|4k3/8/8/1P1m4/6p1/4S3/8/4K3 w - - 0 1"
    "shatranj|4k3/1P6/8/3q4/8/2B5/6p1/4K3 w - - 0 1"
    "knightmate|4k3/1P6/8/3m4/8/8/6p1/4K3 w - - 0 1"
    "xiangqi|3ak4/4a4/4e4/9/2p6/9/9/2H1E4/4A4/3AK4 w - - 0 1"
    "grand|4k5/1P8/10/10/3a6/10/5C4/10/8p1/4K5 w - - 0 1"
    "spartan|2k1k3/8/8/8/3w4/8/h1P5/4K3 w - - 0 1"
)
chosen=("$@")
rm -f "$out"/*.log

status=0
play() {
    local v=$1 fen=$2 dir="$out/$1"
    rm -rf "$dir" && mkdir -p "$dir"
    printf '[Event "From a position"]\n[Variant "%s"]\n[SetUp "1"]\n[FEN "%s"]\n\n*\n' "$v" "$fen" >"$dir/start.pgn"
    timeout 240 xvfb-run -a "$xboard" -noGUI -popupExitMessage false -fcp "$quarn" -fd "$dir" \
        -scp "$quarn" -sd "$dir" -variant "$v" -lgf "$dir/start.pgn" -mg 1 -tc "0:0$seconds" \
        -inc "$increment" -autoCallFlag true -saveGameFile "$dir/game.pgn" -debugMode true \
        -nameOfDebugFile "$dir/xboard.debug" >"$dir/xboard.out" 2>&1
    local rc=$? result ending problems
    result=$(sed -n 's/^\[Result "\(.*\)"\]/\1/p' "$dir/game.pgn" 2>/dev/null)
    ending=$(grep -o '{[^}]*} *\(1-0\|0-1\|1/2-1/2\|\*\) *$' "$dir/game.pgn" 2>/dev/null | tail -1)
    problems=$(grep -a -E 'Illegal move|telluser|[Ff]alse|Forfeit|[Ii]nvalid' "$dir/xboard.debug" 2>/dev/null | head -3)
    echo "$v: xboard exit $rc, result ${result:-none} $ending"
    if ! grep -a -q '>first : setboard ' "$dir/xboard.debug" 2>/dev/null; then
        echo "    FAILED: xboard sent no position"
        return 1
    fi
    if [ "$rc" -ne 0 ] || [ -z "$result" ] || [ "$result" = "*" ] || [ -n "$problems" ] ||
        echo "$ending" | grep -q -E '[Ff]alse|[Ii]llegal|[Ff]orfeit|[Ii]nvalid|time|exit|crash|disconnect|stall'; then
        echo "    FAILED${problems:+: }$(echo "$problems" | head -1)"
        return 1
    fi
}

running=0
for entry in "${positions[@]}"; do
    v=${entry%%|*}
    if [ ${#chosen[@]} -gt 0 ] && [[ ! " ${chosen[*]} " =~ " $v " ]]; then continue; fi
    play "$v" "${entry#*|}" >"$out/$v.log" 2>&1 &
    running=$((running + 1))
    if [ "$running" -ge 3 ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
cat "$out"/*.log
exit $status
