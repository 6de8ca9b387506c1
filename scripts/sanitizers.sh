#!/usr/bin/env bash
# The tests under the sanitizers, each build in a folder of its own:
#   build-asan/  everything with AddressSanitizer + UndefinedBehaviorSanitizer; every test
#                runs except those labelled "renderer" (see tests/CMakeLists.txt).
#   build-tsan/  the session/conversion concurrency test and the history store's tests (its
#                writer thread) with ThreadSanitizer.
# Any report fails the run (after both steps); what is suppressed, and why, is in sanitizer/.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
supp=$PWD/sanitizer
jobs=${JOBS:-2}
status=0

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLORA_ASAN=ON >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
scripts/isolated.sh ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE renderer ||
  status=1
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLORA_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target ServiceConcurrencyTest PelloraStandIn StoreTest HistoryBurst
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
scripts/isolated.sh build-tsan/bin/ServiceConcurrencyTest || status=1
scripts/isolated.sh build-tsan/bin/StoreTest || status=1
exit $status
