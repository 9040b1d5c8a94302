#!/usr/bin/env bash
# The two commands on a machine that has none of the packages: a copy of the source tree (the
# files git knows, nothing built) with every Debian package hidden (an empty dpkg database) and
# GoogleTest hidden from CMake.
#  - "make test" where nothing can be installed stops at once with one line that names the
#    packages and the command;
#  - where it can install (a stand-in for apt-get that records its arguments), it asks for the
#    packages of the engine and of the tests, and CMake, which still finds no GoogleTest, stops
#    with one line that names the package;
#  - "make run" asks for the engine's packages alone, builds without GoogleTest and starts the
#    engine; "make install" installs it without building anything more.
# Usage: fresh_machine.sh SOURCE
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "fresh machine: $*" >&2; exit 1; }

clone=$work/clone
mkdir -p "$clone"
(cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - 2>/dev/null) | tar -C "$clone" -xf -
[ -f "$clone/Makefile" ] || fail "no copy of the source tree"

mkdir -p "$work/dpkg"
: >"$work/dpkg/status"
export DPKG_ADMINDIR=$work/dpkg
cat >"$work/fake-apt-get" <<FAKE
#!/bin/sh
echo "\$*" >>"$work/apt.log"
FAKE
chmod +x "$work/fake-apt-get"
hide_gtest=CMAKE_FLAGS=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
all="cmake g++ make libgtest-dev"

# Nothing can be installed: one line, and nothing configured.
status=0
make -C "$clone" --no-print-directory test APT_GET=/nonexistent/apt-get "$hide_gtest" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || fail "make test succeeded without its packages"
grep -qxF "quarn: missing the Debian packages $all: run '$( [ "$(id -u)" -eq 0 ] || echo 'sudo ')apt-get install $all'" "$work/err" ||
  fail "make test without an installer: $(cat "$work/err")"
[ "$(grep -vc '^make: \*\*\*' "$work/err")" -eq 1 ] || fail "make test said more than one line: $(cat "$work/err")"
[ ! -e "$clone/build" ] || fail "make test configured although packages were missing"

# As root with an installer: it is asked for everything the tests need.
if [ "$(id -u)" -eq 0 ]; then
  status=0
  make -C "$clone" --no-print-directory test APT_GET="$work/fake-apt-get" "$hide_gtest" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -ne 0 ] || fail "make test succeeded without GoogleTest"
  grep -qxF "install -y -q --no-install-recommends $all" "$work/apt.log" || fail "apt-get was asked: $(cat "$work/apt.log")"
  grep -q "^quarn: installing the Debian packages $all$" "$work/out" || fail "no word of the installation"
  grep -q "quarn: the tests need GoogleTest: install the Debian package libgtest-dev" "$work/err" ||
    fail "CMake does not name the missing test library: $(tail -n 20 "$work/err")"
  rm -rf "$clone/build" "$work/apt.log"
fi

# The engine alone: its packages only, no test library, and it starts.
printf 'protover 2\nquit\n' >"$work/in"
make -C "$clone" --no-print-directory run APT_GET="$work/fake-apt-get" "$hide_gtest" <"$work/in" >"$work/out" 2>"$work/err" ||
  fail "make run failed: $(tail -n 20 "$work/err")"
grep -q '^feature .*myname="Quarn ' "$work/out" || fail "make run did not start the engine: $(tail -n 5 "$work/out")"
if [ "$(id -u)" -eq 0 ]; then
  grep -qxF "install -y -q --no-install-recommends cmake g++ make" "$work/apt.log" || fail "make run asked apt-get: $(cat "$work/apt.log")"
fi
grep -q '^QUARN_TESTS:BOOL=OFF' "$clone/build/CMakeCache.txt" || fail "make run configured the tests"
[ ! -e "$clone/build/quarn_tests" ] && [ ! -e "$clone/build/tests" ] || fail "make run built test files"

make -C "$clone" --no-print-directory install PREFIX="$work/prefix" APT_GET="$work/fake-apt-get" "$hide_gtest" >"$work/out" 2>"$work/err" ||
  fail "make install failed: $(tail -n 20 "$work/err")"
[ -x "$work/prefix/games/quarn" ] || fail "make install installed no engine"
echo "fresh machine: make test names or installs its packages, make run and make install need no test library"
