#!/usr/bin/env bash
# The bench signature against the commit messages: "quarn bench" must count the nodes that the last
# "Bench: N" states, in the message of the commit under test or, when it states none, in that of
# its nearest ancestor that does. A commit that changes the search announces its new count.
# Usage: tests/bench_check.sh BINARY [COMMIT]
set -euo pipefail
binary=$1 commit=${2:-HEAD}
cd "$(dirname "$0")/.."
nodes=$("$binary" bench 2>/dev/null | sed -n 's/^Nodes searched: \([0-9]*\)$/\1/p')
[ -n "$nodes" ] || { echo "bench check: '$binary bench' printed no node count" >&2; exit 1; }
stated= where=
while read -r hash; do
  stated=$(git log -1 --format=%B "$hash" | grep -o 'Bench: [0-9]*' | tail -n 1 | cut -d' ' -f2 || true)
  if [ -n "$stated" ]; then where=$hash; break; fi
done < <(git rev-list --first-parent "$commit")
[ -n "$stated" ] || { echo "bench check: no commit message states a \"Bench: N\"" >&2; exit 1; }
if [ "$nodes" != "$stated" ]; then
  echo "bench check: quarn bench searches $nodes nodes, but commit $(git rev-parse --short "$where") states Bench: $stated;" \
    "a commit that changes the search ends its message with the new count" >&2
  exit 1
fi
echo "bench check: $nodes nodes, as commit $(git rev-parse --short "$where") states"
