#!/usr/bin/env bash
# Long-running checks of a sanitizer build (ASan, UBSan, LeakSanitizer):
#   1. GAMES self-play games over every built-in variant, each move checked by the naive
#      reference generator and each result claim by the referee (quarn_selfplay);
#   2. CYCLES "variant"/"new" pairs through every variant in one engine process, ended with
#      "quit": LeakSanitizer reports any block still unreachable at exit.
# usage: run_soak.sh BUILD_DIR [GAMES] [CYCLES] [JOBS]
set -euo pipefail
build="$1" games="${2:-200}" cycles="${3:-1000}" jobs="${4:-$(nproc 2>/dev/null || echo 2)}"
engine="$build/quarn"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

echo "== self-play: $games games, $jobs at a time"
"$build/quarn_selfplay" "$engine" "$games" "$jobs" | tee "$build/soak-selfplay.log" | grep -v '^game ' || {
  grep '^game ' "$build/soak-selfplay.log" | grep -v -E '[0-9]+ plies  (1-0|0-1|1/2-1/2|adjudicated)' || true
  exit 1
}

echo "== leaks: $cycles variant/new cycles"
selections=("variant normal" "variant berolina" "variant pocketknight" "variant amazon" "variant spartan"
  "variant knightmate" "variant maharaja" "variant makruk" "variant shatranj" "variant capablanca"
  "variant gothic" "variant 10x8+0_janus" "variant courier" "variant xiangqi" "variant grand"
  "variant seirawan" "variant fairy")
log="$build/soak-leaks.log"
{
  echo "option Variant seirawan selects=Burmese"
  echo "option Variant fairy selects=Indian Grand (10x10)"
  for ((i = 0; i < cycles; i++)); do
    echo "${selections[i % ${#selections[@]}]}"
    echo "new"
  done
  echo "ping 1"
  echo "quit"
} | "$engine" >"$build/soak-leaks.out" 2>"$log" && status=0 || status=$?
if [ "$status" -ne 0 ] || grep -q -E 'ERROR: (LeakSanitizer|AddressSanitizer)|runtime error' "$log" ||
  ! grep -q '^pong 1$' "$build/soak-leaks.out"; then
  echo "leak check failed (status $status):"
  head -n 40 "$log"
  exit 1
fi
echo "no leaks after $cycles cycles (LeakSanitizer, exit status 0)"
