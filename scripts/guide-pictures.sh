#!/usr/bin/env bash
# Makes the guide's pictures with the program itself, so that they follow its look:
# - each docs/guide/pictures/NAME.txt is a vextrel-cli script run headless; its screenshot NAME.png is the picture;
# - docs/tools.md, the tool catalogue from `vextrel-cli tools`;
# - the window pictures: the window under a private Xvfb opens the bracket those scripts saved, and its frames
#   are read back through the control server (ui_debug png=...): the part, a drawing, the file dialog, then
#   each workspace as a user reaches it (its tab clicked, or the sketch or form opened for editing): a solved
#   study, the path tracer, a sketch, a Form cage and an assembly. Every step waits for the state it shows.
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
until_gone() {
  for _ in $(seq 1 240); do
    if ! "$cli" "$@" 2>/dev/null | grep -q "$WANT"; then return 0; fi
    sleep 0.5
  done
  fail "the window still answers $WANT to $*"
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
WANT='pennox_file_dialog_name' until_gone ui_debug prefix=pennox_file_dialog_name
"$cli" set_active part=0 >/dev/null
WANT='"mode":"part"' until_answer get_ui_state

# A widget's middle, as the window lays it out, for a click where a user would make it.
widget_at() {
  "$cli" ui_debug prefix="$2" | python3 -c '
import json, sys
role, label = sys.argv[1], sys.argv[2]
for w in json.load(sys.stdin)["widgets"]:
    if w["role"] == role and w["label"] == label and w["enabled"]:
        r = w["rect"]
        print(int((r[0] + r[2]) / 2), int((r[1] + r[3]) / 2))
        break' "$1" "$2"
}
# What the window last took of the pointer: its place and how many button changes it has taken.
pointer_seen() {
  "$cli" ui_debug prefix=none | python3 -c '
import json, sys
d = json.load(sys.stdin)
print(int(d["pointer"][0]), int(d["pointer"][1]), d["buttons_taken"])'
}
# Moves the pointer and waits until the window has seen it there, then clicks and waits until the window
# has taken the press and the release, as a hand's click is taken over frames.
click_at() {
  local x=$1 y=$2 seen taken
  xdotool mousemove "$x" "$y"
  for _ in $(seq 1 100); do
    seen=$(pointer_seen)
    [ "${seen% *}" = "$x $y" ] && break
    sleep 0.1
  done
  taken=${seen##* }
  xdotool click 1
  for _ in $(seq 1 100); do
    seen=$(pointer_seen)
    [ "${seen##* }" -ge $((taken + 2)) ] && break
    sleep 0.1
  done
  xdotool mousemove 1279 799
}
click_widget() {
  local at
  for _ in $(seq 1 100); do
    at=$(widget_at "$1" "$2")
    [ -n "$at" ] && break
    sleep 0.2
  done
  [ -n "$at" ] || fail "no $1 \"$2\" to click"
  # shellcheck disable=SC2086
  click_at $at
}
shot() {
  frame_after
  "$cli" ui_debug prefix=none png="$out/$1.png" >/dev/null
}

# Simulation: the bracket held at one end and loaded at the other, solved, its stress coloured with the legend.
"$cli" simulation_add kind=fixed faces=F1/left >/dev/null || fail "no support"
"$cli" simulation_add kind=force faces=F1/right 'vector=[0,0,-200]' >/dev/null || fail "no force"
"$cli" simulation_run action=solve | grep -q '"solved":true' || fail "the study did not solve"
click_widget workspace-tab Simulation
WANT='"workspace":"simulation"' until_answer get_ui_state
WANT='Results up to date' until_answer ui_debug prefix=Results
shot simulation

# Rendering: an appearance, then the view's own path tracer, until it has gathered a few dozen passes.
"$cli" set_appearance 'appearance=Brushed aluminium' >/dev/null || fail "no appearance"
click_widget workspace-tab Render
WANT='"workspace":"render"' until_answer get_ui_state
click_widget ribbon-tool Render
WANT='"label":"Passes [2-9][0-9]' until_answer ui_debug prefix=Passes
shot rendering
click_widget ribbon-tool Stop

# Sketching: a sketch on the top face, open for editing.
click_widget workspace-tab Solid
sketch=$("$cli" create_sketch face=F1/top \
  'entities=[{"type":"rectangle","corner":[-11,-8],"width":22,"height":16},{"type":"circle","center":[-20,0],"radius":9},{"type":"circle","center":[20,0],"radius":9}]' |
  sed -n 's/^{"id":\([0-9]*\).*/\1/p')
[ -n "$sketch" ] || fail "no sketch"
"$cli" open_workshop feature="$sketch" >/dev/null || fail "the sketch did not open"
WANT='"mode":"sketch"' until_answer get_ui_state
shot sketching
"$cli" close_workshop >/dev/null

# Form: a box cage on the bracket, open in the Form workspace.
"$cli" create_form shape=box 'size=[30,20,16]' 'faces=[3,2,2]' 'position=[0,0,13]' >/dev/null || fail "no form"
form=$("$cli" list_features | python3 -c 'import json, sys; print(json.load(sys.stdin)["features"][-1]["id"])')
"$cli" open_workshop feature="$form" >/dev/null || fail "the form did not open"
WANT='"mode":"form"' until_answer get_ui_state
shot form
"$cli" close_workshop keep=false >/dev/null
"$cli" undo >/dev/null

# Assemblies: the bracket with a pin in one of its holes.
"$cli" create_part name=pin >/dev/null || fail "no pin part"
"$cli" primitive shape=cylinder radius=5.9 height=30 >/dev/null || fail "no pin"
"$cli" set_active part=0 >/dev/null
"$cli" new_assembly name=fixture >/dev/null || fail "no assembly"
"$cli" add_component part=1 'position=[20,0,-4]' >/dev/null || fail "no second component"
WANT='"mode":"assembly"' until_answer get_ui_state
shot assembly

for p in window-part drawing file-dialog simulation rendering sketching form assembly; do
  [ -s "$out/$p.png" ] || fail "no $p.png"
done
echo "guide-pictures: $(ls "$out" | wc -l) pictures in $out"
