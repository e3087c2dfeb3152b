#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ with clang (libFuzzer, AddressSanitizer, UBSan) and runs
# each for a bounded time (SECONDI, 60 by default) from the seed corpus in fuzz/semi/. A crash, a
# sanitizer report, a hang or a leak fails the run; the input that caused it is kept in
# build-fuzz/crash/ and printed in hex. Prints each target's executions.
#   fuzz/esegui.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"
secondi=${SECONDI:-60}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)"

bersagli=("$@")
[ ${#bersagli[@]} -gt 0 ] || bersagli=(numeri apertura freecad jet)
mkdir -p "$build/crash"
esito=0
for b in "${bersagli[@]}"; do
  # The seeds stay as they are in the repository; what the run finds grows a copy.
  corpus="$build/corpus/$b"
  mkdir -p "$corpus"
  cp -n "$root/fuzz/semi/$b/"* "$corpus/" 2>/dev/null || true
  registro="$build/$b.log"
  stato=0
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz_$b" -max_total_time="$secondi" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/crash/$b-" "$corpus" >"$registro" 2>&1 || stato=$?
  esecuzioni=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$registro" | grep -o '[0-9]*$' || echo 0)
  if [ "$stato" -ne 0 ]; then
    echo "fuzz_$b: GUASTO dopo $esecuzioni esecuzioni (stato $stato)" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$registro" | head -20 >&2 || true
    for f in "$build/crash/$b-"*; do
      [ -f "$f" ] && { echo "== $f" >&2; xxd "$f" | head -40 >&2 || true; }
    done
    esito=1
  else
    echo "fuzz_$b: $esecuzioni esecuzioni in ${secondi} s, nessun guasto"
  fi
done
exit "$esito"
