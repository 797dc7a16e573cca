#!/usr/bin/env bash
# Fetches the program's own fonts (Geist, SIL Open Font Licence) from the npm package `geist` into
# assets/fonts/ and prints their SHA-256. The fetched files are committed: builds and CI never run this;
# run it only to update the fonts, then commit what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=1.7.2
command -v npm >/dev/null || { echo "fetch-assets: npm is needed (apt-get install npm)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "geist@$version" >/dev/null && tar xzf "geist-$version.tgz")
pkg="$work/package"
dest="$root/assets/fonts"
mkdir -p "$dest"
cp "$pkg/dist/fonts/geist-sans/Geist-Regular.ttf" "$pkg/dist/fonts/geist-sans/Geist-SemiBold.ttf" \
   "$pkg/dist/fonts/geist-mono/GeistMono-Regular.ttf" "$dest/"
cp "$pkg/LICENSE.txt" "$dest/Geist-LICENSE.txt"
echo "geist $version"
(cd "$dest" && sha256sum Geist-Regular.ttf Geist-SemiBold.ttf GeistMono-Regular.ttf Geist-LICENSE.txt)
