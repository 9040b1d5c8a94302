#!/bin/sh
# Fairy-Max 5.0b stops on commands it does not know (xboard sends it "computer"); drop them.
# Usage: fairymax_filter.sh ENGINE [ARGS...]
engine="$1"
shift
grep --line-buffered -v -E '^(computer|accepted|rejected|random|hard|easy|post|nopost)$' | "$engine" "$@"
