#!/bin/sh
# with_own_screen.sh <xvfb-run> <dbus-run-session> <command> [args...]: runs the command on an Xvfb
# screen of 1920x1080 with a session bus, the screen's file in a folder of this run's own, whose path
# the command gets as its last argument. A folder kept between runs lost the file at times: xvfb-run
# does not wait for the Xvfb it ends, which removes its screen file by name as it goes, after the
# next run's Xvfb may have made its own there.
set -eu
xvfb_run=$1
dbus_run_session=$2
shift 2
screen=$(mktemp -d "${TMPDIR:-/tmp}/tavum-screen-XXXXXX")
trap 'rm -rf "$screen"' EXIT
"$xvfb_run" -a -s "-screen 0 1920x1080x24 -fbdir $screen" "$dbus_run_session" -- "$@" "$screen"
