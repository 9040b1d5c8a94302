#!/usr/bin/env bash
# What xboard reads beside the moves: Quarn against Fairy-Max through xboard with its thinking
# output shown in its engine output window, a normal game with both engines pondering, a shatranj
# game without, and a xiangqi game against MaxQi (xboard's own letters: H for the horse, E for the
# elephant). xboard parses every thinking line against its board and logs "Impossible move" for a
# line that does not fit it: a line of a search that never ran or was started again, or one
# written in letters xboard does not know the pieces by. Fails on any such line, and on a game not
# played.
#
# Two kinds are xboard's own. What it logs with type 0 while it sets up a game (after its "ping",
# for both engines alike) is left out. A ponder line Quarn printed before the opponent's move
# reached it, which xboard reads only after relaying that move (it animates the move meanwhile),
# is counted apart: such a line goes on from the line before it, deeper and with more nodes, in
# the same ponder search.
#
# Usage: xboard_thinking_lines.sh QUARN OUTDIR [GAMES] [SECONDS] [INCREMENT]
set -uo pipefail
quarn=$(readlink -f "$1")
out=$(mkdir -p "$2" && readlink -f "$2")
games=${3:-1}
seconds=${4:-10}
increment=${5:-0.1}
here=$(dirname "$(readlink -f "$0")")
xboard=$(command -v xboard || echo /usr/games/xboard)
fairymax=$(command -v fairymax || echo /usr/games/fairymax)
maxqi=$(command -v maxqi || echo /usr/games/maxqi)
for tool in "$xboard" "$fairymax" "$maxqi"; do
    [ -x "$tool" ] || { echo "missing $tool (install xboard, xvfb and fairymax)"; exit 2; }
done
command -v xvfb-run >/dev/null || { echo "missing xvfb-run (install xvfb)"; exit 2; }

status=0
# run NAME VARIANT OPPONENT [XBOARD OPTIONS...]
run() {
    local name=$1 v=$2 opponent=$3
    shift 3
    local dir="$out/$name"
    rm -rf "$dir"
    mkdir -p "$dir"
    local tc
    tc=$(printf '0:%02d' "$seconds")
    timeout $((games * (seconds * 2 + 60) * 4 + 120)) xvfb-run -a "$xboard" -popupExitMessage false \
        -fcp "$quarn" -fd "$dir" -scp "$here/fairymax_filter.sh $opponent" -sd "$dir" \
        -variant "$v" -mg "$games" -tc "$tc" -inc "$increment" -autoCallFlag true \
        -showThinking true -engineOutputUp true "$@" \
        -saveGameFile "$dir/games.pgn" -debugMode true -nameOfDebugFile "$dir/xboard.debug" \
        >"$dir/xboard.out" 2>&1
    local rc=$?
    local played counts lines impossible late
    played=$(grep -c '^\[Result' "$dir/games.pgn" 2>/dev/null || true)
    # Quarn is the first engine: its thinking lines, and the lines xboard could not read.
    counts=$(awk '
        / >first : / {
            sent = $0; sub(/^[0-9]+ >first : /, "", sent)
            if (sent ~ /^([a-p][0-9]+[a-p][0-9]+[a-z]?|[A-Z]@[a-p][0-9]+|O-O(-O)?)$/) relayed = 1
        }
        / <first : move / { relayed = 0; depth = -1 }
        / <first : +[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ / {
            lines++
            d = $4 + 0; n = $7 + 0; m = $8
            continues = relayed && d > depth && n >= nodes && m == first
            depth = d; nodes = n; first = m
            next
        }
        /^Impossible move .*, type = 0$/ { next }
        /^Impossible move / { if (continues) late++; else bad++ }
        END { printf "%d %d %d\n", lines, bad, late }' "$dir/xboard.debug" 2>/dev/null)
    read -r lines impossible late <<<"${counts:-0 0 0}"
    echo "$name: xboard exit $rc, $played game(s), $lines thinking lines, $impossible \"Impossible move\"" \
        "(and $late ponder lines xboard read after relaying the opponent's move)"
    if [ "$rc" -ne 0 ] || [ "${played:-0}" -lt "$games" ]; then
        echo "    FAILED: not every game was played"
        status=1
    fi
    if [ "$lines" -eq 0 ]; then
        echo "    FAILED: no thinking line reached xboard"
        status=1
    fi
    if [ "$impossible" -ne 0 ]; then
        grep -m 8 -B 2 'Impossible move [^,]' "$dir/xboard.debug" | sed 's/^/    /'
        echo "    FAILED: xboard could not read ${impossible} thinking lines"
        status=1
    fi
}

run ponder normal "$fairymax" -ponderNextMove true
run shatranj shatranj "$fairymax" -ponderNextMove false
run xiangqi xiangqi "$maxqi" -ponderNextMove false
exit $status
