#!/usr/bin/env bash
# The program-level rows, each a ratio against the minimal Qt program in the
# same run, both pinned to the same cores (BENCH_CPUS, default 0), started
# alike and placed alike under one Xvfb:
#   start-up   from the hall starting mjclient to the drawn table, against
#              the start of the minimal program to its drawn picture; both
#              are started through the same small script, which notes the
#              time and then becomes the program; "drawn" is the table's
#              start button seen on the screen where the layout puts it, by
#              one screen-grab --wait that is ready before the start and
#              looks every 10 ms; beside it, the processor time and the
#              page faults each program had when it was seen drawn;
#   idle       CPU time and wake-ups (context switches of all threads) over
#              IDLE_SECONDS (default 30; 0 leaves the row out) at the table,
#              nothing happening;
#   memory     resident set at the table.
# An untimed first round learns where the table's window and its start button
# are (and warms the file cache for both programs); then medians of RUNS
# (default 3) rounds, the two programs alternating. The script, the Xvfb,
# screen-grab and the server stand-in (a peer on another machine, in use)
# run on TOOL_CPUS (default 1), apart from the programs timed.
# CLIENT=path runs another mjclient build in place of the one beside this.
set -euo pipefail
build=@CMAKE_BINARY_DIR@
root=@CMAKE_SOURCE_DIR@
client=${CLIENT:-$build/mjclient}
server=$build/tools/server-standin/server-standin
hall=$build/tools/hall-standin/hall-standin
grab=$build/tools/screen-grab/screen-grab
minimal=$build/bench/program_table/minimal_qt_window
marker=$build/skins/Common/start.bmp
cpus=${BENCH_CPUS:-0} tool_cpus=${TOOL_CPUS:-1} runs=${RUNS:-3} idle_seconds=${IDLE_SECONDS:-30}
pin=(taskset -c "$cpus")
taskset -pc "$tool_cpus" $$ >/dev/null

work=$(mktemp -d)
pids=() others=()
# Ends what this script started, and the client the hall started (not our
# child, so it is waited for by its pid): the next round must not find the
# last one's start button still on the screen.
stop_all() {
  for pid in "${others[@]}" "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for pid in "${others[@]}"; do
    for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  pids=() others=()
}
# The client the hall started (the starter became it).
client_of() {  # HALL_PID
  local pid
  for _ in $(seq 600); do
    pid=$(pgrep -P "$1" | head -n 1) && { echo "$pid"; return 0; }
    sleep 0.1
  done
  return 1
}
cleanup() {
  stop_all
  "$root/scripts/xvfb-fixture" stop "$work/xvfb" >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$root/scripts/xvfb-fixture" start "$work/xvfb" >/dev/null
export DISPLAY=":$(cat "$work/xvfb/$$/display")"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"

# The starter of both programs: it notes the wall clock in microseconds in
# FILE, then becomes PROGRAM (same process, same arguments).
make_starter() {  # NAME PROGRAM
  # shellcheck disable=SC2016
  printf '#!/bin/bash\necho "${EPOCHREALTIME/./}" >"%s"\nexec "%s" "$@"\n' "$work/$1.started" "$2" \
    >"$work/$1"
  chmod +x "$work/$1"
}
make_starter client "$client"
make_starter minimal "$minimal"

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
wait_for_line() {  # FILE PATTERN SECONDS
  for _ in $(seq $(($3 * 100))); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.01
  done
  return 1
}
largest_window() {  # CLASS: prints X Y WIDTH HEIGHT of its largest visible window
  local id geometry best=0 X Y WIDTH HEIGHT WINDOW SCREEN found=""
  for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
    X=0 Y=0 WIDTH=0 HEIGHT=0
    eval "$geometry"
    if ((WIDTH * HEIGHT > best)); then best=$((WIDTH * HEIGHT)) found="$X $Y $WIDTH $HEIGHT"; fi
  done
  echo "$found"
}
# The table's start button on the screen (as scripts/play places it); the
# minimal program draws the same picture at the same place.
marker_place() {  # X Y HEIGHT
  local screen_width bar=24
  screen_width=$(xdotool getdisplaygeometry | cut -d' ' -f1)
  echo "$(($1 + screen_width * 14 / 18 / 2)) $(($2 + bar + 6 * ($3 - bar) / 7))"
}
# The untimed first round: the window of CLASS and its start button are
# found by looking again and again; prints the window's X Y WIDTH HEIGHT.
find_drawn() {  # CLASS
  local window place
  for _ in $(seq 600); do
    window=$(largest_window "$1")
    if [[ -n $window ]]; then
      read -r wx wy ww wh <<<"$window"
      place=$(marker_place "$wx" "$wy" "$wh")
      # shellcheck disable=SC2086
      if "$grab" --expect "$marker" $place "$work/shot.png" 2>/dev/null; then
        echo "$window"
        return 0
      fi
    fi
    sleep 0.05
  done
  return 1
}
# Starts the waiting screen-grab at the start button's place and returns once
# it is ready, before the program under test starts.
start_watch() {
  rm -f "$work/watch.out"
  # shellcheck disable=SC2086
  "$grab" --wait "$marker" $place >"$work/watch.out" 2>"$work/watch.err" &
  watch_pid=$!
  wait_for_line "$work/watch.out" '^ready' 60 || { cat "$work/watch.err" >&2; exit 1; }
}
# Sets startup to the milliseconds from the program's start (noted by its
# starter NAME) to the start button seen.
watch_result() {  # NAME
  local shown started
  wait "$watch_pid" || { echo "$1: the start button did not show" >&2; cat "$work/watch.err" >&2; exit 1; }
  shown=$(sed -n 's/^shown \([0-9]*\)$/\1/p' "$work/watch.out")
  started=$(cat "$work/$1.started")
  startup=$(((shown - started) / 1000))
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The processor time a program has used, read as soon as it is seen drawn:
# the start-up's work, which the machine's other load does not stretch.
cpu_ms() { echo $(($(ticks "$1") * 1000 / $(getconf CLK_TCK))); }
# Page faults so far: on a virtual machine each costs far more than the
# memory it brings, so they show where start-up time goes.
faults() { awk '{print $10 + $12}' "/proc/$1/stat"; }
# Context switches of each thread, "tid name count" a line.
thread_switches() {
  local t
  for t in /proc/"$1"/task/*; do
    echo "${t##*/} $(tr ' ' _ <"$t/comm") $(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status")"
  done 2>/dev/null
}
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
# IDLE_SECONDS of nothing: prints CPU in ten-thousandths of a core and wake-ups
# in tenths a second.
# A thread that ends inside the window (an audio device closing, a pool
# thread expiring) takes its count with it, so the threads are sampled every
# second and each counts from its first sample (0 when it started inside the
# window) to its last.
idle() {  # PID
  local t0 t1 ms0 ms1 hz
  if ((idle_seconds == 0)); then
    echo "0 0"
    return
  fi
  hz=$(getconf CLK_TCK)
  sleep 3
  t0=$(ticks "$1") ms0=$(now_ms)
  thread_switches "$1" >"$work/threads0"
  : >"$work/threads"
  for _ in $(seq "$idle_seconds"); do
    sleep 1
    thread_switches "$1" >>"$work/threads"
  done
  t1=$(ticks "$1") ms1=$(now_ms)
  # Where the wake-ups come from (to stderr, beside the rows), then the total.
  awk -v ms=$((ms1 - ms0)) '
    NR == FNR { first[$1] = $3; next }
    { last[$1] = $3; name[$1] = $2 }
    END {
      for (t in last) {
        d = last[t] - (t in first ? first[t] : 0)
        total += d
        if (d > 0) printf "  %s %.1f/s", name[t], d * 1000 / ms > "/dev/stderr"
      }
      print "" > "/dev/stderr"
      printf "%d\n", total * 10000 / ms
    }' "$work/threads0" "$work/threads" >"$work/wakes"
  echo "$(((t1 - t0) * 1000 * 10 * 1000 / hz / (ms1 - ms0))) $(cat "$work/wakes")"
}

# Starts the server stand-in and the hall, which starts mjclient; sets
# hall_start (ms) and hall_pid.
start_client() {
  local port
  "$server" >"$work/server.log" 2>&1 &
  pids+=($!)
  wait_for_line "$work/server.log" "listening on" 30 || { cat "$work/server.log" >&2; exit 1; }
  port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.log")
  rm -rf "$work/hall" "$work/system"
  hall_start=$(now_ms)
  MJ_SYSTEM_DIR=$work/system MJ_HALL_SOCKET=$work/hall.sock \
    "${pin[@]}" "$hall" --client "$work/client" --root "$work/hall" --server-port "$port" >"$work/hall.log" 2>&1 &
  hall_pid=$!
  pids+=($hall_pid)
}
start_minimal() {
  read -r gx gy gw gh <<<"$geometry"
  # shellcheck disable=SC2046
  "${pin[@]}" "$work/minimal" "$gw" "$gh" "$gx" "$gy" "$marker" $(marker_place 0 0 "$gh") >"$work/minimal.log" 2>&1 &
  minimal_pid=$!
  pids+=($minimal_pid)
}
learn_place() {
  start_client
  geometry=$(find_drawn mjclient) || { echo "the table did not show" >&2; cat "$work/hall.log" >&2; exit 1; }
  others+=("$(client_of "$hall_pid")")
  stop_all
  read -r gx gy gw gh <<<"$geometry"
  place=$(marker_place "$gx" "$gy" "$gh")
  start_minimal
  find_drawn minimal_qt_window >/dev/null || { echo "the minimal picture did not show" >&2; exit 1; }
  stop_all
}
run_client() {
  local client_pid
  start_watch
  start_client
  watch_result client
  client_pid=$(client_of "$hall_pid")
  startup_cpu=$(cpu_ms "$client_pid") startup_faults=$(faults "$client_pid")
  with_hall=$(($(cat "$work/client.started") / 1000 - hall_start + startup))
  others+=("$client_pid")
  read -r cpu wakes <<<"$(idle "$client_pid")"
  rss=$(rss_kib "$client_pid")
  stop_all
}
run_minimal() {
  start_watch
  start_minimal
  watch_result minimal
  startup_cpu=$(cpu_ms "$minimal_pid") startup_faults=$(faults "$minimal_pid")
  read -r cpu wakes <<<"$(idle "$minimal_pid")"
  rss=$(rss_kib "$minimal_pid")
  stop_all
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ours_start=() ours_hall=() ours_startcpu=() base_startcpu=() ours_faults=() base_faults=() ours_cpu=() ours_wakes=() ours_rss=() base_start=() base_cpu=() base_wakes=() base_rss=()
geometry="" place=""
learn_place
for round in $(seq "$runs"); do
  run_client
  ours_start+=("$startup") ours_hall+=("$with_hall") ours_startcpu+=("$startup_cpu") ours_faults+=("$startup_faults") ours_cpu+=("$cpu") ours_wakes+=("$wakes") ours_rss+=("$rss")
  run_minimal
  base_start+=("$startup") base_startcpu+=("$startup_cpu") base_faults+=("$startup_faults") base_cpu+=("$cpu") base_wakes+=("$wakes") base_rss+=("$rss")
  echo "round $round: mjclient ${ours_start[-1]} ms (${ours_hall[-1]} ms with the hall's own start," \
       "${ours_startcpu[-1]} ms CPU, ${ours_faults[-1]} page faults), minimal ${base_start[-1]} ms" \
       "(${base_startcpu[-1]} ms CPU, ${base_faults[-1]} page faults);" \
       "idle ${ours_cpu[-1]}/10000 core, ${ours_wakes[-1]}/10 wake-ups/s, ${ours_rss[-1]} KiB;" \
       "minimal idle ${base_cpu[-1]}/10000, ${base_wakes[-1]}/10 /s, ${base_rss[-1]} KiB"
done
ms=$(median "${ours_start[@]}") bms=$(median "${base_start[@]}") hms=$(median "${ours_hall[@]}")
cms=$(median "${ours_startcpu[@]}") bcms=$(median "${base_startcpu[@]}")
flt=$(median "${ours_faults[@]}") bflt=$(median "${base_faults[@]}")
cpu=$(median "${ours_cpu[@]}") bcpu=$(median "${base_cpu[@]}")
wk=$(median "${ours_wakes[@]}") bwk=$(median "${base_wakes[@]}")
kib=$(median "${ours_rss[@]}") bkib=$(median "${base_rss[@]}")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
echo "start-up to the drawn table: $ms ms vs $bms ms, ratio $(ratio "$ms" "$bms") (goal <= 1.5);" \
     "with the hall's own start $hms ms, ratio $(ratio "$hms" "$bms");" \
     "processor time to the drawn table $cms ms vs $bcms ms, ratio $(ratio "$cms" "$bcms");" \
     "page faults $flt vs $bflt"
if ((idle_seconds > 0)); then
  echo "idle at the table: $(awk -v c="$cpu" 'BEGIN{printf "%.2f", c / 100}')% of a core," \
       "$(awk -v w="$wk" 'BEGIN{printf "%.1f", w / 10}') wake-ups/s vs" \
       "$(awk -v c="$bcpu" 'BEGIN{printf "%.2f", c / 100}')%, $(awk -v w="$bwk" 'BEGIN{printf "%.1f", w / 10}')/s" \
       "(goal < 0.2% and < 5/s)"
fi
echo "resident at the table: $kib KiB vs $bkib KiB, ratio $(ratio "$kib" "$bkib") (goal <= 2)"
