#!/usr/bin/env bash
# Builds and runs the fuzz targets.
#   run_fuzz.sh check                      exit 0 when clang with libFuzzer is here, 77 otherwise
#   run_fuzz.sh build DIR                  configure and build the targets in DIR (JOBS jobs, or
#                                          one per core)
#   run_fuzz.sh run DIR TARGET SECONDS     fuzz TARGET for SECONDS from its committed corpus
# A run starts from tests/fuzz/corpus/TARGET (seeds and the inputs of fixed faults, all of which
# are executed first) and keeps what it finds in DIR/corpus/TARGET, never in the source tree.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
CLANGXX="${CLANGXX:-$(command -v clang++-14 || command -v clang++ || true)}"

have_libfuzzer() {
  [ -n "$CLANGXX" ] || return 1
  local dir
  dir="$(mktemp -d)"
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' >"$dir/t.cpp"
  "$CLANGXX" -fsanitize=fuzzer,address,undefined "$dir/t.cpp" -o "$dir/t" >/dev/null 2>&1
  local ok=$?
  rm -rf "$dir"
  return $ok
}

SKIPPED="quarn test skipped: fuzz targets: no clang++ with libFuzzer (Debian packages clang libclang-rt-14-dev)"

case "${1:-}" in
check)
  have_libfuzzer || { echo "$SKIPPED"; exit 77; }
  ;;
build)
  have_libfuzzer || { echo "$SKIPPED"; exit 77; }
  cmake -S "$here" -B "$2" -DCMAKE_CXX_COMPILER="$CLANGXX" >/dev/null
  cmake --build "$2" -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
  ;;
run)
  dir="$2" target="$3" seconds="$4"
  [ -x "$dir/${target}_fuzz" ] || { echo "$dir/${target}_fuzz not built"; exit 77; }
  work="$dir/corpus/$target"
  mkdir -p "$work"
  log="$dir/$target.log"
  # Every input of the committed corpus runs first; a fault found there fails the run at once.
  status=0
  "$dir/${target}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=70000 \
    -close_fd_mask=3 -error_exitcode=1 -print_final_stats=1 -artifact_prefix="$dir/$target-" "$work" "$here/corpus/$target" \
    >"$log" 2>&1 || status=$?
  grep -E 'Done [0-9]+ runs|number_of_executed_units|ERROR|SUMMARY|Test unit written' "$log" || true
  [ "$status" -eq 0 ] || grep -E -A3 "invariant broken|ERROR: (Address|Undefined|Leak)" "$log" | head -n 20
  exit "$status"
  ;;
*)
  echo "usage: $0 check | build DIR | run DIR TARGET SECONDS" >&2
  exit 2
  ;;
esac
