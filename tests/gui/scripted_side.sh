#!/usr/bin/env bash
# One side of a scripted game for xboard: it announces a variant with the "setup" and "piece"
# lines Quarn sends for it (read from Quarn itself), plays the given moves in turn, and resigns
# when they run out.
# Usage: scripted_side.sh QUARN QUARN_COMMANDS_FILE w|b "MOVE MOVE ..."
quarn=$1 commands=$2 side=$3
read -ra moves <<<"$4"
answer=$("$quarn" <"$commands")
announcement=$(grep -E '^(setup|piece) ' <<<"$answer")
variants=$(grep -o -E 'variants="[^"]*"' <<<"$answer")
next=0
play() {
    if [ "$next" -lt ${#moves[@]} ]; then
        echo "move ${moves[$next]}"
        next=$((next + 1))
    else
        echo resign
    fi
}
while read -r line; do
    case $line in
    protover*) echo "feature setboard=1 ping=1 colors=0 sigint=0 myname=\"script $side\" $variants done=1" ;;
    variant*) echo "$announcement" ;;
    ping*) echo "pong ${line#ping }" ;;
    go) [ "$side" = w ] && play ;;
    quit) exit 0 ;;
    [a-p][0-9]*[a-p][0-9]*) play ;;
    esac
done
