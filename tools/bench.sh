#!/usr/bin/env bash
# Runs the benchmarks and prints one table; bench/RESULTS.md keeps the last
# table with the machine it ran on. Every figure comes from a measurement of
# this run. Takes about 25 minutes; --quick runs one round of everything
# (rough figures, for a try), --soak runs the full 100,000-frame soak instead.
#
#   ./tools/bench.sh [--quick | --soak]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-full}
case "$mode" in full | --quick | --soak) ;; *)
  echo "usage: $0 [--quick | --soak]" >&2
  exit 2
  ;;
esac

echo "Setting up and building (log: build/setup.log)..."
mkdir -p build
if ! ./tools/setup.sh >build/setup.log 2>&1; then
  tail -n 40 build/setup.log
  echo "Set-up failed; the whole log is in build/setup.log" >&2
  exit 1
fi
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
out=$(mktemp -d -t radar_bench_XXXXXX)
trap 'rm -rf "$out"' EXIT

echo "[1/5] frame handler and window in-process..."
"$bin/frame_bench" --benchmark_format=json --benchmark_min_time=0.2 >"$out/frame.json" 2>"$out/frame.err" ||
  { cat "$out/frame.err" >&2; exit 1; }
/usr/bin/python3 radar_bench/scripts/frame_rows.py "$out/frame.json" >"$out/rows"

echo "[2/5] nodes through a master on loopback against bare subscribers ($rounds rounds)..."
"$bin/loopback_bench" --rounds "$rounds" >>"$out/rows"

echo "[3/5] cloud latency on a six-radar drive..."
"$bin/latency_bench" >>"$out/rows"

echo "[4/5] the pinned frames panel..."
"$bin/panel_bench" >>"$out/rows" 2>"$out/panel.err" || { cat "$out/panel.err" >&2; exit 1; }

echo "[5/5] the offline report against reading the bag..."
devel/lib/radar_report/bench_drive_report --rounds "$rounds" >>"$out/rows"

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
{
  echo "# Benchmark results"
  echo
  echo "Made by \`./tools/bench.sh $([ "$mode" = full ] || echo "$mode")\` on $(date -u '+%Y-%m-%d %H:%M UTC'):"
  echo "$(nproc) cores, $cpu, $(free -g | awk '/^Mem:/ {print $2}') GiB memory, $(uname -sr)."
  echo
  echo "| what | figure | how |"
  echo "|---|---|---|"
  cat "$out/rows"
} >"$out/RESULTS.md"
cat "$out/RESULTS.md"
mkdir -p bench
cp "$out/RESULTS.md" bench/RESULTS.md
echo "Table written to bench/RESULTS.md"
