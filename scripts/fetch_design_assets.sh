#!/usr/bin/env bash
# Regenerates assets/fonts and assets/icons from the font and icon packages of
# the npm registry. Run by hand when a face or an icon is added; the build only
# uses the committed files and needs no network.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

unpack() { # package -> directory
  local file
  file=$(npm pack "$1" --silent | tail -1)
  mkdir -p "$2" && tar xzf "$file" -C "$2"
}

fonts="$root/assets/fonts"
mkdir -p "$fonts"
# family-package  weights
while read -r pkg prefix weights; do
  unpack "@expo-google-fonts/$pkg" "$pkg"
  for w in $weights; do
    src=$(ls "$pkg"/package/${w}*/"${prefix}"_${w}*.ttf | grep -v Italic | head -1)
    cp "$src" "$fonts/$(basename "$src")"
  done
  cp "$pkg/package/LICENSE_FONT" "$fonts/OFL-${prefix}.txt"
done <<'LIST'
outfit Outfit 400 500 600 700
newsreader Newsreader 400 600 700
scheherazade-new ScheherazadeNew 400 600 700
noto-sans-arabic NotoSansArabic 400 500 600 700
inter Inter 400 500 600
LIST

icons="$root/assets/icons"
mkdir -p "$icons"
unpack "@material-symbols/svg-400" symbols
cp symbols/package/LICENSE "$icons/LICENSE-material-symbols.txt"
# Our icon name, then the Material Symbols style and symbol. A name ending in
# _outlined is the unfilled outline; _rounded the filled rounded style; a bare
# name the filled baseline.
while read -r name style symbol fill; do
  [ -z "$name" ] && continue
  src="symbols/package/$style/$symbol.svg"
  if [ "$fill" = fill ] && [ -f "symbols/package/$style/$symbol-fill.svg" ]; then
    src="symbols/package/$style/$symbol-fill.svg"
  fi
  cp "$src" "$icons/$name.svg"
done < "$root/scripts/icon_list.txt"
