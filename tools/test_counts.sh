# Sourced by tools/test.sh (and its test): the counts behind its closing line
# "N passed, N failed", parsed from what ran. The caller sets passed=0 and
# failed=0 first.

# Adds the counts of ctest's closing line ("97% tests passed, 1 tests failed
# out of 40") in the log $1; a log without that line, other than that of a
# run that found no test, counts as one failed.
count_ctest() {
  local line
  line=$(grep -a -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$1" | tail -n 1 || true)
  if [ -n "$line" ]; then
    local ran=${line##* out of } lost=${line#*passed, }
    lost=${lost%% tests failed*}
    passed=$((passed + ran - lost))
    failed=$((failed + lost))
  elif ! grep -a -q '^No tests were found' "$1"; then
    failed=$((failed + 1))
  fi
}

# Adds the fuzz targets' replays of tools/fuzz.sh --replay from its output $1,
# one per target line of its summary; $2 is its exit status: a failure
# without a finding line (it did not get to replay) counts as one failed.
count_fuzz() {
  local clean findings
  clean=$(grep -a -c -E '^  [a-z_]+: [0-9]+ inputs replayed, clean$' "$1" || true)
  findings=$(grep -a -c -E '^  [a-z_]+: FINDING' "$1" || true)
  passed=$((passed + clean))
  failed=$((failed + findings))
  if [ "$2" != 0 ] && [ "$findings" = 0 ]; then
    failed=$((failed + 1))
  fi
}
