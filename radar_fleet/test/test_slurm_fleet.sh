#!/usr/bin/env bash
# fleet_submit on a real one-machine Slurm of the test's own: munged with its
# own key and socket, slurmctld and slurmd with a configuration in a temporary
# folder and ports of their own on loopback, all stopped by PID at the end (no
# system service is touched). Over three bags that radar_sim writes, checks:
# - the array's reports, roll-up and index equal those of
#   `drive_report --jobs` over the same bags, file by file, and with --db
#   every task stored its bag's report under its final folder;
# - a re-run with every report complete submits nothing and changes nothing;
# - a re-run after one report is removed does that bag alone;
# - option values with line ends are refused, --dry-run writes nothing, and a
#   bag of a name reported before from another folder gets a folder of its own.
# Skipped (status 77) without root or without Slurm and munge.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
submit="$here/../scripts/fleet_submit"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "starting slurmctld, slurmd and munged for the test needs root"
for p in munged slurmctld slurmd sbatch squeue scontrol; do
  command -v "$p" >/dev/null || skip "$p not found (Debian packages slurm-wlm and munge)"
done

t=$(mktemp -d -t radar_fleet_XXXXXX)
pids=()
cleanup() {
  status=$?
  for f in "$t/slurmd.pid" "$t/slurmctld.pid" "$t/munge/munged.pid"; do
    [ -s "$f" ] && pids+=("$(cat "$f")")
  done
  for pid in "${pids[@]+"${pids[@]}"}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]+"${pids[@]}"}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  if [ "$status" -ne 0 ]; then
    for log in "$t"/*.log "$t"/fleet/.fleet/logs/*.log; do
      [ -f "$log" ] && { echo "== $log"; tail -n 30 "$log"; }
    done
  fi
  rm -rf "$t"
  exit "$status"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# munge: a key of its own, the socket in a folder others may enter.
mkdir -p "$t/munge" "$t/key" "$t/state" "$t/spool"
chmod 755 "$t" "$t/munge"
chmod 700 "$t/key"
head -c 1024 /dev/urandom >"$t/key/munge.key"
chmod 400 "$t/key/munge.key"
munged --socket="$t/munge/socket" --key-file="$t/key/munge.key" --pid-file="$t/munge/munged.pid" \
  --log-file="$t/munged.log" --seed-file="$t/munge/seed"

ctld_port=$(free_port)
slurmd_port=$(free_port)
while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(free_port); done
host=$(hostname -s)
cat >"$t/slurm.conf" <<EOF
ClusterName=radarfleettest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$t/munge/socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$t/state
SlurmdSpoolDir=$t/spool
SlurmctldPidFile=$t/slurmctld.pid
SlurmdPidFile=$t/slurmd.pid
SlurmctldLogFile=$t/slurmctld.log
SlurmdLogFile=$t/slurmd.log
MailProg=/bin/true
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/backfill
SchedulerParameters=sched_interval=1
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
MinJobAge=600
NodeName=fleetnode NodeAddr=127.0.0.1 NodeHostname=$host CPUs=3 State=UNKNOWN
PartitionName=fleet Nodes=fleetnode Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="$t/slurm.conf"
slurmctld -f "$SLURM_CONF" -i
slurmd -f "$SLURM_CONF" -N fleetnode
for _ in $(seq 100); do
  sinfo -h -o %t 2>/dev/null | grep -q idle && break
  sleep 0.2
done
sinfo -h -o %t | grep -q idle || fail "the test's Slurm did not come up"
echo "Slurm up: controller on 127.0.0.1:$ctld_port, node on port $slurmd_port"

# Three drives; no master is reachable, so radar_sim writes the bags alone.
ROS_MASTER_URI="http://127.0.0.1:$(free_port)"
export ROS_MASTER_URI
mkdir -p "$t/bags/day1" "$t/bags/day2"
bags=("$t/bags/day1/north.bag" "$t/bags/day2/east.bag" "$t/bags/day2/south.bag")
seed=1
for b in "${bags[@]}"; do
  rosrun radar_sim radar_sim _bag:="$b" _radars:=0,1 _duration:=4 _seed:=$seed _lateral_offset:=$seed \
    >"$t/sim.log" 2>&1 || { cat "$t/sim.log"; fail "radar_sim did not write $b"; }
  seed=$((seed + 1))
done
printf 'polygon_method: 0\n' >"$t/site.yaml"

# Waits until none of the jobs in the submission output $1 is queued or
# running; prints the roll-up job's id.
wait_jobs() {
  local ids
  ids=$(sed -n 's/.*array job \([0-9]*\).*roll-up job \([0-9]*\).*/\1,\2/p' <<<"$1")
  [ -n "$ids" ] || fail "no job ids in: $1"
  for _ in $(seq 600); do
    [ -z "$(squeue -h -j "$ids" 2>/dev/null)" ] && break
    sleep 0.2
  done
  [ -z "$(squeue -h -j "$ids")" ] || fail "jobs $ids still queued after 120 s"
  echo "${ids#*,}"
}
job_state() { scontrol show job "$1" | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p'; }

first=$("$submit" --out "$t/fleet" --params "$t/site.yaml" --db "$t/history.db" --vehicle van_7 --max-running 2 \
  "${bags[@]}")
echo "$first"
rollup_job=$(wait_jobs "$first")

# The single-machine run over the same bags.
rosrun radar_report drive_report --params "$t/site.yaml" --jobs 3 --out "$t/single" "${bags[@]}" \
  >"$t/single.out" 2>"$t/single.err" || { cat "$t/single.err"; fail "drive_report --jobs failed"; }

# Both name each bag's folder after the bag.
for b in "${bags[@]}"; do
  fleet_dir="$t/fleet/$(basename "$b" .bag)"
  single_dir="$t/single/$(basename "$b" .bag)"
  [ -d "$fleet_dir" ] || fail "no report folder $fleet_dir for $b"
  [ -f "$fleet_dir/summary.txt" ] || fail "$fleet_dir holds no summary.txt"
  diff -r "$single_dir" "$fleet_dir" >/dev/null || {
    diff -r "$single_dir" "$fleet_dir" | head -n 20
    fail "the array's report of $b differs from drive_report --jobs's"
  }
done
echo "the array's three reports equal those of drive_report --jobs"
[ -z "$(ls -A "$t/fleet/.fleet/partial")" ] || fail "partial folders left: $(ls "$t/fleet/.fleet/partial")"

rosrun radar_report drive_report --rollup --out "$t/single" >"$t/rollup.out" 2>&1 ||
  { cat "$t/rollup.out"; fail "drive_report --rollup failed"; }
[ "$(job_state "$rollup_job")" = COMPLETED ] || fail "the roll-up job ended $(job_state "$rollup_job")"
for f in rollup.csv index.html; do
  cmp "$t/single/$f" "$t/fleet/$f" || fail "the array's $f differs from drive_report's over the same bags"
done
echo "the array's roll-up and index equal drive_report's"
# Every task stored its report: a drive a bag, in its final folder.
held=$(rosrun radar_history drive_history --db "$t/history.db" list) || fail "drive_history list failed: $held"
[ "$(tail -n +2 <<<"$held" | wc -l)" = "${#bags[@]}" ] || fail "the history holds other than one drive a bag: $held"
for b in "${bags[@]}"; do
  grep -q ",van_7,$b,.*,$t/fleet/$(basename "$b" .bag)\$" <<<"$held" || fail "the history lacks $b's report: $held"
done
echo "every task stored its bag's report in the history"

# A re-run with every report complete: nothing submitted, nothing changed.
before=$(cd "$t/fleet" && find . -path ./.fleet -prune -o -print0 | sort -z | xargs -0 stat -c '%n %Y %s')
jobs_before=$(scontrol show jobs -o | grep -c JobId || true)
again=$("$submit" --out "$t/fleet" --params "$t/site.yaml" "${bags[@]}")
echo "$again"
grep -q "nothing to submit" <<<"$again" || fail "a re-run over complete reports submitted: $again"
[ "$(scontrol show jobs -o | grep -c JobId || true)" = "$jobs_before" ] || fail "a re-run added jobs"
after=$(cd "$t/fleet" && find . -path ./.fleet -prune -o -print0 | sort -z | xargs -0 stat -c '%n %Y %s')
[ "$before" = "$after" ] || fail "a re-run over complete reports changed the reports"
echo "a re-run with every report complete submitted nothing"

# One report gone: the re-run does that bag alone.
rm -rf "$t/fleet/east"
stamp_north=$(stat -c %Y "$t/fleet/north/summary.txt")
sleep 1.1
third=$("$submit" --out "$t/fleet" --params "$t/site.yaml" "${bags[@]}")
echo "$third"
grep -q "(1 tasks)" <<<"$third" || fail "the re-run did not submit exactly one task: $third"
wait_jobs "$third" >/dev/null
diff -r "$t/single/east" "$t/fleet/east" >/dev/null || fail "the redone report of east.bag differs"
[ "$(stat -c %Y "$t/fleet/north/summary.txt")" = "$stamp_north" ] || fail "the re-run redid a complete report"
echo "a re-run after one report was removed did that bag alone"

# Bad input: bag lists that cannot be served are refused before anything is
# submitted; a bag that drive_report cannot process fails its task alone, and
# the roll-up job names it and ends failed.
jobs_before=$(scontrol show jobs -o | grep -c JobId || true)
# Refused: $1 the reason expected, the rest fleet_submit's arguments before
# the bags.
refused() {
  local reason=$1
  shift
  if "$submit" --out "$t/fleet" "$@" "${bags[@]}" >"$t/refused.out" 2>&1; then
    fail "fleet_submit accepted $*"
  fi
  grep -q -- "$reason" "$t/refused.out" || fail "not refused for \"$reason\": $(cat "$t/refused.out")"
}
refused "cannot read the bag" "$t/bags/day2/absent.bag"
refused "--params: a tab or a line end" --params "$t/site.yaml"$'\n'"--radars"
refused "--radars: a tab or a line end" --radars "0"$'\n'"1"
refused "--db: a tab or a line end" --db "$t/history.db"$'\n'"--radars"
refused "--db needs a value" --db ""
[ "$(scontrol show jobs -o | grep -c JobId || true)" = "$jobs_before" ] || fail "jobs submitted for a refused bag list"
# --dry-run writes nothing.
rm -rf "$t/fleet/east"
before=$(cd "$t/fleet" && find . -print0 | sort -z | xargs -0 stat -c '%n %Y %s')
"$submit" --dry-run --out "$t/fleet" --params "$t/site.yaml" "${bags[@]}" >"$t/dry.out" ||
  fail "the dry run failed: $(cat "$t/dry.out")"
grep -q "^east"$'\t' "$t/dry.out" || fail "the dry run does not show the bag list: $(cat "$t/dry.out")"
[ "$before" = "$(cd "$t/fleet" && find . -print0 | sort -z | xargs -0 stat -c '%n %Y %s')" ] ||
  fail "the dry run wrote into $t/fleet"
fifth=$("$submit" --out "$t/fleet" --params "$t/site.yaml" "${bags[@]}")
wait_jobs "$fifth" >/dev/null
echo "refused option values and a dry run submitted nothing and wrote nothing"
# A bag of a name already reported from another folder, in a later
# submission: a folder of its own beside the first, never "complete" by the
# other bag's report.
cp "${bags[0]}" "$t/bags/day2/north.bag"
stamp_north=$(stat -c %Y "$t/fleet/north/summary.txt")
sixth=$("$submit" --out "$t/fleet" --params "$t/site.yaml" "$t/bags/day2/north.bag")
echo "$sixth"
grep -q "(1 tasks)" <<<"$sixth" || fail "the bag of the same name was not submitted: $sixth"
wait_jobs "$sixth" >/dev/null
other=$(ls -d "$t"/fleet/north~*)
[ -f "$other/report_complete.txt" ] || fail "no complete report of day2/north.bag in a folder of its own"
grep -q "bag $t/bags/day2/north.bag" "$other/report_complete.txt" || fail "$other is not day2/north.bag's report"
[ "$(stat -c %Y "$t/fleet/north/summary.txt")" = "$stamp_north" ] || fail "the other north's report was redone"
echo "a bag of the same name in a later submission got a folder of its own"
jobs_before=$(scontrol show jobs -o | grep -c JobId || true)
head -c 4096 /dev/urandom >"$t/bags/day2/broken.bag"
fourth=$("$submit" --out "$t/fleet" --params "$t/site.yaml" "${bags[@]}" "$t/bags/day2/broken.bag")
echo "$fourth"
grep -q "(1 tasks)" <<<"$fourth" || fail "not one task for the broken bag: $fourth"
rollup_job=$(wait_jobs "$fourth")
[ ! -e "$t/fleet/broken" ] || fail "a report folder for the broken bag"
[ -z "$(ls -A "$t/fleet/.fleet/partial")" ] || fail "the failed task left $(ls "$t/fleet/.fleet/partial")"
grep -q "drive_report failed" "$t"/fleet/.fleet/logs/task-*.log || fail "no task log says drive_report failed"
[ "$(job_state "$rollup_job")" = FAILED ] || fail "the roll-up job ended $(job_state "$rollup_job") with a bag unreported"
grep -q "no complete report for $t/bags/day2/broken.bag" "$t/fleet/.fleet/logs/rollup-$rollup_job.log" ||
  fail "the roll-up log does not name the broken bag"
echo "a bag that cannot be processed failed its task alone, and the roll-up job names it"
echo "PASSED"
