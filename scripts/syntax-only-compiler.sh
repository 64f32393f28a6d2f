#!/usr/bin/env bash
# Compiler and linker launcher of scripts/check-sources-alone.sh: checks a source file
# without generating code (-fsyntax-only) and leaves an empty object behind,
# so that the build tool sees it done and checks it again only once it or a
# header it reads changes. Precompiled headers are made as usual: every
# source reads one, and so is what ZQ_GENERATE_CODE=1 asks for (the tools
# the build runs).
set -euo pipefail
original=("$@")
[ "${ZQ_GENERATE_CODE:-0}" != 1 ] || exec "${original[@]}"
args=()
object=
while (($#)); do
  case "$1" in
    c++-header) exec "${original[@]}" ;;
    -o) object=$2; shift 2; continue ;;
    -c) args+=(-fsyntax-only); shift; continue ;;
  esac
  args+=("$1")
  shift
done
[ -n "$object" ] || exec "${original[@]}"
if [[ " ${args[*]} " != *" -fsyntax-only "* ]]; then
  # A link: its objects are empty, so it only leaves its output.
  : >"$object"
  exit 0
fi
"${args[@]}"
: >"$object"
