#!/usr/bin/env bash
# The Windows stage of scripts/cross-check (see there). Run from the top of
# the tree.
set -euo pipefail
source scripts/lib/emulation.sh
source scripts/lib/windows.sh

start=$SECONDS
build=build-windows
mkdir -p "$build"
windows_build "$build"
echo "cross-check: windows built in $((SECONDS - start)) s"

wine_start "$PWD/$build/wine"
work=$(mktemp -d)
trap 'wine_stop; rm -rf "$work"' EXIT

# Every test program, each in its own build folder as ctest would run it,
# two at a time (one per core). Under wine a few programs take minutes
# (the copies sharing files, the reply engine's tier comparisons) and the
# others seconds: the long ones run in parts (GoogleTest's shards: every
# test still runs once), the longest first, so that the two cores stay
# busy to the end. The tests that cannot run there say why; they are
# listed at the end.
run_test_program() {
  local program=$1 shard=$2 shards=$3 log
  log=$WORK/$(basename "$program").$shard.log
  if (cd "$(dirname "$program")" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
      "$WINE64" "./$(basename "$program")" > "$log" 2>&1); then
    echo "cross-check: windows: $(basename "$program") ($((shard + 1))/$shards): $(grep -E '^\[  PASSED  \]' "$log")"
  else
    touch "$WORK/failed"
    echo "cross-check: windows: FAILED: $program ($((shard + 1))/$shards)"
    grep -E '^\[  FAILED  \]|Failure|^\.\./.*: error' "$log" | head -n 40 || tail -n 40 "$log"
  fi
}
export -f run_test_program
export WORK=$work WINE64
# The long ones and their parts, longest first, as measured under wine on
# a loaded machine (seconds): ui/core 1,000+ (three tests of two copies
# sharing files, 150 to 400 each: a part each), reply 490, engine 190, chat
# memory 120, measures 90, follow-ups 80; the others under 10 each.
longest_first=(ui_core_tests:4 reply_tests:2 engine_tests:2 velmora_chat_memory_test:2 measure_tests:2
               velmora_chat_followups_test:2)
programs=$(find "$build/tests" -name '*_test*.exe' | sort)
long_names=()
{
  for entry in "${longest_first[@]}"; do
    name=${entry%:*} shards=${entry#*:}
    long_names+=("$name")
    if program=$(grep "/$name\.exe\$" <<<"$programs"); then
      for ((shard = 0; shard < shards; ++shard)); do echo "$program $shard $shards"; done
    fi
  done
  grep -v -E "/($(IFS='|'; echo "${long_names[*]}"))\.exe\$" <<<"$programs" | sed 's/$/ 0 1/' || true
} | xargs -P 2 -L 1 bash -c 'run_test_program "$1" "$2" "$3"' _
: > "$work/skipped.txt"
for log in "$work"/*.exe.*.log; do
  # A skip's file line, then its message: "not on Windows: <why>".
  grep -B1 '^not on Windows' "$log" | grep -v '^--' | paste - - >> "$work/skipped.txt" || true
done
failed=0
[ -f "$work/failed" ] && failed=1
[ $failed -eq 0 ] || exit 1
echo "cross-check: windows: tests skipped there, with why:"
sed 's/^/  /' "$work/skipped.txt"

# The conversation, on each vector tier this processor has: the same
# replies as the native build (when there is one) and on every tier.
tiers=(baseline)
grep -qw avx2 /proc/cpuinfo && tiers+=(avx2)
grep -qw avx512bw /proc/cpuinfo && grep -qw avx512vl /proc/cpuinfo && tiers+=(avx512)
reference=""
if [ -x build/ui/velmora-console ]; then
  conversation "$work/native.txt" build/ui/velmora-console
  reference=$work/native.txt
fi
for tier in "${tiers[@]}"; do
  VELMORA_CPU=$tier conversation "$work/$tier.txt" "$build/ui/velmora-console.exe" "${WINE[@]}"
  [ -n "$reference" ] || reference=$work/$tier.txt
  if ! cmp -s "$reference" "$work/$tier.txt"; then
    echo "cross-check: windows: the conversation on the $tier tier differs from $(basename "$reference" .txt):"
    diff "$reference" "$work/$tier.txt" || true
    exit 1
  fi
done
native_said=""
[ -f "$work/native.txt" ] && native_said=", as the native build's"
echo "cross-check: windows: the conversation is the same on ${tiers[*]}$native_said"

# The installer and the portable zip, and a person's round trip.
mapfile -t packaged < <(bash scripts/package windows "$build")
setup=${packaged[0]} zip=${packaged[1]}
echo "cross-check: windows: $(basename "$setup") $(stat -c %s "$setup") bytes, $(basename "$zip") $(stat -c %s "$zip") bytes"
bash scripts/lib/windows-install-check.sh "$setup" "$zip" "$work"
echo "cross-check: windows passed in $((SECONDS - start)) s"
