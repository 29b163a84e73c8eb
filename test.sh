#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test through ctest,
# then the sanitizer builds of the tests that need them (ASan/UBSan, TSan).
set -euo pipefail
PMSFX_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$PMSFX_ROOT/scripts/deps.sh"
pmsfx_install_packages
jobs=$(nproc)
status=0

run_suite() {  # run_suite BUILD_DIR TARGET LABEL [cmake args...]
  local dir=$1 target=$2 label=$3; shift 3
  echo "== $label: configure and build ($dir)"
  # Warnings are errors in the project's own runs, whatever PMSFX_WERROR says outside.
  pmsfx_configure "$dir" -DPMSFX_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs" --target "$target"
  echo "== $label: tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
}

# Checks of the source tree itself: formatting and the direction of includes between layers.
for check in check-format.sh check-layers.sh; do
  if [ -x "$PMSFX_ROOT/scripts/$check" ]; then
    echo "== $check"
    "$PMSFX_ROOT/scripts/$check" || status=1
  fi
done

run_suite "$PMSFX_ROOT/build" all "main build"
run_suite "$PMSFX_ROOT/build-asan" sanitizer_tests "ASan/UBSan" -DPMSFX_SANITIZER=asan -DCMAKE_BUILD_TYPE=Debug
run_suite "$PMSFX_ROOT/build-tsan" sanitizer_tests "TSan" -DPMSFX_SANITIZER=tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo

if [ $status -ne 0 ]; then echo "FAILED" >&2; fi
exit $status
