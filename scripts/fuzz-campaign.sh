#!/usr/bin/env bash
# Runs a fuzz campaign with the libFuzzer programs of a fuzz build:
#   fuzz-campaign.sh BUILD_FOLDER [SECONDS_EACH] [NAME...]
# Every program fuzz_<name> of the folder (or those named) runs in rounds of
# SECONDS_EACH seconds (default 300) until its coverage stops growing: a
# round that ends with the coverage it began with (libFuzzer's "cov:" after
# loading the corpus, and when done) is the last. FUZZ_MAX_ROUNDS (default 12)
# ends an entry that still grows; a finding ends it too. FUZZ_PARALLEL
# entries run at once (default: the number of cores). Everything stays in
# the build folder, outside the repository: the growing corpus in
# corpus/<name>/ (seeded from fuzz/corpus/<name>/ and, for the entry points
# that take stored records or notes, from the fixture notes when present),
# findings (crash-*, leak-*, timeout-*, oom-*, slow-unit-*) in
# findings/<name>/, the output of round N in logs/<name>.N.log, and a line a
# round in logs/<name>.rounds. Replay a finding with
# `BUILD_FOLDER/fuzz_<name> FILE` (LSAN_OPTIONS=suppressions=fuzz/lsan.supp
# leaves out the leaks of the system's font library, as the campaign does).
set -uo pipefail
BUILD=$(cd "${1:?usage: fuzz-campaign.sh BUILD_FOLDER [SECONDS_EACH] [NAME...]}" && pwd)
SECONDS_EACH=${2:-300}
shift $(( $# >= 2 ? 2 : 1 ))
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PARALLEL=${FUZZ_PARALLEL:-$(nproc)}
MAX_ROUNDS=${FUZZ_MAX_ROUNDS:-12}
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

# The coverage libFuzzer reports in a round's log after the word given
# (INITED: the corpus loaded; DONE: the round's end), or nothing.
round_cov() {
  grep -oE "$2 +cov: [0-9]+" "$1" | tail -1 | grep -oE '[0-9]+$'
}

run_round() {
  local name=$1 log=$2
  local corpus="$BUILD/corpus/$name" findings="$BUILD/findings/$name/"
  local seeds=("$ROOT/fuzz/corpus/$name")
  [ -d "$BUILD/fixture-seeds/$name" ] && seeds+=("$BUILD/fixture-seeds/$name")
  TARNO_TEST_TMP="$BUILD/tmp" LSAN_OPTIONS="suppressions=$ROOT/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "$BUILD/fuzz_$name" -max_total_time="$SECONDS_EACH" -timeout=30 \
    -rss_limit_mb=4096 -max_len=131072 -print_final_stats=1 -artifact_prefix="$findings" \
    "$corpus" "${seeds[@]}" > "$log" 2>&1
}

run_one() {
  local name=$1 round=0 began ended outcome
  mkdir -p "$BUILD/corpus/$name" "$BUILD/findings/$name"
  : > "$BUILD/logs/$name.rounds"
  while :; do
    round=$((round + 1))
    local log="$BUILD/logs/$name.$round.log"
    run_round "$name" "$log"
    local exit_code=$?
    began=$(round_cov "$log" INITED)
    ended=$(round_cov "$log" DONE)
    echo "round $round: exit $exit_code, cov ${began:-?} -> ${ended:-?}" >> "$BUILD/logs/$name.rounds"
    if [ "$exit_code" -ne 0 ] || [ -z "$began" ] || [ -z "$ended" ]; then
      outcome="stopped by a finding or a failed run in round $round"
    elif [ "$ended" -le "$began" ]; then
      outcome="coverage stopped growing in round $round (cov $ended)"
    elif [ "$round" -ge "$MAX_ROUNDS" ]; then
      outcome="still growing after $round rounds (cov $ended)"
    else
      continue
    fi
    break
  done
  echo "$name: $outcome, $(ls "$BUILD/findings/$name" | wc -l) finding(s), corpus $(ls "$BUILD/corpus/$name" | wc -l) inputs"
}

echo "fuzzing ${names[*]} in rounds of ${SECONDS_EACH}s until coverage stops growing (at most ${MAX_ROUNDS} rounds), ${PARALLEL} at once"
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
