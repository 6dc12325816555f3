#!/usr/bin/env bash
# The entries of the real program's forms on a virtual X display with a window manager
# (openbox): in the units form an area the picture refuses ("NaN") keeps the focus with a
# word that says what the area takes, and Escape still reaches the cancel question, whose
# Yes stores nothing; a click on another field after a refused area refuses it again with
# its word, and what is typed after the click lands nowhere, so OK stores nothing (mended,
# the area and the telephone are stored as typed); in the services form Alt with a key
# that is no hot key (Alt+Q over the selected name) types nothing, and the name is saved as
# it was typed; in the invoices, a hot key that the frame's menu uses too goes to the
# window's own control (Alt+F presses "FAKTURE PO OBRAČUNU", Alt+E moves to "Cena").
# Screenshots of each step go to the output folder; the tables are read with sqlite3.
#   entries.sh BUILD_DIR OUTPUT_DIR
# Runs itself under xvfb-run when no display is set.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/lib.sh"
on_display "$@"
start_window_manager

lay_out_demo
start_program

# A failed wait ends the script as a failure does.
wait_failed() { fail "$1"; }
rows() { firm_sql "$1" | tr '\n' '|'; }

connect_to_frame
wait_for "the splash to close" visible 1
frame_origin


# The word on a refused entry: a message box (the only window besides the frame), closed
# by the keys given.
word_shown() { visible 2; }
close_word() { key_to '^ $' "$@" || fail "the word was not closed by $*"; }

# The units: a new unit 88 with "NaN" in its area, refused on Tab with its word; Escape
# asks, Yes leaves.
UNITS_BEFORE="$(rows 'SELECT BROJ FROM KVADRIN ORDER BY BROJ')"
open_register 1
open_form "the units form"
xdotool type --delay 80 "88"
xdotool key alt+p
xdotool type --delay 80 "NaN"
xdotool key Tab
wait_for "the word on the refused area" word_shown
shot entries_area_refused.png
close_word Return
wait_for "the refused area to settle" still "$FRAME"
xdotool key Escape
wait_for "the cancel question" window_titled '^Changes will be lost!$' >/dev/null
shot entries_cancel_question.png
mark "$FRAME"
answer_yes '^Changes will be lost!$'
wait_for "the form to close" redrawn "$FRAME"
shot entries_form_cancelled.png
[ "$(rows 'SELECT BROJ FROM KVADRIN ORDER BY BROJ')" = "$UNITS_BEFORE" ] ||
  fail "the cancelled unit was stored: $(rows 'SELECT BROJ, POVRSINA FROM KVADRIN')"

# A click after a refused area: unit T88, customer 1, occupant "X", area "NaN" refused on
# Tab; then a click on Telefon refuses the area again with its word, and "555" typed after
# the click lands nowhere; Alt+O answers the word and stores nothing.
focus_box() {
  import -window root -depth 8 "$ROOT/screen.ppm"
  python3 "$HERE/focus_box.py" "$ROOT/screen.ppm"
}
marked() { [ "$(focus_box | wc -w)" -eq 4 ]; }
open_form "the units form"
xdotool type --delay 80 "T88"
xdotool key Tab Tab  # past the kind of unit to the owner's code
xdotool type --delay 80 "1"
xdotool key Tab
xdotool key alt+v
xdotool type --delay 80 "X"
xdotool key alt+p
xdotool type --delay 80 "NaN"
xdotool key Tab
wait_for "the word on the refused area" word_shown
close_word Return
wait_for "the refused area marked" marked
# Telefon lies 56 dialog units below the area (entries 14 apart), its entry 84 wide; the
# focus box is the area's entry (50 x 10) with 2 units around it, its yellow inside an
# outline of a pixel.
read -r BX BY BW BH <<<"$(focus_box)"
TEL_X=$((BX - 1 + (2 + 42) * (BW + 2) / 54))
TEL_Y=$((BY - 1 + (2 + 56 + 5) * (BH + 2) / 14))
xdotool mousemove "$TEL_X" "$TEL_Y" click 1
xdotool type --delay 50 "555"
wait_for "the word on the click" word_shown
shot entries_click_refused.png
close_word alt+o
wait_for "the area marked again" marked
shot entries_click_after_word.png
[ -z "$(rows "SELECT BROJ FROM KVADRIN WHERE BROJ = 'T88'")" ] ||
  fail "the unit was stored: $(rows "SELECT POVRSINA, TELEFON FROM KVADRIN WHERE BROJ = 'T88'")"
# Mended: the area typed over the refused text, a click on Telefon, 555, Alt+O.
xdotool type --delay 80 "1.5"
xdotool mousemove "$TEL_X" "$TEL_Y" click 1
xdotool type --delay 80 "555"
shot entries_click_mended.png
xdotool key alt+o
wait_for "unit T88 stored" eval '[ -n "$(rows "SELECT BROJ FROM KVADRIN WHERE BROJ = '"'T88'"'")" ]'
STORED="$(rows "SELECT POVRSINA, TELEFON FROM KVADRIN WHERE BROJ = 'T88'")"
[ "$STORED" = "1.5|555|" ] || fail "unit T88 was stored as $STORED"
wait_for "the form to close" still "$FRAME"
shot entries_click_saved.png
xdotool key Escape  # the units register closes
wait_for "the units register to close" still "$FRAME"

# The services: Alt+Q over the selected name leaves it; OK saves it as typed.
open_register 2
open_form "the services form"
xdotool type --delay 80 "8"
xdotool key Tab
xdotool type --delay 50 "Stambena zajednica Demo"
mark "$FRAME"
xdotool key shift+Home alt+q
wait_for "the name selected" redrawn "$FRAME"
shot entries_alt_q.png
xdotool key alt+o
wait_for "service 8 stored" eval '[ -n "$(rows "SELECT NAZIV FROM OBAVEZE WHERE SIFRA = '"'8'"'")" ]'
NAME="$(rows "SELECT NAZIV FROM OBAVEZE WHERE SIFRA = '8'")"
# The name's picture takes 20 characters; Alt+Q would have replaced them with "q".
[ "$NAME" = "Stambena zajednica D|" ] || fail "service 8 was stored as $NAME"

xdotool key Escape  # the services register closes
wait_for "the services register to close" still "$FRAME"

# The invoices: Alt+F presses "FAKTURE PO OBRAČUNU" in the choice of a run, not the
# frame's File menu; in an item's form Alt+E moves to "Cena", not to the Edit menu, and the
# price typed there is the one Alt+O stores.
[ "$(rows 'SELECT COUNT(*) FROM SPROM WHERE CENA = 77.7')" = "0|" ] || fail "a price of 77.7 is there already"
menu_bar 4  # Izrada faktura
shot entries_runs.png
mark "$FRAME"
xdotool key alt+f
wait_for "the invoices" redrawn "$FRAME"
visible 1 || fail "a menu opened on Alt+F"
shot entries_alt_f.png
mark "$FRAME"
xdotool key F5
wait_for "the invoice's items" redrawn "$FRAME"
mark "$FRAME"
xdotool key Return
wait_for "the item's form" redrawn "$FRAME"
mark "$FRAME"
xdotool key alt+e
wait_for "the focus on Cena" redrawn "$FRAME"
visible 1 || fail "a menu opened on Alt+E"
xdotool type --delay 80 "77.7"
shot entries_alt_e.png
xdotool key alt+o
wait_for "the price stored" eval '[ "$(rows "SELECT COUNT(*) FROM SPROM WHERE CENA = 77.7")" = "1|" ]'
wait_for "the form to close" still "$FRAME"
shot entries_price_saved.png

exit_program
echo "ok"
