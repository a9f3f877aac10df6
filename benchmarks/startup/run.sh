#!/usr/bin/env bash
# Times the main program from its start to its main window's first frame
# beside a minimal Qt Widgets program showing one window, with boxes of each
# size in PAPERS, under an X server (an Xvfb of its own; skipped with a
# message when there is none) and offscreen. Both programs run in a private
# home, print the time of their first frame and end there
# (VOPA_FIRST_PAINT_EXIT); their starts are interleaved. Prints the median
# of RUNS starts of each: the time to the first frame, the time until the
# process has ended (the first frame plus the program's own ending), and the
# peak resident memory (the process ends at its first frame, so its peak is
# the peak at first frame), with the ratios.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${BIN:-build/bin}
RUNS=${RUNS:-15}
PAUSE=${PAUSE:-0.2}
PAPERS=${PAPERS:-0 10000}

work=$(mktemp -d)
xvfb_pid=
runtime=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work" "$runtime"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
# The runtime folder is in memory, as a desktop session's is (a lock file
# there is made durable with a sync, which costs a disk milliseconds).
runtime=$(mktemp -d -p /dev/shm 2> /dev/null || echo "$work/run")
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$runtime"
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DOCUMENTS_DIR

# The first-run boxes; nothing else of the system is started.
QT_QPA_PLATFORM=offscreen "$BIN/vopa" /inithako
settings="$XDG_CONFIG_HOME/Qel/Vopa/registry.ini"
printf '\n[Option]\nStayTask=dword:00000000\nRennowdate=dword:00000000\n' >> "$settings"
box=$(awk '/^\[Tray\\1\]/{t=1;next} /^\[/{t=0} t && /^Path=/{sub(/^Path=/,""); print; exit}' "$settings")
mkdir -p "$box"

# Fills the standard box up to $1 papers (the sizes go up).
fill_box() {
  local have
  have=$(find "$box" -maxdepth 1 -name 'paper*.txt' | wc -l)
  for ((i = have + 1; i <= $1; i++)); do
    printf 'Paper %d\r\nSome text of paper %d.\r\n' "$i" "$i" > "$box/paper$i.txt"
  done
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One start: prints "frame-ms exit-ms kB". The start is taken by the shell
# itself, without a process of its own. Nothing waits for the pipes of what
# the program starts (the tag program lives on for seconds after the main
# window). Each start begins after a pause, on a quiet machine as a user's
# does: the previous program's ending (its memory handed back, the X server
# dropping its windows) would otherwise be timed into the next start, and
# more so after the larger program.
start_once() {
  local start end frame
  sleep "$PAUSE"
  start=${EPOCHREALTIME/./}
  VOPA_FIRST_PAINT_EXIT=1 /usr/bin/time -o "$work/rss" -f '%M' "$@" > "$work/out" 2> /dev/null
  end=${EPOCHREALTIME/./}
  frame=$(awk '$1 == "first-frame" { print $2; exit }' "$work/out")
  echo "$(((frame - start) / 1000)) $(((end - start) / 1000)) $(tail -n 1 "$work/rss")"
}

# RUNS interleaved starts of vopa and the minimal window; prints one line.
compare() {
  local label=$1 vopa_runs="$work/vopa.txt" minimal_runs="$work/minimal.txt"
  : > "$vopa_runs"
  : > "$minimal_runs"
  # Warm the caches once.
  start_once "$BIN/vopa" > /dev/null
  start_once "$BIN/startup_minimal" > /dev/null
  for _ in $(seq 1 "$RUNS"); do
    start_once "$BIN/vopa" >> "$vopa_runs"
    start_once "$BIN/startup_minimal" >> "$minimal_runs"
  done
  local v m
  v=$(for f in 1 2 3; do cut -d' ' -f$f "$vopa_runs" | median; done)
  m=$(for f in 1 2 3; do cut -d' ' -f$f "$minimal_runs" | median; done)
  # shellcheck disable=SC2086
  set -- $v $m
  awk -v l="$label" -v vf="$1" -v ve="$2" -v vkb="$3" -v mf="$4" -v me="$5" -v mkb="$6" 'BEGIN {
    printf "%-26s first frame: vopa %4d ms  minimal %4d ms  %.2fx  |  to exit: %4d / %4d ms  %.2fx  |  RSS %5.1f / %5.1f MB  %.2fx\n",
      l, vf, mf, vf / mf, ve, me, ve / me, vkb / 1024, mkb / 1024, vkb / mkb }'
}

# An X server of our own, on the first free display.
start_xvfb() {
  command -v Xvfb > /dev/null || return 1
  local fifo="$work/display"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$fifo" 2> /dev/null &
  xvfb_pid=$!
  local number
  read -r -t 10 number < "$fifo" || return 1
  export DISPLAY=":$number"
}

have_x=1
start_xvfb || { have_x=0; echo "no Xvfb: the X server runs are skipped"; }

echo "start to first frame, median of $RUNS interleaved starts"
for papers in $PAPERS; do
  fill_box "$papers"
  if ((have_x)); then
    QT_QPA_PLATFORM=xcb compare "xcb (Xvfb), $papers papers"
  fi
  # Offscreen without the X server: nothing of X or GLX is touched.
  (unset DISPLAY; QT_QPA_PLATFORM=offscreen compare "offscreen, $papers papers")
done
