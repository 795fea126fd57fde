#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets in build/fuzz (clang: libFuzzer, AddressSanitizer with
# its leak checker, UndefinedBehaviorSanitizer) and runs them over the seed
# corpus of tests/fuzz/corpus/<target>/.
#
#   tests/fuzz/run_fuzzers.sh --quick         each target a fixed 2000 runs (./test does this)
#   tests/fuzz/run_fuzzers.sh --minutes 10    each target 10 minutes, several at once
#
# Options: --runs N (runs per target of --quick), --jobs N (targets at once;
# default the cores, at most 7), --no-build, and target names to run only those
# (entity_table, message_texts, config_file, ports_list, log_replay, log_editor,
# log_export, key_decoder, known_calls).
#
# Long runs keep what they find in build/fuzz/corpus/<target>/, so the next run
# goes on from there. A crash, leak or broken invariant leaves its input in
# tests/fuzz/artifacts/<target>/ and makes the script fail; replay one with
#   build/fuzz/tests/fuzz/fuzz_<target> tests/fuzz/artifacts/<target>/crash-...
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

mode=""
minutes=0
runs=2000
build=1
jobs=$(nproc)
((jobs > 7)) && jobs=7
targets=()
while (($#)); do
  case "$1" in
    --quick) mode=quick ;;
    --minutes) mode=long; minutes="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --no-build) build=0 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
if [[ -z "$mode" ]]; then
  echo "usage: $0 --quick | --minutes N  [--runs N] [--jobs N] [--no-build] [target...]" >&2
  exit 2
fi
if ((${#targets[@]} == 0)); then
  for source in tests/fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" _fuzzer.cpp)
    targets+=("$name")
  done
fi

tree=build/fuzz
if ((build)); then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZT_FUZZ=ON -DZT_TESTS=OFF -DZT_BENCH=OFF >/dev/null
  cmake --build "$tree" --target "${targets[@]/#/fuzz_}"
fi

# The targets' working folders go here, and go when the script ends.
scratch=$(mktemp -d "$root/$tree/scratch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
mkdir -p "$tree/logs"

runTarget() {
  local name="$1"
  local binary="$tree/tests/fuzz/fuzz_$name"
  local seeds="tests/fuzz/corpus/$name"
  local artifacts="tests/fuzz/artifacts/$name"
  local log="$tree/logs/$name.log"
  mkdir -p "$artifacts"
  local options=(-artifact_prefix="$root/$artifacts/" -print_final_stats=1 -rss_limit_mb=2048
                 -timeout=60)
  local corpus
  if [[ "$mode" == quick ]]; then
    # A fixed seed and a throwaway corpus: the same runs every time.
    corpus="$scratch/corpus/$name"
    options+=(-runs="$runs" -seed=1)
  else
    corpus="$tree/corpus/$name"
    options+=(-max_total_time=$((minutes * 60)))
  fi
  mkdir -p "$corpus"
  [[ -d "$seeds" ]] || { echo "$name: no seed corpus in $seeds" >&2; return 1; }
  if "$binary" "${options[@]}" "$corpus" "$seeds" >"$log" 2>&1; then
    echo "$name: ok, $(summary "$log")"
  else
    echo "$name: FAILED, see $log" >&2
    grep -E "broken invariant|ERROR: |SUMMARY: |  at " "$log" | head -8 >&2 || true
    return 1
  fi
}

# Runs done, coverage, features and corpus size from libFuzzer's last status line.
summary() {
  local done status
  done=$(grep -oE '^Done [0-9]+ runs in [0-9]+ second' "$1" | tail -1 | awk '{print $2" runs in "$5" s"}')
  status=$(grep -E '^#[0-9]+.*cov: ' "$1" | tail -1 |
    grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' || true)
  echo "$done; $status"
}

# Each target leaves its verdict in a file: a background job's status is
# not always there to collect once another wait has taken it.
mkdir -p "$scratch/verdicts"
for name in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  (runTarget "$name" && touch "$scratch/verdicts/$name") &
done
wait
passed=0
failed=0
for name in "${targets[@]}"; do
  if [[ -e "$scratch/verdicts/$name" ]]; then ((++passed)); else ((++failed)); fi
done
echo "fuzz: $passed passed, $failed failed"
if ((failed)); then
  echo "fuzzing found faults (inputs in tests/fuzz/artifacts/)" >&2
  exit 1
fi
