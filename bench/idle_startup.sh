#!/usr/bin/env bash
# Idle share and start-up time of the program under a virtual X server, each
# as a ratio to a yardstick measured in the same run:
#  - idle: the program's CPU share (percent of one core) over a quiet spell
#    with the live camera on, with Qt's OpenGL integration on (software
#    OpenGL under Xvfb) against the same program with it off
#    (QT_XCB_GL_INTEGRATION=none);
#  - start-up: start of the process to its main window mapped, against a
#    minimal Qt main window.
# Usage: bench/idle_startup.sh BUILD_DIR [RUNS] [DISPLAY_NUMBER]
# Prints each run and the medians. Needs Xvfb and python3 (scripts/setup).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: idle_startup.sh BUILD_DIR [RUNS] [DISPLAY_NUMBER]}
runs=${2:-5}
disp=${3:-67}
program="$build/src/app/tav25d"
minimal="$build/bench/minimal_window"
settle=${SETTLE_SECONDS:-3}
sample=${SAMPLE_SECONDS:-10}
for f in "$program" "$minimal"; do
  [ -x "$f" ] || { echo "missing $f (build with -DTAV_BUILD_BENCH=ON)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/tav-idle.XXXXXX)
Xvfb ":$disp" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
child=""
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=":$disp" TAV25D_HOME="$work/home" DBUS_SESSION_BUS_ADDRESS=disabled:
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Starts a program and sets $ms to the milliseconds until a window whose
# name matches $1 is mapped, $child to its process id.
start_and_time() {
  local pattern=$1 out
  shift
  out=$("$here/mapped_after.py" "$pattern" "$work/out.log" "$@") || { cat "$work/out.log" >&2; exit 1; }
  ms=${out% *}
  child=${out#* }
}

stop_child() {
  kill "$child" 2>/dev/null || true
  while kill -0 "$child" 2>/dev/null; do sleep 0.05; done
  child=""
  # The next start finds no window of this one.
  sleep 0.3
}

# CPU of $child over $sample seconds, percent of one core.
cpu_share() {
  local tick a b
  tick=$(getconf CLK_TCK)
  a=$(awk '{print $14 + $15}' "/proc/$child/stat")
  sleep "$sample"
  b=$(awk '{print $14 + $15}' "/proc/$child/stat")
  awk -v d=$((b - a)) -v t="$tick" -v s="$sample" 'BEGIN { printf "%.1f", d * 100 / t / s }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

title='^Tav25D .*Version'
# A first start fills the home folder (shipped files, message catalogue).
start_and_time "$title" "$program"
sleep "$settle"
stop_child

: >"$work/start" ; : >"$work/minimal" ; : >"$work/ratio" ; : >"$work/glon" ; : >"$work/gloff"
printf '%-4s %12s %12s %8s %12s %12s\n' run start_ms minimal_ms ratio idle_gl_% idle_nogl_%
for r in $(seq "$runs"); do
  start_and_time "$title" "$program"; s=$ms; sleep "$settle"; on=$(cpu_share); stop_child
  start_and_time '^Minimal main window$' "$minimal"; m=$ms; stop_child
  start_and_time "$title" env QT_XCB_GL_INTEGRATION=none "$program"; sleep "$settle"
  off=$(cpu_share); stop_child
  echo "$s" >>"$work/start"; echo "$m" >>"$work/minimal"
  awk -v a="$s" -v b="$m" 'BEGIN { printf "%.3f\n", a / b }' >>"$work/ratio"
  echo "$on" >>"$work/glon"; echo "$off" >>"$work/gloff"
  printf '%-4s %12s %12s %8s %12s %12s\n' "$r" "$s" "$m" "$(tail -1 "$work/ratio")" "$on" "$off"
done
med_s=$(median <"$work/start"); mm=$(median <"$work/minimal")
gon=$(median <"$work/glon"); goff=$(median <"$work/gloff")
echo "median start to main window: $med_s ms; minimal Qt main window: $mm ms; ratio $(awk -v a="$med_s" -v b="$mm" 'BEGIN { printf "%.2f", a / b }') (goal <= 1.5)"
# Each start beside the minimal window's start right after it: on a loaded
# machine the pairs' ratios scatter less than the two medians.
echo "median of the runs' start ratios: $(median <"$work/ratio") (goal <= 1.5)"
echo "median idle with the live camera: GL on $gon %, GL off $goff % of a core; ratio $(awk -v a="$gon" -v b="$goff" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }') (goal <= 1.5 and GL on < 30 %)"
