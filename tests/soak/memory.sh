#!/usr/bin/env bash
# Resident memory of the engine: after start-up, after building each built-in variant, for the
# largest boards a variant file can ask for (16x8 and 8x16, 128 squares), and after 1000 and 2000
# "variant"/"new" cycles, which must not differ by more than noise.
# usage: memory.sh ENGINE
set -euo pipefail
engine="$1"
file="$(mktemp)"
trap 'rm -f "$file"' EXIT
cat >"$file" <<'VARIANTS'
Variant: Wide 16x8
Board: 16x8
FEN: "rnbqkbnrrnbqkbnr/pppppppppppppppp/16/16/16/16/PPPPPPPPPPPPPPPP/RNBQKBNRRNBQKBNR w - - 0 1"
Piece: Pawn
Move: step N
Capture: step NE,NW
Symbol: "P" "P,p"
Value: 100

Piece: Knight
Move: leap (2,1)
Symbol: "N" "N,n"
Value: 300

Piece: Bishop
Move: slide (D,A)
Symbol: "B" "B,b"
Value: 300

Piece: Rook
Move: slide (H,V)
Symbol: "R" "R,r"
Value: 500

Piece: Queen
Move: slide (H,V,D,A)
Symbol: "Q" "Q,q"
Value: 900

Piece: King
Move: step 1N,1E,1S,1W,1NE,1NW,1SE,1SW
Symbol: "K" "K,k"
Flags: royal
Value: 0

Variant: Tall 8x16
Board: 8x16
FEN: "rnbqkbnr/pppppppp/8/8/8/8/8/8/8/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"
Piece: Rook
Move: slide (H,V)
Symbol: "R" "R,r"
Value: 500

Piece: King
Move: step 1N,1E,1S,1W,1NE,1NW,1SE,1SW
Symbol: "K" "K,k"
Flags: royal
Value: 0
VARIANTS

coproc ENGINE { exec "$engine" "$file" 2>/dev/null; }
pid=$ENGINE_PID
n=0
# Sends the commands, waits until the engine has handled them, prints the resident set size.
rss_after() {
  local label="$1"
  shift
  for command in "$@"; do echo "$command" >&"${ENGINE[1]}"; done
  n=$((n + 1))
  echo "ping $n" >&"${ENGINE[1]}"
  local line
  while read -r line <&"${ENGINE[0]}"; do [ "$line" = "pong $n" ] && break; done
  printf '%-34s %8s kB\n' "$label" "$(awk '/VmRSS/ {print $2}' /proc/$pid/status)"
}

rss_after "start-up"
for v in normal berolina pocketknight amazon spartan knightmate maharaja makruk shatranj capablanca \
  gothic 10x8+0_janus courier xiangqi grand; do
  rss_after "variant $v" "variant $v"
done
rss_after "variant burmese" "option Variant seirawan selects=Burmese" "variant seirawan"
rss_after "variant indian grand" "option Variant fairy selects=Indian Grand (10x10)" "variant fairy"
rss_after "file variant 16x8" "option Variant fairy selects=Wide 16x8" "variant fairy"
rss_after "file variant 8x16" "option Variant fairy selects=Tall 8x16" "variant fairy"
cycle=()
for ((i = 0; i < 1000; i++)); do
  cycle+=("variant $(printf '%s\n' normal xiangqi grand capablanca pocketknight shatranj | sed -n "$((i % 6 + 1))p")" "new")
done
rss_after "after 1000 variant/new cycles" "${cycle[@]}"
rss_after "after 2000 variant/new cycles" "${cycle[@]}"
echo quit >&"${ENGINE[1]}"
wait "$pid" 2>/dev/null || true
