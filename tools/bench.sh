#!/usr/bin/env bash
# Runs the benchmarks and prints one table; bench/RESULTS.md keeps the last
# table with the machine it ran on. Every figure comes from a measurement of
# this run. Takes about 48 minutes (the table says how long it took);
# --quick runs one round of everything (rough figures, for a try; of the long
# bags for drive_report only the 2-minute one), --soak
# runs the full 100,000-frame soak instead. --loopback runs only the nodes
# through a master beside their yardsticks (ROUNDS rounds, 5 unless given)
# and replaces those rows of bench/RESULTS.md, with a note of the run above
# the table; the other rows stay as they were. --report does the same for
# the rows of drive_report (on a minute's bags and on 2-, 20- and
# 60-minute ones, the 60-minute drive also split into 1 GB bags: about 10 GB
# of bags in TMPDIR) and of the mounting estimate (about 4 minutes),
# --frame for the in-process rows of the frame handler, the window and each
# stage of the live path (about 2 minutes), --load for the gates' CPU per
# frame at a vehicle's load beside their
# yardstick and the frames a stall costs (about 3 minutes), --mounting for
# the rows of the live mounting estimator over a two-hour drive (about 3
# minutes; ROUNDS estimates a figure).
#
#   ./tools/bench.sh [--quick | --soak | --loopback [ROUNDS] | --report [ROUNDS] | --frame | --load [ROUNDS] |
#                     --mounting [ROUNDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-full}
case "$mode" in full | --quick | --soak | --loopback | --report | --frame | --load | --mounting) ;; *)
  echo "usage: $0 [--quick | --soak | --loopback [ROUNDS] | --report [ROUNDS] | --frame | --load [ROUNDS] | --mounting [ROUNDS]]" >&2
  exit 2
  ;;
esac

echo "Setting up and building (log: build/setup.log)..."
./tools/setup.sh --log
export ROS_IP=127.0.0.1
unset ROS_HOSTNAME
set +u
source devel/setup.bash
set -u
bin=devel/lib/radar_bench

if [ "$mode" = --soak ]; then
  exec "$bin/soak_gate" --frames 100000
fi

rounds=5
[ "$mode" = --quick ] && rounds=1
case "$mode" in --loopback | --report | --load | --mounting) rounds=${2:-5} ;; esac
started=$(date +%s)
out=$(mktemp -d -t radar_bench_XXXXXX)
trap 'rm -rf "$out"' EXIT

frame() {
  "$bin/frame_bench" --benchmark_format=json --benchmark_min_time=0.2 >"$out/frame.json" 2>"$out/frame.err" ||
    { cat "$out/frame.err" >&2; return 1; }
  /usr/bin/python3 radar_bench/scripts/frame_rows.py "$out/frame.json"
}
loopback() { "$bin/loopback_bench" --rounds "$rounds"; }
load() { "$bin/load_bench" --rounds "$rounds"; }
report() {
  # A quick try reports on the 2-minute bag alone (the long ones take 10 GB).
  local lengths=()
  [ "$mode" = --quick ] && lengths=(--minutes 2)
  devel/lib/radar_report/bench_drive_report --rounds "$rounds" "${lengths[@]}"
  devel/lib/radar_report/bench_mounting --rounds "$rounds" 2>"$out/mounting.err" ||
    { cat "$out/mounting.err" >&2; return 1; }
}
mounting() {
  devel/lib/radar_mounting/bench_live_mounting --repeats "$rounds" 2>"$out/live_mounting.err" ||
    { cat "$out/live_mounting.err" >&2; return 1; }
}

# remake <step> <what the rows are>: runs one step alone and replaces its
# rows of bench/RESULTS.md, with a note of the run above the table.
remake() {
  [ -f bench/RESULTS.md ] || { echo "bench/RESULTS.md is missing: run ./tools/bench.sh first" >&2; exit 1; }
  local load_before
  load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
  "$1" >"$out/rows"
  cat "$out/rows"
  minutes=$(( ($(date +%s) - started + 30) / 60 ))
  [ "$minutes" = 1 ] && unit=minute || unit=minutes
  # The in-process rows take no rounds.
  local command="--$1 $rounds" runs="$rounds rounds; "
  [ "$1" = frame ] && command=--frame runs=""
  /usr/bin/python3 radar_bench/scripts/replace_rows.py bench/RESULTS.md "$out/rows" \
    "Rows of the $1 benchmark remade by \`./tools/bench.sh $command\` on $(date -u '+%Y-%m-%d %H:%M UTC')
(${runs}load average $load_before at the start, $(cut -d ' ' -f 1-3 /proc/loadavg) at the end; $minutes
$unit): $2. The other rows are of the run named above."
  echo "Rows of the $1 benchmark replaced in bench/RESULTS.md"
}

case "$mode" in
  --loopback)
    echo "nodes through a master on loopback beside their yardsticks ($rounds rounds)..."
    remake loopback "the radar frame's size, the sustainable rates, the four ratios, the overload, the bare
synchroniser and the peak memory of area_gate and target_tally"
    exit 0 ;;
  --report)
    echo "drive_report and the mounting estimate ($rounds rounds)..."
    remake report "drive_report against a plain read of the bag, the recording and rospy; drive_report against
the plain read with both peak memories for 2-, 20- and 60-minute bags and for the 60-minute drive split into 1 GB bags,
and the growth of drive_report's peak memory with the bag; and the mounting estimate's share of drive_report's
processing"
    exit 0 ;;
  --frame)
    echo "the frame handler, the window and the live path's stages in-process..."
    remake frame "the frame handler's cost per target, the window and each stage of the live path per frame"
    exit 0 ;;
  --load)
    echo "the gates at a vehicle's load beside their yardstick, and stalls ($rounds rounds)..."
    remake load "the gates' CPU per frame at a vehicle's load against plain two-stream subscribers, and the frames
a 50 ms stall costs"
    exit 0 ;;
  --mounting)
    echo "the live mounting estimator over a two-hour drive beside the every-frame estimator ($rounds rounds)..."
    remake mounting "the live mounting estimator's memory and time per estimate at 1, 15, 60 and 120 minutes of
drive beside the every-frame estimator's"
    exit 0 ;;
esac

echo "[1/7] frame handler and window in-process..."
frame >"$out/rows"

echo "[2/7] nodes through a master on loopback beside their yardsticks ($rounds rounds)..."
loopback >>"$out/rows"

echo "[3/7] cloud latency on a six-radar drive..."
"$bin/latency_bench" >>"$out/rows"

echo "[4/7] the pinned frames panel..."
"$bin/panel_bench" >>"$out/rows" 2>"$out/panel.err" || { cat "$out/panel.err" >&2; exit 1; }

echo "[5/7] drive_report against a plain read and rospy, on long and split bags, and the mounting estimate's share ($rounds rounds)..."
report >>"$out/rows"

echo "[6/7] the gates at a vehicle's load beside their yardstick, and stalls ($rounds rounds)..."
load >>"$out/rows"

echo "[7/7] the live mounting estimator over a two-hour drive ($rounds rounds)..."
mounting >>"$out/rows"

minutes=$(( ($(date +%s) - started + 30) / 60 ))
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
{
  echo "# Benchmark results"
  echo
  echo "Made by \`./tools/bench.sh $([ "$mode" = full ] || echo "$mode")\` on $(date -u '+%Y-%m-%d %H:%M UTC'):"
  echo "$(nproc) cores, $cpu, $(free -g | awk '/^Mem:/ {print $2}') GiB memory, $(uname -sr);"
  echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg) at the end; the run took $minutes minutes."
  echo
  echo "| what | figure | how |"
  echo "|---|---|---|"
  cat "$out/rows"
} >"$out/RESULTS.md"
cat "$out/RESULTS.md"
mkdir -p bench
cp "$out/RESULTS.md" bench/RESULTS.md
echo "Table written to bench/RESULTS.md"
