# shellcheck shell=bash
# A private X session for the scripts that drive Vistrel-3D on a screen of
# their own (smoke_run, package_check, screenshot, redraw_timing). Sourced,
# not run; plain bash, safe under `set -euo pipefail`.
#
#   x_session_init NAME WHAT   Makes the scratch folder $work and sets up the
#                              clean-up at exit. NAME begins every failure
#                              message; WHAT names the program that
#                              x_session_launch starts ("the run command").
#   x_session_at_exit COMMAND  Adds a clean-up of the caller's own; they run
#                              at exit, last added first, before the
#                              program, Xvfb and $work go. An EXIT trap set
#                              before x_session_init is kept as one of them.
#   x_session_start_xvfb       Starts Xvfb (1024x768x24, no TCP) on a free
#                              display, waits until it is ready and exports
#                              DISPLAY.
#   x_session_launch CMD...    Starts CMD in the background as the leader of
#                              its own process group (the engine and its
#                              shell), output in $work/run.log; sets $run_pid.
#   fail MESSAGE               Prints the failure and the end of
#                              $work/run.log, and exits with status 1.
#
# Helpers for driving the interface: poll, x, where, shown, click_at_middle,
# window_geometry, blue_pixels, surface_drawn, running, ended, left_over,
# nothing_left, main_window_up (which sets $main_window).

x_session_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
x_session_name=${x_session_name:-x session}
x_session_what=${x_session_what:-the program}
x_session_exit_handlers=()
work=""
xvfb_pid=""
run_pid=""
main_window=""

x_session_at_exit() { x_session_exit_handlers+=("$1"); }

# Runs every clean-up, last added first, whatever fails among them; the
# script's exit status stays what it was.
x_session_exit() {
  set +e
  local i
  for ((i = ${#x_session_exit_handlers[@]} - 1; i >= 0; i--)); do
    eval "${x_session_exit_handlers[i]}"
  done
}

# Stops the program's process group and Xvfb and removes $work.
x_session_cleanup() {
  if [ -n "$run_pid" ]; then kill -KILL -- "-$run_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL "$xvfb_pid" 2>/dev/null || true
  fi
  wait 2>/dev/null || true
  if [ -n "$work" ]; then rm -rf "$work"; fi
}

x_session_init() {
  x_session_name=$1
  x_session_what=$2
  # An EXIT trap that is already set stays, as the first clean-up.
  local earlier
  earlier=$(trap -p EXIT)
  if [ -n "$earlier" ]; then
    eval "set -- $earlier"  # trap -- 'COMMAND' EXIT
    x_session_at_exit "$3"
  fi
  x_session_at_exit x_session_cleanup
  trap x_session_exit EXIT
  # Interrupted, it still cleans up (through the EXIT trap).
  local signal status
  for signal in HUP:129 INT:130 TERM:143; do
    status=${signal#*:}
    signal=${signal%:*}
    # shellcheck disable=SC2064 # the status is fixed now
    [ -n "$(trap -p "$signal")" ] || trap "exit $status" "$signal"
  done
  work=$(mktemp -d)
}

fail() {
  echo "$x_session_name: FAILED: $*" >&2
  if [ -n "$work" ] && [ -s "$work/run.log" ]; then
    echo "--- output of $x_session_what:" >&2
    tail -n 40 "$work/run.log" >&2
  fi
  exit 1
}

# Polls a command every fifth of a second until it succeeds; false after
# the given number of seconds.
poll() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

x_session_start_xvfb() {
  # The server picks a free display number and writes it once it is ready.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  poll 15 grep -q . "$work/display" || fail "Xvfb did not start"
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
}

x_session_launch() {
  setsid "$@" >"$work/run.log" 2>&1 &
  run_pid=$!
}

# Any X client, with a time limit.
x() { timeout 15 "$@"; }

# "X Y WIDTH HEIGHT VIEWABLE" of a widget (or of a menu entry) on the screen.
where() { x wish "$x_session_root/tests/xdo_probe.tcl" where "$@" 2>/dev/null; }

shown() { [ "$(where "$@" | cut -d' ' -f5)" = 1 ]; }

click_at_middle() {
  local box left top width height
  box=$(where "$@") || return 1
  read -r left top width height _ <<<"$box"
  x xdotool mousemove $((left + width / 2)) $((top + height / 2)) click 1
}

# "WIDTH HEIGHT X Y" of a window.
window_geometry() {
  x xdotool getwindowgeometry --shell "$1" |
    awk -F= '{ v[$1] = $2 } END { print v["WIDTH"], v["HEIGHT"], v["X"], v["Y"] }'
}

# The pixels of the mesh's colour in a window.
blue_pixels() {
  x import -silent -window "$1" -depth 8 txt:- | grep -c '#0000FF' || true
}

surface_drawn() { [ "$(blue_pixels "$main_window")" -gt 200 ]; }

running() { kill -0 "$run_pid" 2>/dev/null; }
ended() { ! running; }

# Members of the program's process group that still run (not zombies).
left_over() {
  ps -e -o pgid=,stat=,pid=,args= | awk -v group="$run_pid" \
    '$1 == group && $2 !~ /^Z/ { found = 1; print } END { exit !found }'
}
nothing_left() { ! left_over >/dev/null; }

main_window_up() {
  running || fail "$x_session_what ended before showing its window"
  main_window=$(x xdotool search --onlyvisible --name '^Vistrel-3D$' 2>/dev/null | head -n 1)
  [ -n "$main_window" ]
}
