#!/usr/bin/env bash
# Quarn against itself through xboard, with the GUI's legality testing on, in variants xboard
# does not know and learns from Quarn's "setup" and "piece" lines: maharaja and variants of a
# configuration file. Fails when the GUI refuses a move, a game ends by a fault (illegal move,
# false claim, forfeit, crash, loss on time) or does not reach its end.
#
# Usage: xboard_described_variants.sh QUARN VARIANT_FILE OUTDIR [SECONDS] [INCREMENT] [VARIANT...]
# VARIANT: maharaja, amazon, pocketknight, indiangrand, burmese; shako, chigorin (of the file);
# lame (lame leapers and one-colour views, tests/data/variants/piece_lines.txt); sizes: one
# variant of every board size of the sample file (Embassy 10x8, Shako 10x10, Modern 9x9, Almost
# 8x8, Wide 16x8), chosen as the README tells a user, with no board size given to xboard (games
# adjudicated drawn after 40 moves; Shako with xboard's legality testing off, as xboard castles
# on the first rank only); file:NAME, the file's variant of that name (drawn after 40 moves). By
# default maharaja, shako, chigorin and lame.
set -uo pipefail
quarn=$(readlink -f "$1")
file=$(readlink -f "$2")
out=$(mkdir -p "$3" && readlink -f "$3")
seconds=${4:-10}
increment=${5:-0.1}
shift 5 2>/dev/null || shift $#
only=("$@")
here=$(dirname "$(readlink -f "$0")")
lines=$here/../data/variants/piece_lines.txt
xboard=$(command -v xboard || echo /usr/games/xboard)
[ -x "$xboard" ] || { echo "missing $xboard (install xboard and xvfb)"; exit 2; }
command -v xvfb-run >/dev/null || { echo "missing xvfb-run (install xvfb)"; exit 2; }

status=0
# play LABEL XBOARD_VARIANT ENGINE_VARIANT_NAME ENGINE_OPTION VARIANT_FILE [XBOARD ARGS...]
play() {
    local label=$1 variant=$2 name=$3 option=$4 file=$5
    shift 5
    local dir="$out/$label"
    mkdir -p "$dir"
    local options=()
    [ -n "$option" ] && options=(-firstOptions "$option" -secondOptions "$option")
    # A home of its own: xboard reads and writes its settings file there.
    HOME=$dir timeout $((seconds * 2 * 8 + 240)) xvfb-run -a "$xboard" -noGUI -popupExitMessage false \
        -fcp "$quarn $file" -fd "$dir" -scp "$here/variant_relay.sh $name $quarn $file" -sd "$dir" \
        -variant "$variant" "${options[@]}" -testLegality true "$@" -mg 1 -tc "0:$seconds" -inc "$increment" \
        -saveGameFile "$dir/games.pgn" -debugMode true -nameOfDebugFile "$dir/xboard.debug" \
        >"$dir/xboard.out" 2>&1
    local rc=$?
    local result comment
    result=$(sed -n 's/^\[Result "\(.*\)"\]/\1/p' "$dir/games.pgn" 2>/dev/null)
    comment=$(grep -o -E '\{[^}]*\}[ ]*(1-0|0-1|1/2-1/2)[ ]*$' "$dir/games.pgn" 2>/dev/null | tail -1)
    local moves
    moves=$(grep -c -E '^[0-9]+ >(first|second): [a-p][0-9]+[a-p][0-9]+|^[0-9]+ >(first|second): [A-Z]@' \
        "$dir/xboard.debug" 2>/dev/null || true)
    echo "$label: xboard exit $rc, result ${result:-none}, ${moves:-0} moves relayed, $comment"
    local bad=""
    [ "$rc" -ne 0 ] && bad="xboard failed"
    case "$result" in 1-0 | 0-1 | 1/2-1/2) ;; *) bad="the game did not reach its end" ;; esac
    # What the GUI says when it refuses a move, and the endings that only faults bring.
    if grep -q -E 'Illegal move|[Ff]alse .*claim|[Ff]orfeit|[Ii]nvalid|exited|crash|disconnect|time' \
        <<<"$comment"; then
        bad="the game ended by a fault"
    fi
    if grep -q -i -E 'illegal move \(|^[0-9]+ <(first|second): Illegal move' "$dir/xboard.debug"; then
        bad="a move was refused"
    fi
    if [ -n "$bad" ]; then
        echo "    FAILED: $bad (see $dir)"
        status=1
    fi
}

if [ ${#only[@]} -eq 0 ]; then
    only=(maharaja shako chigorin lame)
fi
for v in "${only[@]}"; do
    case $v in
    maharaja) play maharaja maharaja maharaja "" "$file" ;;
    amazon) play amazon amazon amazon "" "$file" ;;
    pocketknight)
        play pocketknight fairy fairy "Variant fairy selects=Pocket Knight (8x8+1)" "$file" -holdingsSize 2
        ;;
    indiangrand)
        play indiangrand fairy 10x10+0_fairy "Variant fairy selects=Indian Grand (10x10)" "$file" \
            -boardWidth 10 -boardHeight 10
        ;;
    burmese) play burmese seirawan seirawan "Variant seirawan selects=Burmese" "$file" ;;
    shako)
        # xboard (4.9) castles on the first rank only: Shako's king castles on the second.
        play shako fairy 10x10+0_fairy "Variant fairy selects=Shako (10x10)" "$file" -boardWidth 10 -boardHeight 10 \
            -testLegality false
        ;;
    chigorin) play chigorin fairy 8x8+0_fairy "Variant fairy selects=Chigorin chess (8x8)" "$file" ;;
    lame) play lame fairy 8x8+0_fairy "Variant fairy selects=Lame leapers (8x8)" "$lines" ;;
    sizes)
        for chosen in "Embassy chess (10x8)" "Shako (10x10)" "Modern chess (9x9)" "Almost chess (8x8)" \
            "Wide chess (16x8)"; do
            size=${chosen##*(}
            # xboard (4.9) castles on the first rank only: Shako's king castles on the second.
            legality=()
            [ "$size" = "10x10)" ] && legality=(-testLegality false)
            play "size-${size%)}" fairy fairy "Variant fairy selects=$chosen" "$file" -adjudicateDrawMoves 40 \
                "${legality[@]}"
        done
        ;;
    file:*)
        # Any variant of the file by its name, e.g. "file:Hoppel-Poppel (8x8)".
        chosen=${v#file:}
        label=${chosen%% (*}
        # xboard (4.9) leaves a pawn taken en passant after a double step from beyond the second
        # rank on its board, and then refuses a move across that square: Torpedo and Semi-torpedo
        # chess are played with its legality testing off, as the README tells their players.
        legality=()
        case $chosen in *orpedo*) legality=(-testLegality false) ;; esac
        play "${label// /-}" fairy fairy "Variant fairy selects=$chosen" "$file" -adjudicateDrawMoves 40 \
            "${legality[@]}"
        ;;
    *) echo "unknown variant $v"; status=1 ;;
    esac
done
exit $status
