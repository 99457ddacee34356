#!/usr/bin/env bash
# Idle share and start-up time of the program under a virtual X server, each
# as a ratio to a yardstick measured in the same run:
#  - idle: the program's CPU share (percent of one core) over a quiet spell
#    with the live camera on, with Qt's OpenGL integration on (software
#    OpenGL under Xvfb) against the same program with it off
#    (QT_XCB_GL_INTEGRATION=none);
#  - start-up: start of the process to its main window mapped, to the
#    window's whole area painted on the screen (the frame and what the
#    program puts over it, the background included), and to the content the
#    operator looks for painted (the counter's digits and the 3-D view with
#    its axes), each against a minimal Qt main window of the same size with
#    the same content drawn the same way (bench/minimal_window). Mapped and
#    painted are read from the X server's map and damage events, content
#    from the line each program writes once that content has been painted
#    and handed to the screen (the program with --trace-start), all by
#    shown_after.py.
# Usage: bench/idle_startup.sh BUILD_DIR [RUNS] [DISPLAY_NUMBER]
# Prints each run and the medians; with START_ONLY=1 it measures the start
# alone. Needs Xvfb, libXdamage and python3 (scripts/setup).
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

# Starts a program and sets $ms and $painted to the milliseconds until a
# window whose name matches $1 is mapped and wholly painted, $cpu to the
# processor milliseconds it had used by then, $child to its process id,
# $area to the painted window's width x height.
start_and_time() {
  local pattern=$1 out
  shift
  out=$("$here/shown_after.py" --content "content painted" "$pattern" "$work/out.log" "$@") ||
    { cat "$work/out.log" >&2; exit 1; }
  read -r ms painted cpu child area content <<<"$out"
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
start_and_time "$title" "$program" --trace-start
sleep "$settle"
stop_child

: >"$work/start" ; : >"$work/minimal" ; : >"$work/ratio" ; : >"$work/glon" ; : >"$work/gloff"
: >"$work/paint" ; : >"$work/minpaint" ; : >"$work/pratio" ; : >"$work/cpu" ; : >"$work/mincpu"
: >"$work/area" ; : >"$work/minarea" ; : >"$work/content" ; : >"$work/mincontent" ; : >"$work/kratio"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", (b > 0 ? a / b : 0) }'; }
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-4s %9s %9s %6s %10s %9s %6s %10s %9s %6s %8s %8s %10s %10s\n' run mapped_ms minimal ratio content_ms minimal ratio painted_ms minimal ratio cpu_ms minimal idle_gl_% idle_nogl_%
for r in $(seq "$runs"); do
  start_and_time "$title" "$program" --trace-start; s=$ms; p=$painted; c=$cpu; k=$content
  echo "$area" >>"$work/area"
  on=-
  if [ "${START_ONLY:-0}" != 1 ]; then sleep "$settle"; on=$(cpu_share); fi
  stop_child
  start_and_time '^Minimal main window$' "$minimal"; m=$ms; mp=$painted; mc=$cpu; mk=$content; stop_child
  echo "$area" >>"$work/minarea"
  off=-
  if [ "${START_ONLY:-0}" != 1 ]; then
    start_and_time "$title" env QT_XCB_GL_INTEGRATION=none "$program" --trace-start; sleep "$settle"
    off=$(cpu_share); stop_child
  fi
  echo "$s" >>"$work/start"; echo "$m" >>"$work/minimal"; ratio "$s" "$m" >>"$work/ratio"
  echo "$p" >>"$work/paint"; echo "$mp" >>"$work/minpaint"; ratio "$p" "$mp" >>"$work/pratio"
  echo "$k" >>"$work/content"; echo "$mk" >>"$work/mincontent"; ratio "$k" "$mk" >>"$work/kratio"
  echo "$c" >>"$work/cpu"; echo "$mc" >>"$work/mincpu"
  echo "$on" >>"$work/glon"; echo "$off" >>"$work/gloff"
  printf '%-4s %9s %9s %6s %10s %9s %6s %10s %9s %6s %8s %8s %10s %10s\n' "$r" "$s" "$m" \
    "$(tail -1 "$work/ratio")" "$k" "$mk" "$(tail -1 "$work/kratio")" "$p" "$mp" \
    "$(tail -1 "$work/pratio")" "$c" "$mc" "$on" "$off"
done
med_s=$(median <"$work/start"); mm=$(median <"$work/minimal")
med_p=$(median <"$work/paint"); mp=$(median <"$work/minpaint")
med_k=$(median <"$work/content"); mk=$(median <"$work/mincontent")
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
# Both sides did the same work: every run painted the same area.
areas=$(sort -u "$work/area" | tr '\n' ' '); minareas=$(sort -u "$work/minarea" | tr '\n' ' ')
if [ "$areas" = "$minareas" ] && [ "$(sort -u "$work/area" | wc -l)" = 1 ]; then
  echo "painted area: agree (${areas% } / ${minareas% })"
else
  echo "painted area: DISAGREE (${areas% } / ${minareas% }): the ratios are not judged"
fi
echo "median start to main window mapped: $med_s ms; minimal Qt main window: $mm ms; ratio $(ratio "$med_s" "$mm") (goal <= 1.5)"
echo "median start to content painted (counter digits, 3-D view): $med_k ms; minimal Qt main window: $mk ms; ratio $(ratio "$med_k" "$mk") (goal <= 3)"
echo "median start to main window wholly painted (background included): $med_p ms; minimal Qt main window: $mp ms; ratio $(ratio "$med_p" "$mp")"
med_c=$(median <"$work/cpu"); mc=$(median <"$work/mincpu")
echo "median processor time to wholly painted: $med_c ms; minimal Qt main window: $mc ms; ratio $(ratio "$med_c" "$mc")"
# Each start beside the minimal window's start right after it: on a loaded
# machine the pairs' ratios scatter less than the two medians.
echo "median of the runs' ratios: mapped $(median <"$work/ratio") (goal <= 1.5), content $(median <"$work/kratio") (goal <= 3), wholly painted $(median <"$work/pratio")"
if [ "${START_ONLY:-0}" != 1 ]; then
  gon=$(median <"$work/glon"); goff=$(median <"$work/gloff")
  echo "median idle with the live camera: GL on $gon %, GL off $goff % of a core; ratio $(ratio "$gon" "$goff") (goal <= 1.5 and GL on < 30 %)"
fi
