#!/usr/bin/env bash
# Real games through a real GUI: xboard in match mode under Xvfb, Quarn against Fairy-Max (and
# MaxQi in xiangqi), several variants at a fast time control. Fails on any game that ends by an
# illegal move, a loss on time, a crash or a false claim of Quarn's.
#
# Usage: xboard_matches.sh QUARN OUTDIR [GAMES] [SECONDS] [INCREMENT] [VARIANT...]
set -uo pipefail
quarn=$(readlink -f "$1")
out=$(mkdir -p "$2" && readlink -f "$2")
games=${3:-2}
seconds=${4:-5}
increment=${5:-0.05}
shift 5 2>/dev/null || shift $#
variants=("$@")
[ ${#variants[@]} -gt 0 ] ||
    variants=(normal capablanca gothic janus shatranj courier makruk knightmate berolina xiangqi)
here=$(dirname "$(readlink -f "$0")")
xboard=$(command -v xboard || echo /usr/games/xboard)
fairymax=$(command -v fairymax || echo /usr/games/fairymax)
maxqi=$(command -v maxqi || echo /usr/games/maxqi)
for tool in "$xboard" "$fairymax" "$maxqi"; do
    [ -x "$tool" ] || { echo "missing $tool (install xboard, xvfb and fairymax)"; exit 2; }
done
command -v xvfb-run >/dev/null || { echo "missing xvfb-run (install xvfb)"; exit 2; }

status=0
run_variant() {
    local v=$1 opponent=$fairymax
    [ "$v" = xiangqi ] && opponent=$maxqi
    local dir="$out/$v"
    mkdir -p "$dir"
    local tc
    tc=$(printf '0:%02d' "$seconds")
    # Fairy-Max starts courier from the unadvanced array and cannot be told another position
    # except by the interface: give both engines Quarn's start position.
    local start=()
    if [ "$v" = courier ]; then
        echo "rnebmk1wbenr/1ppppp1pppp1/6f5/p5p4p/P5P4P/6F5/1PPPPP1PPPP1/RNEBMK1WBENR w - - 0 1" >"$dir/start.fen"
        start=(-lpf "$dir/start.fen")
    fi
    # xboard's own Berolina rules are not the game's: with its legality testing on it refuses the
    # pawns' diagonal double step, and with the pawns described to it it leaves the pawn taken en
    # passant on the board and then forfeits a move onto that square. Both engines judge the moves.
    local legality=()
    [ "$v" = berolina ] && legality=(-testLegality false)
    # Fairy-Max needs its own wrapper so that its unknown commands are filtered out.
    timeout $((games * (seconds * 2 + 60) * 4 + 120)) xvfb-run -a "$xboard" -noGUI -popupExitMessage false \
        -fcp "$quarn" -fd "$dir" -scp "$here/fairymax_filter.sh $opponent" -sd "$dir" \
        -variant "$v" "${start[@]}" "${legality[@]}" -mg "$games" -tc "$tc" -inc "$increment" -autoCallFlag true \
        -saveGameFile "$dir/games.pgn" -debugMode true -nameOfDebugFile "$dir/xboard.debug" \
        >"$dir/xboard.out" 2>&1
    local rc=$?
    local played
    played=$(grep -c '^\[Result' "$dir/games.pgn" 2>/dev/null || true)
    echo "$v: xboard exit $rc, $played game(s)"
    grep -h -E '^\[(White|Black|Result)|\{[^}]*\}[ ]*(1-0|0-1|1/2-1/2|\*)[ ]*$' "$dir/games.pgn" 2>/dev/null |
        sed 's/^/    /'
    if [ "$rc" -ne 0 ] || [ "${played:-0}" -lt "$games" ]; then
        echo "    FAILED: not every game was played"
        status=1
    fi
    # A game Quarn lost by a fault: an illegal move, a false claim, a loss on time, a crash.
    if ! awk -v who="Quarn" '
        /^\[White / { white = $0 }
        /^\[Black / { black = $0 }
        /^\[Result / {
            result = $2; gsub(/[]"]/, "", result)
            quarn_white = index(white, who) > 0; quarn_black = index(black, who) > 0
        }
        /\{[^}]*\}[ ]*(1-0|0-1|1\/2-1\/2|\*)[ ]*$/ {
            comment = $0; sub(/^.*\{/, "", comment); sub(/\}.*$/, "", comment)
            lost = (quarn_white && result == "0-1") || (quarn_black && result == "1-0")
            if (comment ~ /[Ff]alse|[Ii]llegal|[Ff]orfeit|[Ii]nvalid|time|exit|crash|disconnect|stall/ &&
                (lost || comment ~ /[Ff]alse/)) { print "    FAILED: " comment; bad = 1 }
        }
        END { exit bad }' "$dir/games.pgn"; then
        status=1
    fi
}

for v in "${variants[@]}"; do run_variant "$v"; done
exit $status
