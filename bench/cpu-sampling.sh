# Shared by bench/desktop-cpu and bench/overlay-cpu (sourced, not run): CPU
# samples of a program and the desktop around it, and a pointer that circles.
# Needs X11_SESSION_XVFB_PID (and, when they run, X11_SESSION_COMPOSITOR_PID
# and X11_SESSION_WM_PID) from scripts/x11-session.

bench_hz=$(getconf CLK_TCK)

# The build folder: WRAITHLY_BUILD_DIR, absolute or relative to the checkout.
build_folder() {
  local root=$1 dir=${WRAITHLY_BUILD_DIR:-build}
  case "$dir" in
    /*) echo "$dir" ;;
    *) echo "$root/$dir" ;;
  esac
}

# utime + stime of a live process, in clock ticks; fails once it is gone.
process_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$stat" ] || return 1
  printf '%s\n' "${stat##*) }" | awk '{ print $12 + $13 }'
}

# sample_cpu <label> <seconds> <program pid> <rows file>: appends
# "label process xvfb compositor wm" in % of one core over the same seconds.
# A sample is kept only when the program lived through the whole window;
# otherwise it says so and fails, and nothing is appended.
sample_cpu() {
  local label=$1 seconds=$2 program=$3 rows=$4
  local xvfb=${X11_SESSION_XVFB_PID} comp=${X11_SESSION_COMPOSITOR_PID:-} wm=${X11_SESSION_WM_PID:-}
  local p0 x0 c0=0 w0=0 p1 x1 c1=0 w1=0
  p0=$(process_ticks "$program") && x0=$(process_ticks "$xvfb") || {
    echo "sample $label: the program is not running at the start of the sample" >&2; return 1; }
  [ -n "$comp" ] && c0=$(process_ticks "$comp")
  [ -n "$wm" ] && w0=$(process_ticks "$wm")
  sleep "$seconds"
  p1=$(process_ticks "$program") && x1=$(process_ticks "$xvfb") || {
    echo "sample $label: the program ended before the sample did" >&2; return 1; }
  [ -n "$comp" ] && c1=$(process_ticks "$comp")
  [ -n "$wm" ] && w1=$(process_ticks "$wm")
  awk -v l="$label" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v c=$((c1 - c0)) -v w=$((w1 - w0)) \
      -v hz="$bench_hz" -v s="$seconds" \
      'BEGIN { f = 100 / (hz * s); printf "%s %.2f %.2f %.2f %.2f\n", l, p * f, x * f, c * f, w * f }' >>"$rows"
}

# Circles the pointer around (960, 540), 30 moves a second, 150 px away, one
# turn in 4 s: far from a shake. Runs in a process group of its own, so that
# stop_pointer ends xdotool too, not only the pipeline around it.
start_pointer() {
  local steps=$(( $1 * 30 ))
  xdotool mousemove 960 690
  setsid bash -c 'awk -v n="$1" '"'"'BEGIN {
    for (i = 0; i < n; i++) {
      a = i * 2 * 3.14159265 / 120
      printf "mousemove %d %d sleep 0.033 ", 960 + 150 * sin(a), 540 + 150 * cos(a)
    }
  }'"'"' | xargs xdotool' circle "$steps" &
  pointer_group=$!
}

stop_pointer() {
  [ -n "${pointer_group:-}" ] || return 0
  kill -- "-$pointer_group" 2>/dev/null || true
  wait "$pointer_group" 2>/dev/null || true
  pointer_group=""
}

# median, min and max of the numbers on standard input: "median (min–max)".
spread() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f (%.2f–%.2f)\n", m, v[1], v[NR] }'
}
