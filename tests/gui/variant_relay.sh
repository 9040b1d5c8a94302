#!/bin/sh
# xboard tells the second engine of a game in a variant the first engine described ("setup",
# "piece") the name "variant " without a name; give it the name the first engine was given.
# Usage: variant_relay.sh NAME ENGINE [ARGS...]
name="$1"
engine="$2"
shift 2
sed -u "s/^variant \$/variant $name/" | "$engine" "$@"
