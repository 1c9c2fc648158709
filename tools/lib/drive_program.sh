# Shared by the tools that drive facetforge under a private X server with xdotool (sourced, not
# run). The caller sets $app (the program's pid), $work (its folder, holding program.log) and
# defines fail MESSAGE.

# Starts a private Xvfb of 1280 x 1024 and exports its DISPLAY; $xvfb is its pid.
start_private_xvfb() {
  local fifo="$work/display"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  xvfb=$!
  local display
  read -r display <"$fifo"
  export DISPLAY=":$display"
}

# Waits until the screen stays the same over several looks in a row, or 8 s: a text field's
# blinking caret never lets it stay the same.
still() {
  local last="" now same=0
  for _ in $(seq 1 32); do
    now=$(import -window root rgb:- | md5sum)
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 3 ] && return 0
    else
      same=0
    fi
    last=$now
    sleep 0.25
  done
}

# Sets $window to the program's main window once it shows (30 s at the most).
wait_for_program_window() {
  window=""
  for _ in $(seq 1 300); do
    window=$(xdotool search --name '^Facetforge$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || fail "the program ended: $(tail -5 "$work/program.log")"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window titled Facetforge"
}
