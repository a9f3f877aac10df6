#!/usr/bin/env bash
# Times the main program from its start to the first paint of its main window,
# with a box of 1,000 papers, beside a minimal Qt Widgets program showing one
# window. Both run offscreen in a private home and end at their first paint
# (VOPA_FIRST_PAINT_EXIT). Prints the median of RUNS starts of each, in ms.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${BIN:-build/bin}
RUNS=${RUNS:-15}
PAPERS=${PAPERS:-1000}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home/home" XDG_CONFIG_HOME="$home/home/.config" XDG_DATA_HOME="$home/home/.local/share"
export XDG_CACHE_HOME="$home/home/.cache" XDG_RUNTIME_DIR="$home/run"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DOCUMENTS_DIR

# The first-run boxes, then the papers in the standard box; nothing else of
# the system is started.
"$BIN/vopa" /inithako
settings="$XDG_CONFIG_HOME/Qel/Vopa/registry.ini"
printf '\n[Option]\nStayTask=dword:00000000\nRennowdate=dword:00000000\n' >> "$settings"
box=$(awk '/^\[Tray\\1\]/{t=1;next} /^\[/{t=0} t && /^Path=/{sub(/^Path=/,""); print; exit}' "$settings")
mkdir -p "$box"
for i in $(seq 1 "$PAPERS"); do
  printf 'Paper %d\r\nSome text of paper %d.\r\n' "$i" "$i" > "$box/paper$i.txt"
done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
time_program() {
  for _ in $(seq 1 "$RUNS"); do
    local start end
    start=$(date +%s%N)
    VOPA_FIRST_PAINT_EXIT=1 "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
  done | median
}

# Warm the caches once.
VOPA_FIRST_PAINT_EXIT=1 "$BIN/vopa" > /dev/null 2>&1
VOPA_FIRST_PAINT_EXIT=1 "$BIN/startup_minimal" > /dev/null 2>&1

echo "vopa, $PAPERS papers, start to first paint: $(time_program "$BIN/vopa") ms (median of $RUNS)"
echo "minimal Qt Widgets window, start to first paint: $(time_program "$BIN/startup_minimal") ms (median of $RUNS)"
