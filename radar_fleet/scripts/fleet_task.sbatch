#!/usr/bin/env bash
# One array task of fleet_submit: drive_report over the bag on line
# SLURM_ARRAY_TASK_ID + 1 of the bag list, into that bag's folder of OUT.
#
#   sbatch --array=... fleet_task.sbatch BAG_LIST OPTIONS_FILE OUT
#
# The report is written into OUT/.fleet/partial/ and renamed into
# OUT/<folder> only when drive_report has succeeded; whether a bag's report is
# complete is drive_report's rule (`drive_report --plan`), so a bag whose
# report is complete already is left alone (a task that runs twice does its
# work once). With --db among the options drive_report stores the report
# under its final folder's name; a report written but not stored is moved
# into place all the same and the task fails.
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

# "done" when the bag's report in OUT is complete.
state() { rosrun radar_report drive_report --plan --folder-per-bag --out "$out" -- "$bag" | cut -f1; }

final="$out/$name"
if [ "$(state)" = done ]; then
  echo "fleet_task: $bag: the report in $final is complete already"
  exit 0
fi
partial="$out/.fleet/partial/$name.${SLURM_ARRAY_JOB_ID:-0}_$k"
rm -rf "$partial"
echo "fleet_task: $bag -> $final on $(hostname)"
status=0
rosrun radar_report drive_report "${report_args[@]+"${report_args[@]}"}" --out "$partial" --report-folder "$final" \
  -- "$bag" || status=$?
if [ "$status" -ne 0 ] &&
  [ "$(rosrun radar_report drive_report --plan --out "$partial" -- "$bag" | cut -f1)" != done ]; then
  rm -rf "$partial"
  echo "fleet_task: $bag: drive_report failed; no report" >&2
  exit 1
fi
if ! mv -T "$partial" "$final" 2>/dev/null; then
  if [ "$(state)" = done ]; then
    # Another run finished the same bag meanwhile: keep the first.
    rm -rf "$partial"
  else
    # An incomplete report, or one of the bag before it was replaced.
    rm -rf "$final"
    mv -T "$partial" "$final" || { echo "fleet_task: cannot move $partial to $final" >&2; exit 1; }
  fi
fi
if [ "$status" -ne 0 ]; then
  echo "fleet_task: $bag: report in $final, not stored in the history" >&2
  exit 1
fi
echo "fleet_task: $bag: done, report in $final"
