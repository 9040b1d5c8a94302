#!/usr/bin/env bash
# The installation: "cmake --install" into a temporary prefix and, with DESTDIR, into a staging
# directory as a package build does. The files must be in place, the installed engine must run
# and find its variant file through the registration's command line, and the manual page must
# render without a warning.
# Usage: install_test.sh BUILD SOURCE
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install failed"; }

bin=$prefix/games/quarn variants=$prefix/share/games/quarn/variants.txt
eng=$prefix/share/games/plugins/xboard/quarn.eng man=$prefix/share/man/man6/quarn.6
[ -x "$bin" ] || fail "no executable $bin"
cmp -s "$variants" "$source/data/variants.txt" || fail "$variants differs from data/variants.txt"
for f in "$eng" "$man" "$prefix/share/games/plugins/logos/quarn.png"; do [ -f "$f" ] || fail "no $f"; done

# The installed binary runs from its own directory and names itself as the build does.
[ "$(cd / && "$bin" --version)" = "$("$build/quarn" --version)" ] || fail "installed --version differs"

# The registration: the plugin header, the installed binary by absolute path and nothing else
# (pychess runs only a command line that is an executable's path), and the variants the engine
# announces, orthodox chess first as "chess" (pychess takes no registration whose list does not
# begin with it). Started so, the engine finds the sample variant file beside it.
mapfile -t lines <"$eng"
[ ${#lines[@]} -eq 3 ] && [ "${lines[0]}" = "plugin spec 0.0" ] || fail "$eng is no plugin file"
[ "${lines[1]}" = "$bin" ] || fail "command line '${lines[1]}'"
[ "${lines[2]#chess,}" != "${lines[2]}" ] || fail "variant list '${lines[2]}' does not begin with chess"
features=$(cd / && env -i "${lines[1]}" <<<'protover 2')
grep -qxF "feature variants=\"normal,${lines[2]#chess,}\"" <<<"$features" ||
  fail "variant list '${lines[2]}' is not the announced one"
grep -q '/// Embassy chess (10x8) ' <<<"$features" || fail "the registered command line does not load the sample variants"
grep -qxF "feature option=\"Variant configuration file -file $(realpath "$variants")\"" <<<"$features" ||
  fail "the installed engine does not name its sample variant file"
# The binary of a build folder finds no sample file and offers none.
# (Its answer is read whole first: with pipefail, grep -q leaving early would fail the pipeline
# whenever the engine is still writing and dies of the closed pipe.)
build_features=$("$build/quarn" <<<'protover 2')
grep -qxF 'feature option="Variant configuration file -file "' <<<"$build_features" ||
  fail "the binary of the build folder takes a variant file of its own accord"

# A package build: the files go below DESTDIR, the paths inside them name the final prefix.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/stage.log" || { cat "$work/stage.log" >&2; fail "staged install failed"; }
[ -x "$work/stage/usr/games/quarn" ] || fail "no executable below DESTDIR"
[ "$(sed -n 2p "$work/stage/usr/share/games/plugins/xboard/quarn.eng")" = "/usr/games/quarn" ] ||
  fail "staged registration names the staging directory"
grep -q '/usr/share/games/quarn/variants.txt' "$work/stage/usr/share/man/man6/quarn.6" || fail "staged manual page paths"

# The manual page renders without a warning and names the installed files (man-db's man; the
# test reports itself skipped without it, after the other checks).
if ! command -v man >/dev/null; then
  echo "quarn test skipped: manual page check: no man (Debian package man-db)"
  exit 77
fi
warnings=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$man" 2>&1 >"$work/man.txt") || fail "man failed: $warnings"
[ -z "$warnings" ] || fail "man warnings: $warnings"
grep -qF "$variants" "$work/man.txt" || fail "the manual page does not name $variants"
