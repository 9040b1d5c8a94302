#!/usr/bin/env bash
# The bench signatures against the commit messages: "quarn bench" must count the nodes that the last
# "Bench: N" states for the specified play and the last "Bench tuned: N" for the tuned play, each
# in the message of the commit under test or, when it states none, in that of its nearest ancestor
# that does. A commit that changes the search announces its new counts.
# Usage: tests/bench_check.sh BINARY [COMMIT]
set -euo pipefail
binary=$1 commit=${2:-HEAD}
cd "$(dirname "$0")/.."
output=$("$binary" bench 2>/dev/null)

# check LABEL COUNT: the count against the last "LABEL: N" of the first-parent history.
check() {
  local label=$1 nodes=$2 stated= where= hash
  while read -r hash; do
    stated=$(git log -1 --format=%B "$hash" | grep -o "$label: [0-9]*" | tail -n 1 | sed 's/.*: //' || true)
    if [ -n "$stated" ]; then where=$hash; break; fi
  done < <(git rev-list --first-parent "$commit")
  [ -n "$stated" ] || { echo "bench check: no commit message states a \"$label: N\"" >&2; exit 1; }
  if [ "$nodes" != "$stated" ]; then
    echo "bench check: quarn bench searches $nodes nodes, but commit $(git rev-parse --short "$where") states $label: $stated;" \
      "a commit that changes the search ends its message with the new count" >&2
    exit 1
  fi
  echo "bench check: $nodes nodes, as commit $(git rev-parse --short "$where") states ($label)"
}

nodes=$(sed -n 's/^Nodes searched: \([0-9]*\)$/\1/p' <<<"$output")
[ -n "$nodes" ] || { echo "bench check: '$binary bench' printed no node count" >&2; exit 1; }
check Bench "$nodes"
tuned=$(sed -n 's/^Bench tuned: \([0-9]*\)$/\1/p' <<<"$output")
[ -n "$tuned" ] || { echo "bench check: '$binary bench' printed no count of the tuned play" >&2; exit 1; }
check "Bench tuned" "$tuned"
