#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in Release (build/bench, clang or else g++), runs every
# one, keeps each output in build/bench/results/ and prints a summary table.
#
#   bench/run_all.sh                 # the whole suite (about six minutes)
#   bench/run_all.sh --quick         # shorter runs, for a look (about three minutes)
#
# Where the scheduler allows real-time priority (root, or CAP_SYS_NICE), the
# CW timing and the wake-up figures run a second time under `chrt -f 10`.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

if command -v clang++ >/dev/null; then
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
else
  compilers=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++)
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZT_SANITIZE=OFF -DZT_TESTS=OFF \
  "${compilers[@]}" >/dev/null
cmake --build build/bench

export LANG=C.UTF-8
bin=build/bench/bench
results=build/bench/results
rm -rf "$results"
mkdir -p "$results"

realtime=0
chrt -f 10 true 2>/dev/null && realtime=1

echo
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')," \
  "kernel $(uname -r), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "compiler: $(grep -m1 CMAKE_CXX_COMPILER: build/bench/CMakeCache.txt | cut -d= -f2), Release"

# run NAME RESULT [PREFIX...] -- ARGS...: runs bench_NAME, keeping its output in RESULT.txt.
run() {
  local name=$1 result=$2
  shift 2
  local prefix=()
  while [ "$1" != "--" ]; do
    prefix+=("$1")
    shift
  done
  shift
  echo
  echo "== $result: ${prefix[*]:+${prefix[*]} }bench_$name $*"
  "${prefix[@]}" "$bin/bench_$name" "$@" 2>&1 | tee "$results/$result.txt" || true
}

if [ $quick = 1 ]; then idle=10 rounds=100 runs=5 wakeup=5 latency=50; else idle=30 rounds=400 runs=10 wakeup=20 latency=200; fi

run timer_wakeup timer_wakeup -- $wakeup
[ $realtime = 1 ] && run timer_wakeup timer_wakeup_realtime chrt -f 10 -- $wakeup
run cw_timing cw_timing --
[ $realtime = 1 ] && run cw_timing cw_timing_realtime chrt -f 10 --
run idle_cpu idle_cpu -- $idle
run keystroke_e2e keystroke_e2e -- $rounds
run call_keystroke call_keystroke --
run partial_check partial_check --
run terminal_bytes terminal_bytes --
run startup_replay_e2e startup_replay_e2e -- $runs
run log_replay log_replay --
run log_rewrite log_rewrite --
run peak_memory peak_memory --
run key_line_write key_line_write --
if [ $quick = 1 ]; then run winkeyer_keying winkeyer_keying -- 20 20; else run winkeyer_keying winkeyer_keying -- 60 40; fi
run keyer_latency keyer_latency -- $latency

# The summary: each figure, its goal and whether it is met.
summary() {
  local file=$results/$1.txt
  [ -f "$file" ] || return 0
  awk -v what="$1" '
    function row(figure, value, goal, met) {
      printf "| %-46s | %-30s | %-24s | %-4s |\n", figure, value, goal, met ? "yes" : "NO"
    }
    function cwUnit() {
      if (unit == "") return
      label = (what ~ /realtime/) ? "chrt -f" : priority " priority"
      if (loaded) label = "loaded, " label
      row("CW unit " unit " ms, " label ": element/gap error", \
          sprintf("median %.3f ms, max %.3f ms", worstMedian, worstMax), \
          "median < 0.1, max < 1 ms", worstMedian < 0.1 && worstMax < 1)
      row("CW unit " unit " ms, " label ": end drift", sprintf("%.3f ms over %s s", drift, seconds), \
          "< 1 ms", drift < 1 && drift > -1)
    }
    BEGIN { label = (what ~ /realtime/) ? "chrt -f" : "normal" }
    what ~ /^cw_timing/ && /^(loaded, )?unit [0-9]+ ms:/ {
      cwUnit(); loaded = ($1 == "loaded,"); shift = loaded ? 1 : 0
      unit = $(2 + shift); seconds = $(6 + shift); priority = $(NF - 1)
      worstMedian = 0; worstMax = 0
    }
    what ~ /^cw_timing/ && /(elements|gaps) +[0-9]+ +median/ {
      for (i = 1; i <= NF; i++) {
        if ($i == "median" && $(i + 1) > worstMedian) worstMedian = $(i + 1)
        if ($i == "max" && $(i + 1) > worstMax) worstMax = $(i + 1)
      }
    }
    what ~ /^cw_timing/ && /end drift/ { drift = $3 }
    END { if (what ~ /^cw_timing/) cwUnit() }
    what ~ /^timer_wakeup/ && /^figure:/ {
      row("machine wake-up lateness (" label ")", sprintf("median %s ms, max %s ms", $4, $7), \
          "(context)", 1)
    }
    what == "idle_cpu" && /CPU time:/ {
      sub(/.*\(/, ""); row("idle CPU at the main screen", $1 " % of one core", "< 0.05 %", $1 < 0.05)
    }
    what == "keystroke_e2e" && /^figure: with/ {
      gsub(/[,;]/, "")
      row("  with 60,000 known calls (MASTER.SCP)", \
          sprintf("median %s us, p90 %s us (ratio %s)", $7, $10, $13), "< 200 us", $7 < 200)
    }
    what == "keystroke_e2e" && /^figure: still-to-work/ {
      gsub(/[,;]/, "")
      row("  with the still-to-work list on", \
          sprintf("ratio %s of the list off (emptied field %s)", $8, $19), "ratio < 1.10", $8 < 1.10)
    }
    what == "keystroke_e2e" && /^figure: keystroke/ {
      gsub(/[,;]/, "")
      row("call-field keystroke, end to end (2499 calls)", \
          sprintf("median %s us, p90 %s us", $4, $7), "< 200 us", $4 < 200)
      row("  its slowest keystroke", $10 " us", "(noise)", 1)
      row("bytes to the terminal, plain character", $12 " bytes", "< 64 bytes", $12 < 64)
    }
    what == "call_keystroke" && /^figure:/ {
      gsub(/[,;]/, "")
      row("call-field keystroke, program alone (fake)", $4 " us", "< 200 us", $4 < 200)
      row("  with 60,000 known calls", $12 " us (ratio " $15 ")", "< 200 us", $12 < 200)
    }
    what == "startup_replay_e2e" && /^figure:/ {
      gsub(/,/, "")
      row("start-up replay, 4000 QSOs, end to end", sprintf("median %s ms, max %s ms", $4, $7), \
          "< 100 ms", $7 < 100)
    }
    what == "log_replay" && /median/ {
      row("start-up replay, 4000 QSOs, program alone", $2 " ms", "< 100 ms", $2 < 100)
    }
    what == "winkeyer_keying" && /^figure: key-to-keyer/ {
      row("function key to the first byte at a Winkeyer", sprintf("median %s ms, max %s ms", $4, $7), \
          "< 1 ms", $7 < 1)
    }
    what == "winkeyer_keying" && /^figure: element error/ {
      gsub(/,/, "")
      row("Winkeyer fake: element error of messages", sprintf("median %s ms, max %s ms", $5, $8), \
          "(the protocol path)", 1)
    }
    what == "keyer_latency" && /^figure:/ {
      gsub(/[,;]/, "")
      row("function key to first packet, cwdaemon", sprintf("median %s us, max %s us", $5, $8), \
          "< 1000 us", $5 < 1000 && $8 < 1000)
    }
    what == "peak_memory" && /^figure:/ {
      row("peak memory (VmHWM), 4000 QSOs", $3 " kB", "< 5120 kB", $3 < 5120)
      gsub(/[,;]/, "")
      row("  what 60,000 known calls add", $11 " kB", "<= 3072 kB", $11 <= 3072)
    }
  ' "$file"
}

echo
printf "| %-46s | %-30s | %-24s | %-4s |\n" Figure Measured Goal Met
printf "|%s|%s|%s|%s|\n" "$(printf -- '-%.0s' {1..48})" "$(printf -- '-%.0s' {1..32})" \
  "$(printf -- '-%.0s' {1..26})" "------"
for result in timer_wakeup timer_wakeup_realtime cw_timing cw_timing_realtime idle_cpu \
  keystroke_e2e call_keystroke startup_replay_e2e log_replay keyer_latency peak_memory winkeyer_keying; do
  summary "$result"
done
echo
echo "full outputs: $results/"
