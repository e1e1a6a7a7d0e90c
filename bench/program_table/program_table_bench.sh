#!/usr/bin/env bash
# The program-level rows, each a ratio against the minimal Qt program in the
# same run, both pinned to the same cores (BENCH_CPUS, default 0,1), started
# alike and placed alike under one Xvfb:
#   start-up   from the hall starting mjclient (the hall's own start
#              included) to the drawn table, against the minimal program's
#              start to its drawn picture; "drawn" is the table's start
#              button found on the screen where the layout puts it;
#   idle       CPU time and wake-ups (context switches of all threads) over
#              IDLE_SECONDS (default 30) at the table, nothing happening;
#   memory     resident set at the table.
# Medians of RUNS (default 3) rounds, the two programs alternating.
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
cpus=${BENCH_CPUS:-0,1} runs=${RUNS:-3} idle_seconds=${IDLE_SECONDS:-30}
pin=(taskset -c "$cpus")

work=$(mktemp -d)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
cleanup() {
  stop_all
  "$root/scripts/xvfb-fixture" stop "$work/xvfb" >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$root/scripts/xvfb-fixture" start "$work/xvfb" >/dev/null
export DISPLAY=":$(cat "$work/xvfb/$$/display")"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
wait_for_line() {  # FILE PATTERN SECONDS
  for _ in $(seq $(($3 * 10))); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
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
wait_drawn() {  # CLASS START_MS: prints the milliseconds to the drawn marker and the window
  local window place
  for _ in $(seq 600); do
    window=$(largest_window "$1")
    if [[ -n $window ]]; then
      read -r wx wy ww wh <<<"$window"
      place=$(marker_place "$wx" "$wy" "$wh")
      # shellcheck disable=SC2086
      if "$grab" --expect "$marker" $place "$work/shot.png" 2>/dev/null; then
        echo "$(($(now_ms) - $2)) $window"
        return 0
      fi
    fi
    sleep 0.05
  done
  return 1
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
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

run_client() {
  local port start hall_pid client_pid
  "${pin[@]}" "$server" >"$work/server.log" 2>&1 &
  pids+=($!)
  wait_for_line "$work/server.log" "listening on" 30 || { cat "$work/server.log" >&2; exit 1; }
  port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.log")
  rm -rf "$work/hall" "$work/system"
  start=$(now_ms)
  MJ_SYSTEM_DIR=$work/system MJ_HALL_SOCKET=$work/hall.sock \
    "${pin[@]}" "$hall" --client "$client" --root "$work/hall" --server-port "$port" >"$work/hall.log" 2>&1 &
  hall_pid=$!
  pids+=($hall_pid)
  read -r startup geometry <<<"$(wait_drawn mjclient "$start")"
  [[ -n $geometry ]] || { echo "the table did not show" >&2; cat "$work/hall.log" >&2; exit 1; }
  client_pid=$(pgrep -P "$hall_pid" | head -n 1)
  read -r cpu wakes <<<"$(idle "$client_pid")"
  rss=$(rss_kib "$client_pid")
  stop_all
}
run_minimal() {
  local start pid
  read -r gx gy gw gh <<<"$geometry"
  start=$(now_ms)
  # shellcheck disable=SC2046
  "${pin[@]}" "$minimal" "$gw" "$gh" "$gx" "$gy" "$marker" $(marker_place 0 0 "$gh") >"$work/minimal.log" 2>&1 &
  pid=$!
  pids+=($pid)
  local shown
  read -r startup shown <<<"$(wait_drawn minimal_qt_window "$start")"
  [[ -n $shown ]] || { echo "the minimal picture did not show" >&2; exit 1; }
  read -r cpu wakes <<<"$(idle "$pid")"
  rss=$(rss_kib "$pid")
  stop_all
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ours_start=() ours_cpu=() ours_wakes=() ours_rss=() base_start=() base_cpu=() base_wakes=() base_rss=()
geometry=""
for round in $(seq "$runs"); do
  run_client
  ours_start+=("$startup") ours_cpu+=("$cpu") ours_wakes+=("$wakes") ours_rss+=("$rss")
  run_minimal
  base_start+=("$startup") base_cpu+=("$cpu") base_wakes+=("$wakes") base_rss+=("$rss")
  echo "round $round: mjclient ${ours_start[-1]} ms, idle ${ours_cpu[-1]}/10000 core, ${ours_wakes[-1]}/10 wake-ups/s," \
       "${ours_rss[-1]} KiB; minimal ${base_start[-1]} ms, idle ${base_cpu[-1]}/10000, ${base_wakes[-1]}/10 /s, ${base_rss[-1]} KiB"
done
ms=$(median "${ours_start[@]}") bms=$(median "${base_start[@]}")
cpu=$(median "${ours_cpu[@]}") bcpu=$(median "${base_cpu[@]}")
wk=$(median "${ours_wakes[@]}") bwk=$(median "${base_wakes[@]}")
kib=$(median "${ours_rss[@]}") bkib=$(median "${base_rss[@]}")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
echo "start-up to the drawn table: $ms ms vs $bms ms, ratio $(ratio "$ms" "$bms") (goal <= 1.5)"
echo "idle at the table: $(awk -v c="$cpu" 'BEGIN{printf "%.2f", c / 100}')% of a core," \
     "$(awk -v w="$wk" 'BEGIN{printf "%.1f", w / 10}') wake-ups/s vs" \
     "$(awk -v c="$bcpu" 'BEGIN{printf "%.2f", c / 100}')%, $(awk -v w="$bwk" 'BEGIN{printf "%.1f", w / 10}')/s" \
     "(goal < 0.2% and < 5/s)"
echo "resident at the table: $kib KiB vs $bkib KiB, ratio $(ratio "$kib" "$bkib") (goal <= 2)"
