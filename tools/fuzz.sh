#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, with clang) and runs them.
#
# Usage: tools/fuzz.sh SECONDS   fuzz each target for SECONDS seconds, one after
#                                the other, from its seeds, its regression
#                                inputs and the corpus of earlier runs
#        tools/fuzz.sh --replay  run each target once over its regression
#                                inputs and seeds (the test command does this)
#
# Prints a progress line every 10 s and a summary; exits non-zero when a target
# finds a crash, a sanitizer report, a leak or a hang. A finding is written to
# build_fuzz/findings/<target>/: mend it, then add the input to
# fuzz/regressions/<target>/ under a name that says what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { echo "usage: $0 SECONDS | --replay" >&2; exit 2; }
[ $# -eq 1 ] || usage
mode=fuzz
case "$1" in
  --replay) mode=replay ;;
  *[!0-9]* | "") usage ;;
  *) seconds=$1 ;;
esac
targets=(calibration_reader gate_frame)
work=build_fuzz

# The gate's headers include message headers that the normal build generates.
[ -f devel/include/radar_check_msgs/Verdict.h ] || ./tools/setup.sh
cmake -S fuzz -B "$work" -DCMAKE_CXX_COMPILER=clang++ -DPYTHON_EXECUTABLE=/usr/bin/python3 >"$work.cmake.log" 2>&1 ||
  { cat "$work.cmake.log" >&2; exit 1; }
rm -f "$work.cmake.log"
make -C "$work" -j"${JOBS:-$(nproc)}" --no-print-directory >/dev/null

rm -rf "$work/seeds"
for t in "${targets[@]}"; do mkdir -p "$work/seeds/$t"; done
"$work/make_seeds" "$work/seeds"
cp area_gate/config/radars.conf "$work/seeds/calibration_reader/radars.conf"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
summary=()
for t in "${targets[@]}"; do
  program="$work/${t}_fuzzer"
  inputs=("$work/seeds/$t"/*)
  [ -z "$(ls -A "fuzz/regressions/$t" 2>/dev/null)" ] || inputs+=("fuzz/regressions/$t"/*)
  if [ "$mode" = replay ]; then
    # Given files (not folders), libFuzzer runs each once and does not fuzz.
    if "$program" "${inputs[@]}" >"$work/$t.replay.log" 2>&1; then
      summary+=("$t: ${#inputs[@]} inputs replayed, clean")
    else
      cat "$work/$t.replay.log" >&2
      summary+=("$t: FINDING while replaying (log above)")
      status=1
    fi
    continue
  fi

  corpus="$work/corpus/$t"
  findings="$work/findings/$t"
  mkdir -p "$corpus" "$findings"
  cp "${inputs[@]}" "$corpus/"
  log="$work/$t.log"
  echo "fuzzing $t for $seconds s (log: $log)"
  # -timeout: an input that takes 10 s is a hang; -max_len fits a few dozen
  # targets or a long calibration file.
  "$program" -max_total_time="$seconds" -timeout=10 -max_len=8192 -artifact_prefix="$findings/" \
    -print_final_stats=1 "$corpus" >"$log" 2>&1 &
  pid=$!
  started=$SECONDS
  next=10
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if [ $((SECONDS - started)) -ge $next ]; then
      last=$(grep -a -E '^#[0-9]+' "$log" | tail -n1 | tr -s ' ' || true)
      echo "  $t $((SECONDS - started))s/${seconds}s: ${last:-starting}"
      next=$((next + 10))
    fi
  done
  rc=0
  wait "$pid" || rc=$?
  runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  found=$(ls -A "$findings")
  if [ $rc -ne 0 ] || [ -n "$found" ]; then
    grep -a -E -A40 'ERROR:|runtime error|deadly signal|timeout' "$log" | head -n 80 >&2 || true
    summary+=("$t: FINDING after $runs runs: $(echo "$found" | tr '\n' ' ')(in $findings, log $log)")
    status=1
  else
    summary+=("$t: $runs runs in $seconds s, clean; corpus $(ls "$corpus" | wc -l) inputs")
  fi
done

echo "fuzz summary:"
for line in "${summary[@]}"; do echo "  $line"; done
exit $status
