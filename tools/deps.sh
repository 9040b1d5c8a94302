#!/usr/bin/env bash
# tools/deps.sh PACKAGE...: makes sure the Debian packages a make target needs are installed.
# Missing packages are installed with apt-get when that is possible (as root, with apt-get here);
# otherwise one line names them and the command, and the exit status is 1. On a system without
# dpkg nothing is checked: CMake names what it cannot find.
#   APT_GET   the installer to run (apt-get)
set -uo pipefail
APT_GET=${APT_GET:-apt-get}
command -v dpkg-query >/dev/null 2>&1 || exit 0

missing=()
for pkg in "$@"; do
  [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v "$APT_GET" >/dev/null 2>&1; then
  echo "quarn: installing the Debian packages ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if "$APT_GET" install -y -q --no-install-recommends "${missing[@]}" ||
    { "$APT_GET" update -q && "$APT_GET" install -y -q --no-install-recommends "${missing[@]}"; }; then
    exit 0
  fi
  echo "quarn: could not install the Debian packages ${missing[*]}: run 'apt-get install ${missing[*]}'" >&2
  exit 1
fi
sudo=sudo
[ "$(id -u)" -eq 0 ] && sudo=
echo "quarn: missing the Debian packages ${missing[*]}: run '${sudo:+sudo }apt-get install ${missing[*]}'" >&2
exit 1
