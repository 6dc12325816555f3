#!/usr/bin/env bash
# The frame's windows on the real program under a window manager (openbox): the splash
# without caption or frame, above the frame, which keeps the keyboard (Alt+F opens its
# File menu); three registers opened from the menu, cascaded and tiled from the Window
# menu (none covering another); a question answered by its letter without a click; a
# question and a choice that stay above the frame however it is clicked; the cancel
# question's box wide enough for its caption; the registers closed by Escape and by
# Ctrl+F4; Exit. Screenshots of each step go to the output folder.
#   frame_windows.sh BUILD_DIR OUTPUT_DIR
# Runs itself under xvfb-run when no display is set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
on_display "$@"
start_window_manager

lay_out_demo
start_program

# A failed wait ends the script as a failure does.
wait_failed() { fail "$1"; }
# The program's visible windows other than the frame, one id a line.
others() { xdotool search --onlyvisible --pid "$PID" 2>/dev/null | grep -vx "$FRAME" || true; }
# The frame the window manager draws around a window: left, right, top, bottom.
extents() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p'; }

# The window of the first id lies above the one of the second in the window manager's
# stacking.
above() {
  local list
  list="$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')"
  echo "$list" | tr ' ' '\n' | awk -v a="$(printf '0x%x' "$1")" -v b="$(printf '0x%x' "$2")" \
    '$1 == a {ia = NR} $1 == b {ib = NR} END {exit !(ia && ib && ia > ib)}'
}
connect_to_frame

# The splash: a window of its own beside the frame, and the window manager draws nothing
# around it (a decorated window has a title bar and borders in its extents).
splash_up() { [ -n "$(others)" ]; }
wait_for "the splash" splash_up
SPLASH="$(others | head -1)"
shot frame_windows_splash.png
ext="$(extents "$SPLASH")"
[ -z "$ext" ] || [ "$ext" = "0, 0, 0, 0" ] || fail "the splash is framed by the window manager: $ext"
# The keyboard stays with the frame while the splash shows: Alt+F opens the File menu.
active "$FRAME" || fail "the splash took the keyboard from the frame"
above "$SPLASH" "$FRAME" || fail "the splash lies beneath the frame"
xdotool key alt+f
wait_for "the File menu beside the splash" visible 3
shot frame_windows_splash_menu.png
xdotool key Escape
wait_for "the File menu closed" visible 2
# A click on the splash still closes it, though it never has the keyboard.
eval "$(xdotool getwindowgeometry --shell "$SPLASH")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_for "the splash to close" visible 1

frame_origin
# Chooses an item of the Window menu by its hot key.
choose_window_item() {
  xdotool windowactivate --sync "$FRAME" 2>/dev/null || true
  xdotool key alt+w
  wait_for "the Window menu" visible 2
  xdotool key "$1"
  wait_for "the menu to close" visible 1
}
# An arrangement of the Window menu, once the windows have moved.
arrange() {
  mark "$FRAME"
  choose_window_item "$1"
  wait_for "the windows to move" redrawn "$FRAME"
}

open_register 2  # Usluge
open_register 3  # Klauzule
before="$(threads)"
mark "$FRAME"
xdotool mousemove $((X + 182)) $((Y + 8)) click 1  # Obračuni
wait_for "the runs' thread" more_threads "$before"
wait_for "the runs' window" redrawn "$FRAME"
shot frame_windows_opened.png

arrange c
shot frame_windows_cascade.png
arrange i
shot frame_windows_tile.png
# Tiled, the services in front (the first of the Window menu's list) cover no other
# window's title bar; then the runs (the third) are in front again.
choose_window_item 1
wait_for "the services in front" still "$FRAME"
shot frame_windows_tile_services_in_front.png
choose_window_item 3
wait_for "the runs in front" still "$FRAME"

# A question answered by its letter: Delete on the runs asks, N says no.
xdotool key Delete
wait_for "the delete question" window_titled '^Confirm Delete$' >/dev/null
shot frame_windows_confirm.png
xdotool key n
wait_for "the question answered by N" no_window_titled '^Confirm Delete$'

# A box stays above the frame however the frame is clicked: its title bar, its toolbar's
# empty end, and the empty area beside the windows (after Cascade). Then the box still
# takes its keys.
click_the_frame_around() {
  local box="$1" top
  top="$(extents "$FRAME" | awk -F', ' '{print $3}')"
  for at in "$((X + 640)) $((Y - top / 2))" "$((X + 1200)) $((Y + 40))" "$((X + 1200)) $((Y + 700))"; do
    # shellcheck disable=SC2086
    xdotool mousemove $at click 1
    wait_for "the screen to settle after the click" still "$FRAME"
    above "$box" "$FRAME" || fail "the box $2 went behind the frame at a click at $at"
  done
}
xdotool key Delete
wait_for "the delete question again" window_titled '^Confirm Delete$' >/dev/null
click_the_frame_around "$(found_titled '^Confirm Delete$')" "Confirm Delete"
shot frame_windows_confirm_above.png
key_to '^Confirm Delete$' n || fail "Confirm Delete took no N after the frame was clicked"

# The units' tenants list asks for its order first: that choice stays above the frame too.
open_register 1  # Kvadrin
arrange c
xdotool key F2
wait_for "the order's choice" window_titled '^Select the Order$' >/dev/null
click_the_frame_around "$(found_titled '^Select the Order$')" "Select the Order"
shot frame_windows_order_above.png
key_to '^Select the Order$' alt+c || fail "Select the Order took no Alt+C after the frame was clicked"

# The cancel question of a changed form: its box shows its whole caption.
choose_window_item 1  # the services, the first window of the Window menu's list
mark "$FRAME"
xdotool key Insert
wait_for "the services form" redrawn "$FRAME"
xdotool type --delay 80 "9X"
xdotool key alt+c
wait_for "the cancel question" window_titled '^Changes will be lost!$' >/dev/null
shot_titled '^Changes will be lost!$' frame_windows_cancel_question.png
shot frame_windows_cancel_question_screen.png
mark "$FRAME"
xdotool key y
wait_for "the question answered by Y" no_window_titled '^Changes will be lost!$'
wait_for "the form to close" redrawn "$FRAME"

# Escape closes the services, Ctrl+F4 the clauses (made the active one from the list).
before="$(threads)"
mark "$FRAME"
xdotool key Escape
wait_for "Escape to close the services" fewer_threads "$before"
wait_for "the services' window gone" redrawn "$FRAME"
shot frame_windows_escape.png
choose_window_item 1
wait_for "the clauses made active" still "$FRAME"
before="$(threads)"
mark "$FRAME"
xdotool key ctrl+F4
wait_for "Ctrl+F4 to close a register" fewer_threads "$before"
wait_for "the register's window gone" redrawn "$FRAME"
shot frame_windows_ctrl_f4.png

# File > Exit ends the program.
exit_program
grep -A6 '^\[UpdateOBAVEZE\]' KVD.INI | grep -q '^XPos=' || fail "the services form stored no position: $(cat KVD.INI)"
echo "ok"
