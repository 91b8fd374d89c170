#!/usr/bin/env bash
# One array task of fleet_submit: drive_report over the bag on line
# SLURM_ARRAY_TASK_ID + 1 of the bag list, into that bag's folder of OUT.
#
#   sbatch --array=... fleet_task.sbatch BAG_LIST OPTIONS_FILE OUT
#
# The report is written into OUT/.fleet/partial/ and renamed into
# OUT/<folder> only when drive_report has succeeded, so that a folder under
# its final name is always complete; a bag whose folder exists already is
# left alone (a task that runs twice does its work once).
#SBATCH --cpus-per-task=1
#SBATCH --ntasks=1
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: fleet_task.sbatch BAG_LIST OPTIONS_FILE OUT" >&2; exit 2; }
list=$1 options=$2 out=$3
k=${SLURM_ARRAY_TASK_ID:?"fleet_task.sbatch runs as a task of an array job"}
line=$(sed -n "$((k + 1))p" "$list")
[ -n "$line" ] || { echo "fleet_task: no line $((k + 1)) in $list" >&2; exit 2; }
name=${line%%$'\t'*}
bag=${line#*$'\t'}
mapfile -t report_args <"$options"

final="$out/$name"
if [ -d "$final" ]; then
  echo "fleet_task: $bag: the report in $final is complete already"
  exit 0
fi
partial="$out/.fleet/partial/$name.${SLURM_ARRAY_JOB_ID:-0}_$k"
rm -rf "$partial"
echo "fleet_task: $bag -> $final on $(hostname)"
if ! rosrun radar_report drive_report "${report_args[@]+"${report_args[@]}"}" --out "$partial" "$bag"; then
  rm -rf "$partial"
  echo "fleet_task: $bag: drive_report failed; no report" >&2
  exit 1
fi
# Another run may have finished the same bag meanwhile: keep the first.
if ! mv -T "$partial" "$final" 2>/dev/null; then
  [ -d "$final" ] || { echo "fleet_task: cannot move $partial to $final" >&2; exit 1; }
  rm -rf "$partial"
fi
echo "fleet_task: $bag: done, report in $final"
