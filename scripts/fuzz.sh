#!/usr/bin/env bash
# Fuzzes each target for a while, one after the other, from its seed corpus:
#   scripts/fuzz.sh [seconds per target, default 600] [target ...]   (default: all of them)
# Needs build-fuzz/ (see README). New inputs are kept in build-fuzz/findings/<Target>/corpus/;
# a crash or a broken property is written there as crash-<hash> and the run goes on with the
# next target. The targets' own output is dropped; the last lines of each log give executions
# and coverage.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(ServiceAnswerFuzzer UpdateAnswerFuzzer UnzipFuzzer
  IniFileFuzzer TextUtilsFuzzer SkinArchiveFuzzer SkinXmlFuzzer)
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/sanitizer/ubsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/sanitizer/lsan.supp:print_suppressions=0"
status=0
for target in "${targets[@]}"; do
  out=build-fuzz/findings/$target
  mkdir -p "$out/corpus"
  build-fuzz/bin/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$out/" "$out/corpus" "fuzz/corpus/$target" \
    >"$out/log" 2>&1 || status=1
  echo "$target: $(grep -E '^#[0-9]+.*(DONE|INITED)' "$out/log" | tail -1)"
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$out/log" | sed 's/^/  /'
done
exit $status
