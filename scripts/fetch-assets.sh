#!/usr/bin/env bash
# Fetches the program's fonts and framework icons from npm into assets/ and prints their SHA-256:
# - fonts/: Geist and Geist Mono (SIL Open Font Licence) from the package `geist`;
# - icons/lucide/: the framework's 197 line icons, the Lucide drawings (ISC licence) of the package
#   `lucide-static` at three pinned versions, stroked in white so that a tint gives the icon exactly the
#   tint colour, plus five drawings of our own.
# The fetched files are committed: builds and CI never run this; run it only to update them, then commit
# what changed. Our own application icons (assets/icons/app) and the window icon are not fetched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
geist=1.7.2
lucide_main=0.451.0
command -v npm >/dev/null || { echo "fetch-assets: npm is needed (apt-get install npm)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unpack() { # package version -> folder of the unpacked package
  local dir="$work/$1-$2"
  mkdir -p "$dir"
  (cd "$dir" && npm pack --silent "$1@$2" >/dev/null && tar xzf "$1-$2.tgz")
  echo "$dir/package"
}

# Fonts.
pkg=$(unpack geist "$geist")
fonts="$root/assets/fonts"
mkdir -p "$fonts"
cp "$pkg/dist/fonts/geist-sans/Geist-Regular.ttf" "$pkg/dist/fonts/geist-sans/Geist-Medium.ttf" \
   "$pkg/dist/fonts/geist-sans/Geist-SemiBold.ttf" "$pkg/dist/fonts/geist-mono/GeistMono-Regular.ttf" \
   "$pkg/dist/fonts/geist-mono/GeistMono-Medium.ttf" "$fonts/"
cp "$pkg/LICENSE.txt" "$fonts/Geist-LICENSE.txt"
echo "geist $geist"
(cd "$fonts" && sha256sum Geist-Regular.ttf Geist-Medium.ttf Geist-SemiBold.ttf GeistMono-Regular.ttf \
   GeistMono-Medium.ttf Geist-LICENSE.txt)

# Icons: the names the program lists, each from one package version; "unlock" shows "lock-open".
names=(
  activity align-center align-center-horizontal align-end-horizontal align-left align-right
  align-start-horizontal app-window archive archive-restore arrow-down arrow-down-a-z arrow-down-to-line
  arrow-down-z-a arrow-left arrow-right arrow-right-left arrow-up audio-waveform axis-3d banknote baseline
  between-horizontal-start bold book-a book-open calculator calendar car chart-bar chart-column chart-line
  chart-pie chart-scatter check chevron-down chevron-left chevron-right chevron-up circle-check circle-dot
  circle-gauge circle-help clipboard-list clipboard-paste clock columns-3 copy copy-minus
  corner-down-right corner-left-up crop crosshair decimals-arrow-left decimals-arrow-right download
  ellipsis eraser eye eye-off file file-archive file-code file-cog file-down file-lock file-pen-line
  file-plus file-text film filter fingerprint flag folder folder-git-2 folder-open folder-plus frame gauge
  git-compare-arrows globe grid-2x2 grid-3x3 group hard-drive hash highlighter history house image
  indent-decrease indent-increase info italic key-round keyboard languages layout-grid layout-panel-top
  link list list-filter list-ordered loader-circle lock log-out map map-pin merge message-square minus
  moon mountain move-horizontal move-up-right music omega paint-bucket paintbrush palette panel-bottom
  panel-left panel-left-open panel-right panel-top pause pencil pencil-ruler percent pilcrow-left pin play
  plug plus printer rectangle-vertical redo-2 replace rotate-3d rotate-ccw-square rotate-cw route ruler
  satellite-dish save scissors search separator-horizontal settings settings-2 shapes share-2 sheet
  shield-alert shield-check shield-x sigma snowflake sparkles spell-check square square-check
  square-dashed square-function square-minus square-sigma star sticky-note strikethrough sun sun-moon
  sunrise swatch-book table table-2 table-cells-merge table-properties tag terminal text-cursor-input
  timer trash-2 trending-up triangle-alert type underline undo-2 ungroup unlock unplug video waves
  waypoints wrap-text x zoom-in zoom-out
)
declare -A version_of=([undo-2]=1.41.0 [shield-x]=1.41.0 [history]=1.41.0
                       [decimals-arrow-left]=1.62.0 [decimals-arrow-right]=1.62.0)
declare -A drawing_of=([unlock]=lock-open)
declare -A pkg_of
for v in "$lucide_main" 1.41.0 1.62.0; do pkg_of[$v]=$(unpack lucide-static "$v"); done

icons="$root/assets/icons/lucide"
rm -rf "$icons"
mkdir -p "$icons"

# The drawings of our own, in the common frame, without a header comment.
own() { # name, elements...
  local name=$1
  shift
  {
    echo '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none"'
    echo '  stroke="#FFFFFF" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">'
    printf '  %s\n' "$@"
    echo '</svg>'
  } > "$icons/$name.svg"
}
own circle-dot '<circle cx="12" cy="12" r="1" />' '<circle cx="12" cy="12" r="10" />'
own crosshair '<circle cx="12" cy="12" r="10" />' '<line x1="22" y1="12" x2="18" y2="12" />' \
    '<line x1="6" y1="12" x2="2" y2="12" />' '<line x1="12" y1="6" x2="12" y2="2" />' \
    '<line x1="12" y1="22" x2="12" y2="18" />'
own move-horizontal '<path d="m18 8 4 4-4 4" />' '<path d="M2 12h20" />' '<path d="m6 8-4 4 4 4" />'
own move-up-right '<path d="M13 5H19V11" />' '<path d="M19 5L5 19" />'
own ruler '<path d="M21.3 15.3a2.4 2.4 0 0 1 0 3.4l-2.6 2.6a2.4 2.4 0 0 1-3.4 0L2.7 8.7a2.41 2.41 0 0 1 0-3.4l2.6-2.6a2.41 2.41 0 0 1 3.4 0Z" />' \
    '<path d="m14.5 12.5 2-2" />' '<path d="m11.5 9.5 2-2" />' '<path d="m8.5 6.5 2-2" />' \
    '<path d="m17.5 15.5 2-2" />'

for name in "${names[@]}"; do
  [ -f "$icons/$name.svg" ] && continue
  v=${version_of[$name]:-$lucide_main}
  src="${pkg_of[$v]}/icons/${drawing_of[$name]:-$name}.svg"
  [ -f "$src" ] || { echo "fetch-assets: lucide-static $v has no ${src##*/}"; exit 1; }
  head -n1 "$src" | grep -q "^<!-- @license lucide-static v$v " ||
    { echo "fetch-assets: ${src##*/} of $v lacks its header comment"; exit 1; }
  grep -q 'stroke="currentColor"' "$src" || { echo "fetch-assets: ${src##*/} has no stroke colour"; exit 1; }
  sed 's/"currentColor"/"#FFFFFF"/g' "$src" > "$icons/$name.svg"
done
cp "${pkg_of[$lucide_main]}/LICENSE" "$icons/LICENSE"

count=$(find "$icons" -name '*.svg' | wc -l)
distinct=$(for f in "$icons"/*.svg; do md5sum < "$f"; done | sort -u | wc -l)
if [ "$count" -ne 197 ] || [ "$distinct" -ne 197 ] || [ "${#names[@]}" -ne 197 ]; then
  echo "fetch-assets: $count icon documents ($distinct distinct) for ${#names[@]} names; 197 are needed"
  exit 1
fi
echo "lucide-static $lucide_main, 1.41.0, 1.62.0: $count icons"
(cd "$icons" && cat *.svg LICENSE | sha256sum | sed 's/-$/icons\/lucide (all files)/')
