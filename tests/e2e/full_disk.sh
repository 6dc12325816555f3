#!/usr/bin/env bash
# The login on a full disk, on the real program under a window manager: the firm's
# database lies on a disk with no byte free (a small tmpfs of the program's own user and
# mount namespace, filled up), so the database cannot make its shared index when the
# login opens it. The program says so in Serbian, names the database, and ends after OK.
# Screenshots go to the output folder. Ends with 77 (skipped) where the system allows no
# such namespace.
#   full_disk.sh BUILD_DIR OUTPUT_DIR
# Runs itself under xvfb-run when no display is set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
on_display "$@"
wait_failed() { fail "$1"; }
unshare --user --map-root-user --mount true 2>/dev/null || { echo "skipped: no user and mount namespace"; exit 77; }
start_window_manager
lay_out_demo
STORE="$ROOT/localdb"
SMALL="$ROOT/small"
mkdir -p "$SMALL"
sqlite3 "$DB" "PRAGMA wal_checkpoint(TRUNCATE)" >/dev/null

# The program in a namespace of its own where SMALL is a full disk holding the demo's
# databases.
KVADRIN_LOCALDB="$SMALL" unshare --user --map-root-user --mount sh -c '
  mount -t tmpfs -o size=2m tmpfs "$1" || exit 1
  cp "$2"/*.sqlite "$1"/
  dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null || true
  dd if=/dev/zero of="$1/filler.last" bs=1 2>/dev/null || true
  exec "$3"' sh "$SMALL" "$STORE" "$BUILD/kvadrin" >"$ROOT/kvadrin.log" 2>&1 &
PID=$!
wait_for "the login window" window_titled '^SQL Azure$' >/dev/null
key_to '^SQL Azure$' alt+c
# The failed connection's message: no caption (a blank one).
message() { for w in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
  [ "$(xdotool getwindowname "$w")" = " " ] && echo "$w" && return 0; done; return 1; }
wait_for "the failed connection's message" message >/dev/null
W="$(message)"
wait_for "the message drawn" still "$W"
shot full_disk_login.png
xdotool windowactivate --sync "$W" 2>/dev/null || xdotool windowfocus --sync "$W"
xdotool key Return
wait_for "the program to end at the message" program_ended
PID=
echo "full disk at the login: told, and the program ended"
