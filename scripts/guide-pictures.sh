#!/usr/bin/env bash
# Makes the guide's pictures with the program itself, so that they follow its look:
# - each docs/guide/pictures/NAME.txt is a vextrel-cli script run headless; its screenshot NAME.png is the picture;
# - docs/tools.md, the tool catalogue from `vextrel-cli tools`;
# - the window pictures: the window under a private Xvfb opens the bracket those scripts saved, and its frames
#   are read back through the control server (ui_debug png=...).
# With --check the pictures go to a temporary folder and the committed ones stay as they are: the run fails
# when a picture can no longer be made. VEXTREL_CLI and VEXTREL_WINDOW name the programs (else the Release
# build's, built first when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pictures=$root/docs/guide/pictures
check=false
[ "${1:-}" = --check ] && check=true

cli=${VEXTREL_CLI:-$root/build/release/apps/vextrel-cli/vextrel-cli}
win=${VEXTREL_WINDOW:-$root/build/release/apps/vextrel/vextrel}
if [ ! -x "$cli" ] || [ ! -x "$win" ]; then
  source "$root/scripts/build-env.sh"
  build=$root/build/release
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF >/dev/null
  vx_ccache_env "$root"
  cmake --build "$build" --target vextrel vextrel-cli --parallel "$(vx_jobs)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vx-guide-XXXXXX")
xvfb_pid="" window_pid=""
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null && wait "$window_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
out=$pictures
$check && out=$work/out
mkdir -p "$out" "$work/home" "$work/run"
# A home of its own: the pictures are in English, whatever the user chose, and nothing of theirs is touched.
export HOME=$work/home VEXTREL_NO_UPDATE=1 VEXTREL_MCP_PORT=0 LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2
unset DISPLAY WAYLAND_DISPLAY
"$cli" --headless set_preferences language=en >/dev/null

fail() { echo "guide-pictures: $*" >&2; exit 1; }
for script in "$pictures"/*.txt; do
  name=$(basename "$script" .txt)
  (cd "$work/run" && "$cli" --headless run "$script" >/dev/null) || fail "$name.txt did not run"
  [ -s "$work/run/$name.png" ] || fail "$name.txt made no $name.png"
  cp "$work/run/$name.png" "$out/$name.png"
done

# The tool catalogue, in English, as the program describes its tools.
catalogue=$root/docs/tools.md
$check && catalogue=$work/tools.md
"$cli" tools | python3 "$root/scripts/tool-catalogue.py" >"$catalogue" || fail "no tool catalogue"

# The window, on a display of its own, in a home with a few folders and the bracket for its file dialog.
mkdir -p "$HOME/Documents" "$HOME/Pictures" "$HOME/Downloads"
cp "$work/run/bracket.vxtl" "$HOME/bracket.vxtl"
cp "$work/run/bracket.vxtl" "$HOME/Documents/plate.vxtl"
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
read -r _ xvfb_pid <&3
read -r display <&3 || fail "Xvfb did not start"
export DISPLAY=:$display VEXTREL_UI_DEBUG=1
(cd "$work/run" && exec "$win" bracket.vxtl >"$work/window.log" 2>&1) &
window_pid=$!
# Waits until the window answers with the document open, then a few frames more.
until_answer() {
  for _ in $(seq 1 240); do
    if "$cli" "$@" 2>/dev/null | grep -q "$WANT"; then return 0; fi
    kill -0 "$window_pid" 2>/dev/null || fail "the window ended: $(tail -3 "$work/window.log")"
    sleep 0.5
  done
  fail "the window never answered $WANT to $*"
}
frame_of() { "$cli" ui_debug prefix=none | sed -n 's/.*"frame":\([0-9]*\).*/\1/p'; }
# A few frames past the last change (a frame comes with each change; an idle window draws none).
frame_after() {
  local start now
  start=$(frame_of)
  for _ in $(seq 1 50); do
    now=$(frame_of)
    [ "${now:-0}" -ge $((start + 2)) ] && return 0
    sleep 0.1
  done
}
WANT='"features":4' until_answer info
# The pointer off the model, so that nothing is lit under it.
xdotool mousemove 1279 799
frame_after
"$cli" ui_debug prefix=none png="$out/window-part.png" >/dev/null
"$cli" new_drawing title=bracket >/dev/null || fail "no drawing"
frame_after
"$cli" ui_debug prefix=none png="$out/drawing.png" >/dev/null
# The file dialog, opened by its key, over the folder of the bracket.
xdotool key --window "$(xdotool search --sync --name Vextrel | head -1)" ctrl+o
WANT='pennox_file_dialog_name' until_answer ui_debug prefix=pennox_file_dialog_name
frame_after
"$cli" ui_debug prefix=none png="$out/file-dialog.png" >/dev/null
xdotool key Escape
for p in window-part drawing file-dialog; do [ -s "$out/$p.png" ] || fail "no $p.png"; done
echo "guide-pictures: $(ls "$out" | wc -l) pictures in $out"
