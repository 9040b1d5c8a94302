#!/bin/sh
# Plays two builds or two plays of Quarn against each other with the match tool and prints its
# score, Elo and error bar for each variant.
#
#   tools/play_match.sh [-g GAMES] [-t BASE+INC] [-c CONCURRENCY] [-v VARIANT,...] [-o DIR] A B
#
# A and B each name an engine as REVISION[:PLAY]: a git revision (a commit, a branch, "HEAD") is
# built from a clean copy of its tree in DIR/build-REVISION (once: the build is reused), "." is the
# working tree's build/quarn as it stands; PLAY ("specified" or "tuned") is passed as --play.
# Example: the tuned play of the working tree against its specified play, 400 games of chess:
#   tools/play_match.sh -g 400 -t 2+0.02 .:tuned .:specified
# The match tool is $MATCH, by default ../shared/tools/match beside the repository.
set -eu

games=400 tc=2+0.02 concurrency=4 variants=normal dir=${TMPDIR:-/tmp}/quarn-match
root=$(cd "$(dirname "$0")/.." && pwd)
match=${MATCH:-$root/../shared/tools/match}
[ -x "$match" ] || match=/work/shared/tools/match
while getopts g:t:c:v:o: option; do
    case $option in
    g) games=$OPTARG ;;
    t) tc=$OPTARG ;;
    c) concurrency=$OPTARG ;;
    v) variants=$OPTARG ;;
    o) dir=$OPTARG ;;
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# The engine command of REVISION[:PLAY].
engine() {
    revision=${1%%:*} play=
    case $1 in *:*) play=${1#*:} ;; esac
    if [ "$revision" = . ] || [ -z "$revision" ]; then
        binary=$root/build/quarn
        [ -x "$binary" ] || { echo "no $binary: build the working tree first" >&2; exit 1; }
    else
        commit=$(git -C "$root" rev-parse --short "$revision^{commit}")
        build=$dir/build-$commit
        binary=$build/build/quarn
        if [ ! -x "$binary" ]; then
            rm -rf "$build" && mkdir -p "$build"
            git -C "$root" archive "$commit" | tar -x -C "$build"
            cmake -S "$build" -B "$build/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
            cmake --build "$build/build" -j "${JOBS:-4}" --target quarn >/dev/null
        fi
    fi
    echo "$binary${play:+ --play $play}"
}

one=$(engine "$1")
two=$(engine "$2")
for variant in $(echo "$variants" | tr , ' '); do
    log=$dir/$(echo "$1-$2-$variant-$tc" | tr -c 'A-Za-z0-9.+_\n-' _)
    "$match" --engine1 "$one" --name1 "$1" --engine2 "$two" --name2 "$2" --variant "$variant" \
        --games "$games" --tc "$tc" --concurrency "$concurrency" --pgn "$log.pgn" >"$log.log" 2>&1 || true
    echo "== $variant, $games games at $tc: $1 against $2"
    grep -v '^Finished game' "$log.log" | tail -n 8
done
