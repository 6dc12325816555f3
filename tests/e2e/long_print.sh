#!/usr/bin/env bash
# The end of a long print leaves the keyboard where the user types meanwhile, on the real
# program under a window manager (openbox): a firm of 2,000 units more, each with an owner
# of its own; the run's charges created; from "Izrada faktura" the run's invoices printed
# as a group to PDF ("&GRUPA FAKTURA", F3), and while the PDF is written the user turns
# to "Usluge" (opened before) from the Window menu and works in them. When the PDF is
# written the invoice list does not come over the services: the Escape that follows
# closes the services, not the invoice list. Screenshots go to the output folder.
#   long_print.sh BUILD_DIR OUTPUT_DIR
# Runs itself under xvfb-run when no display is set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
on_display "$@"
start_window_manager
lay_out_demo
PROGRAM="$PWD"
UNITS=2000
# Owners 10001 on, each with a unit of its own, as the demo's first unit and owner.
firm_sql "DELETE FROM SFAKT; DELETE FROM SPROM; DELETE FROM SKPROMET; DELETE FROM NALOZIS;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $UNITS)
INSERT INTO NAZIVI (ANALITIKA, NAZIV1, ADRESA, SEDISTE)
  SELECT printf('%05d', 10000 + i), 'Vlasnik ' || i, 'Ulica ' || i, 'Beograd' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $UNITS)
INSERT INTO KVADRIN (BROJ, SP, VLASNIK, SHKORISNIKA, POVRSINA, POVRSINAGR, BROJOSOBA, VODOMER, KALORIMETAR)
  SELECT 'S' || i, 'Stan', 'Vlasnik ' || i, printf('%05d', 10000 + i), 50, 40, 2, 'Da', 'Da' FROM n;"
start_program
wait_failed() { fail "$1"; }
connect_to_frame
wait_for "the splash to close" visible 1
frame_origin

invoices() { [ "$(firm_sql "SELECT COUNT(*) FROM SFAKT WHERE OBRACUN=1;")" -gt "$UNITS" ]; }
# Usluge from the menu first: the window the user turns to while the PDF is written.
before="$(threads)"
mark "$FRAME"
xdotool mousemove $((X + 110)) $((Y + 8)) click 1
wait_for "the menu" visible 2
xdotool key Down Down Return
wait_for "the services' thread" more_threads "$before"
wait_for "the services' window" redrawn "$FRAME"
# Obračuni: the run's price list, whose command creates the charges and closes it.
menu_bar 3
mark "$FRAME"
xdotool key Tab space
wait_for "the price list" redrawn "$FRAME"
mark "$FRAME"
xdotool key Tab space
wait_for "the invoices of every unit" invoices
wait_for "the price list to close" redrawn "$FRAME"
# Izrada faktura: the run chosen; its invoices.
menu_bar 4
mark "$FRAME"
xdotool key Tab space
wait_for "the invoices" redrawn "$FRAME"
shot long_print_invoices.png

# The group to PDF: the output choice, the preview once every invoice is laid out, Ctrl+P
# and the file name proposed.
xdotool key F3
wait_for "the output choice" window_titled '^Select an Output$' >/dev/null
key_to '^Select an Output$' Down alt+o
wait_for "the preview" window_titled '^Print Preview' >/dev/null
wait_for "the preview drawn" still_titled '^Print Preview'
xdotool windowactivate --sync "$(found_titled '^Print Preview')" key ctrl+p
wait_for "the file name" window_titled '^Save as PDF$' >/dev/null
key_to '^Save as PDF$' alt+o
PDF="$PROGRAM/IspisFakturaM3.pdf"
# While it is written the user turns to the services (the first window of the Window
# menu's list) and moves down their list.
xdotool windowactivate --sync "$FRAME" key alt+w 1
xdotool key Down
[ ! -s "$PDF" ] || fail "the PDF was written before the user turned to the services: nothing was shown"
shot long_print_while_writing.png
wait_for "the PDF written" test -s "$PDF"
wait_for "the report's progress window to close" visible 1
wait_for "the frame drawn" still "$FRAME"
shot long_print_written.png
active "$FRAME" || fail "the frame lost the keyboard when the print ended"

# The next key is the services' own: Escape closes them, which keeps their window's place
# in KVD.INI, and the invoice list stays open (it keeps no place yet).
section() { grep -q "^\[$1\]" "$PROGRAM/KVD.INI" 2>/dev/null; }
! section BrowseObaveze || fail "the services kept their place before they were closed"
xdotool key Escape
wait_for "Escape to close the services" section BrowseObaveze
wait_for "the frame drawn" still "$FRAME"
shot long_print_escape.png
! section BrowseSFAKT || fail "Escape closed the invoice list, which had come over the services"
pages="$(pdfinfo "$PDF" | awk '/^Pages:/ {print $2}')"
[ "$pages" -gt "$UNITS" ] || fail "the PDF has $pages pages"
exit_program
echo "ok: $pages pages written while the services were in use; Escape closed the services"
