#!/usr/bin/env bash
# The last job of fleet_submit, started when every array task has ended:
# lists the bags of the submission without a complete report (drive_report's
# rule, asked with `drive_report --plan`), then builds the roll-up
# (rollup.csv) and the index (index.html) of OUT from every complete report
# folder in it (drive_report --rollup). Ends with status 1 when a bag has no
# complete report (its task's log in OUT/.fleet/logs/ says why) or a report's
# roll-up part does not read.
#
#   sbatch --dependency=afterany:<array job> fleet_rollup.sbatch BAG_LIST OUT
#SBATCH --cpus-per-task=1
#SBATCH --ntasks=1
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: fleet_rollup.sbatch BAG_LIST OUT" >&2; exit 2; }
list=$1 out=$2
bags=()
while IFS=$'\t' read -r _ bag; do bags+=("$bag"); done <"$list"
missing=0 total=0
while IFS=$'\t' read -r state _ bag; do
  total=$((total + 1))
  if [ "$state" != done ]; then
    echo "fleet_rollup: no complete report for $bag"
    missing=$((missing + 1))
  fi
done < <(rosrun radar_report drive_report --plan --folder-per-bag --out "$out" -- "${bags[@]}")
echo "fleet_rollup: $((total - missing)) of $total bags of this submission have a complete report"
status=0
rosrun radar_report drive_report --rollup --out "$out" || status=1
echo "fleet_rollup: roll-up in $out/rollup.csv, index in $out/index.html"
[ "$missing" -eq 0 ] && [ "$status" -eq 0 ]
