#!/usr/bin/env bash
# Every C++ file of the workspace keeps the workspace's style (.clang-format at
# its root): clang-format would change nothing in it. In a git checkout the
# files are the tracked ones and the untracked ones git does not ignore;
# elsewhere every *.cpp, *.h and *.hpp outside the build and devel folders. Names each
# file that drifts and the command that formats it.
# Usage: check_format.sh REPOSITORY_ROOT
set -euo pipefail
root=$1
cd "$root"
[ -f .clang-format ] || { echo "FAIL: $root/.clang-format is missing" >&2; exit 1; }
command -v clang-format >/dev/null || { echo "FAIL: clang-format is not installed (tools/setup.sh installs it)" >&2; exit 1; }

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")  # not one deleted in the working tree
  done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp')
else  # every folder but the build products (.gitignore's)
  while IFS= read -r -d '' f; do
    files+=("${f#./}")
  done < <(find . \( -name .git -o -path './build' -o -path './build_*' -o -path './devel' -o -path './devel_*' \
             -o -path './install' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0 |
             sort -z)
fi
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ file found under $root" >&2; exit 1; }

log=$(mktemp "${TMPDIR:-/tmp}/check_format_XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
clang-format --dry-run --Werror "${files[@]}" 2>"$log" || status=$?
# clang-format names every place it would change: "FILE:LINE:COL: error: ...".
mapfile -t drifted < <(sed -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: error: .*\[-Wclang-format-violations\]$/\1/p' "$log" |
  sort -u)
if [ ${#drifted[@]} -gt 0 ]; then
  echo "FAIL: ${#drifted[@]} of ${#files[@]} C++ files differ from $root/.clang-format:" >&2
  printf '  %s\n' "${drifted[@]}" >&2
  echo "Format them with: (cd $root && clang-format -i ${drifted[*]})" >&2
  echo "(checked with $(clang-format --version); the workspace's style is that of Debian 12's clang-format 14)" >&2
  exit 1
fi
if [ "$status" != 0 ]; then
  cat "$log" >&2
  echo "FAIL: clang-format ended with status $status" >&2
  exit 1
fi
echo "${#files[@]} C++ files formatted as $root/.clang-format says"
