#!/usr/bin/env bash
# The carry-over into a new year of a firm whose database folder holds a blank ("a b"), on
# the real program under a window manager, as a person does it: the firm added in the
# firms list that the login opens for a firm it does not know, its new year's database
# made at the login, then Ctrl+N and File > Prenos u novu godinu, answered DA. Last year's
# database ("a b_<year-1>", the demo's registers) is copied whole into this year's.
# Screenshots go to the output folder.
#   carry_over.sh BUILD_DIR OUTPUT_DIR
# Runs itself under xvfb-run when no display is set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
on_display "$@"
wait_failed() { fail "$1"; }
start_window_manager
lay_out_demo
STORE="$ROOT/localdb"
PREV=$((YEAR - 1))
NOW_DB="$STORE/a b_$YEAR.sqlite"
PREV_DB="$STORE/a b_$PREV.sqlite"
sql() { sqlite3 -batch -cmd ".load $BUILD/libkvci" "$1" "$2"; }
# Last year's database of the firm: the demo's registers.
sql "$DB" "PRAGMA wal_checkpoint(TRUNCATE)" >/dev/null
cp "$DB" "$PREV_DB"

start_program
wait_for "the login window" window_titled '^SQL Azure$' >/dev/null
LOGIN="$(found_titled '^SQL Azure$')"
wait_for "the login drawn" still "$LOGIN"
shot carry_over_login.png

# A firm the list does not hold: the firms list opens.
xdotool windowactivate --sync "$LOGIN" type --delay 30 "Firma a b"
xdotool key Tab
wait_for "the firms list" window_titled '^REGISTROVANI KORISNICI' >/dev/null
LIST="$(found_titled '^REGISTROVANI KORISNICI')"
wait_for "the firms list drawn" still "$LIST"
shot carry_over_firms.png

# The tools button (bottom left) offers Insert; the firm "a b" on the demo's server.
eval "$(xdotool getwindowgeometry --shell "$LIST")"
mark "$LIST"
xdotool mousemove --window "$LIST" $((WIDTH * 17 / 628)) $((HEIGHT * 308 / 320)) click 1
wait_for "the list's Insert, Change and Delete" redrawn "$LIST"
shot carry_over_firms_tools.png
xdotool windowactivate --sync "$LIST" key alt+i
wait_for "the firm's form" window_titled 'Added' >/dev/null
FORM="$(found_titled 'Added')"
wait_for "the firm's form drawn" still "$FORM"
xdotool windowactivate --sync "$FORM" type --delay 30 "Firma a b"
xdotool key Tab
xdotool type --delay 30 '(localdb)\demo'
xdotool key Tab
xdotool type --delay 30 "a b"
shot_window "$FORM" carry_over_firm_form.png
key_to 'Added' alt+o
wait_for "the new firm listed" still "$LIST"
shot carry_over_firm_added.png
# Chosen by a double click on its row (the first, above the demo's).
xdotool mousemove --window "$LIST" $((WIDTH * 70 / 628)) $((HEIGHT * 38 / 320)) click --repeat 2 --delay 80 1
wait_for "the firms list to close" no_window_titled '^REGISTROVANI KORISNICI'
wait_for "the login drawn" still "$LOGIN"
shot carry_over_login_a_b.png

# Connect: this year's database "a b_<year>" is not there yet, and is made on "Da".
key_to '^SQL Azure$' alt+c
wait_for "the question" window_titled '^Nova baza podataka$' >/dev/null
shot carry_over_new_database.png
key_to '^Nova baza podataka$' alt+d
CAPTION="^KVADRIN 1\.0\.2 - .*\($YEAR\).* - a b_$YEAR\$"
wait_for "the frame" window_titled "$CAPTION" >/dev/null
FRAME="$(found_titled "$CAPTION")"
wait_for "the splash to close" visible 1
[ -e "$NOW_DB" ] || fail "this year's database was not made: $(ls "$STORE")"

# Ctrl+N shows File > Prenos u novu godinu, after Print Setup, Exit and the update check:
# the File menu is one item taller once the frame's procedure has taken the key.
file_menu_height() {
  local w h
  xdotool windowactivate --sync "$FRAME" key alt+f
  wait_for "the File menu" visible 2
  for w in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
    [ "$w" = "$FRAME" ] && continue
    h="$(xwininfo -id "$w" | awk '/^ *Height:/ {print $2}')"
  done
  echo "${h:-0}"
}
closed_file_menu() {
  xdotool key Escape
  wait_for "the File menu to close" visible 1
}
SHORT="$(file_menu_height)"
closed_file_menu
xdotool windowactivate --sync "$FRAME" key ctrl+n
carry_over_offered() {
  [ "$(file_menu_height)" -gt "$SHORT" ] && return 0
  closed_file_menu
  return 1
}
wait_for "Prenos u novu godinu in the File menu" carry_over_offered
shot carry_over_menu.png
xdotool key Down Down Down Return
wait_for "the question" window_titled '^PRENOS U NOVU GODINU$' >/dev/null
shot carry_over_question.png
key_to '^PRENOS U NOVU GODINU$' Return
wait_for "the carry-over to end" visible 1
shot carry_over_done.png
# No message: the six registers of last year are this year's, row for row.
for T in KVADRIN OBAVEZE CENE SKLAUZUL OBRAC SPROM; do
  BEFORE="$(sql "$PREV_DB" "SELECT COUNT(*) FROM $T")"
  AFTER="$(sql "$NOW_DB" "SELECT COUNT(*) FROM $T")"
  DIFF="$(sql "$NOW_DB" "ATTACH '$PREV_DB' AS prev;
    SELECT (SELECT COUNT(*) FROM (SELECT * FROM prev.$T EXCEPT SELECT * FROM main.$T)) +
           (SELECT COUNT(*) FROM (SELECT * FROM main.$T EXCEPT SELECT * FROM prev.$T))")"
  echo "$T: $BEFORE last year, $AFTER this year, $DIFF rows differ"
  [ "$AFTER" = "$BEFORE" ] && [ "$DIFF" = 0 ] || fail "$T was not carried over whole"
done
[ "$(sql "$NOW_DB" "SELECT COUNT(*) FROM KVADRIN")" -gt 0 ] || fail "the demo's units are missing"

# The units register of the new year shows last year's units.
frame_origin
open_register 1
shot carry_over_units.png
exit_program
echo "carry-over of the firm \"a b\": the six registers copied"
