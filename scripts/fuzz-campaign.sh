#!/usr/bin/env bash
# Runs a fuzz campaign with the libFuzzer programs of a fuzz build:
#   fuzz-campaign.sh BUILD_FOLDER [SECONDS_EACH] [NAME...]
# Every program fuzz_<name> of the folder (or those named) runs for
# SECONDS_EACH seconds (default 300), FUZZ_PARALLEL of them at once (default:
# the number of cores). Everything stays in the build folder, outside the
# repository: the growing corpus in corpus/<name>/ (seeded from
# fuzz/corpus/<name>/ and, for the entry points that take stored records or
# notes, from the fixture notes when present), findings (crash-*, leak-*, timeout-*,
# oom-*) in findings/<name>/, the output in logs/<name>.log. Replay a finding
# with `BUILD_FOLDER/fuzz_<name> FILE` (LSAN_OPTIONS=suppressions=fuzz/lsan.supp
# leaves out the leaks of the system's font library, as the campaign does).
set -uo pipefail
BUILD=$(cd "${1:?usage: fuzz-campaign.sh BUILD_FOLDER [SECONDS_EACH] [NAME...]}" && pwd)
SECONDS_EACH=${2:-300}
shift $(( $# >= 2 ? 2 : 1 ))
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PARALLEL=${FUZZ_PARALLEL:-$(nproc)}
FIXTURES=${TARNO_FIXTURES:-$ROOT/../shared/fixtures/notes}

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for program in "$BUILD"/fuzz_*; do
    [ -x "$program" ] && [ -f "$program" ] && names+=("${program##*/fuzz_}")
  done
fi
[ ${#names[@]} -gt 0 ] || { echo "no fuzz programs in $BUILD (make fuzz builds them)"; exit 1; }

mkdir -p "$BUILD/tmp" "$BUILD/logs"
if [ -d "$FIXTURES" ]; then
  python3 "$ROOT/scripts/fuzz_fixture_seeds.py" "$FIXTURES" "$BUILD/fixture-seeds"
fi

run_one() {
  local name=$1
  local corpus="$BUILD/corpus/$name" findings="$BUILD/findings/$name/"
  mkdir -p "$corpus" "$findings"
  local seeds=("$ROOT/fuzz/corpus/$name")
  [ -d "$BUILD/fixture-seeds/$name" ] && seeds+=("$BUILD/fixture-seeds/$name")
  TARNO_TEST_TMP="$BUILD/tmp" LSAN_OPTIONS="suppressions=$ROOT/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "$BUILD/fuzz_$name" -max_total_time="$SECONDS_EACH" -timeout=30 \
    -rss_limit_mb=4096 -max_len=131072 -print_final_stats=1 -artifact_prefix="$findings" \
    "$corpus" "${seeds[@]}" > "$BUILD/logs/$name.log" 2>&1
  echo "$name: exit $?, $(ls "$findings" | wc -l) finding(s), corpus $(ls "$corpus" | wc -l) inputs"
}

echo "fuzzing ${names[*]} for ${SECONDS_EACH}s each, ${PARALLEL} at once"
running=0
status=0
for name in "${names[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
wait || status=1
found=$(find "$BUILD/findings" -type f | wc -l)
echo "findings: $found (in $BUILD/findings)"
[ "$found" -eq 0 ]
