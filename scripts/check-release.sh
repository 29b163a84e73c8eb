#!/usr/bin/env bash
# What a release needs beyond ./test.sh, from a fresh clone of the committed tree:
#   - every build type with GCC and with Clang compiles everything (tests included) with
#     warnings as errors;
#   - the tests pass in the Release builds;
#   - `cpack -G DEB` makes the package (its Depends line is printed), and
#     `cmake --install` of the GCC Release build gives a builder that makes the sample
#     installer with the installed stub.
# Takes long (six full builds); test.sh does not run it.
#
# Usage: scripts/check-release.sh
# Environment: PMSFX_CHECK_DIR (default build-check), PMSFX_CHECK_COMPILERS (default
# "gcc clang"), PMSFX_CHECK_TYPES (default "Release RelWithDebInfo Debug"),
# PMSFX_CHECK_TESTS (build types whose tests run, default "Release"), PMSFX_JOBS (default 4).
set -euo pipefail
PMSFX_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$PMSFX_ROOT/scripts/deps.sh"
pmsfx_install_packages
dir=${PMSFX_CHECK_DIR:-$PMSFX_ROOT/build-check}
compilers=${PMSFX_CHECK_COMPILERS:-gcc clang}
types=${PMSFX_CHECK_TYPES:-Release RelWithDebInfo Debug}
tested=${PMSFX_CHECK_TESTS:-Release}
jobs=${PMSFX_JOBS:-4}

rm -rf "$dir/clone"
mkdir -p "$dir"
git clone -q "$PMSFX_ROOT" "$dir/clone"
src=$dir/clone
status=0
results=()

for compiler in $compilers; do
  case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
    *) echo "unknown compiler $compiler (gcc or clang)" >&2; exit 2 ;;
  esac
  for type in $types; do
    build=$dir/$compiler-$type
    echo "== $compiler $type: configure and build ($build)"
    if ! cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DPMSFX_WERROR=ON \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null ||
      ! cmake --build "$build" -j "$jobs"; then
      results+=("$compiler $type: build FAILED")
      status=1
      continue
    fi
    stub=$(stat -c %s "$build/bin/pmsfx-stub")
    line="$compiler $type: built, stub $stub bytes"
    if [[ " $tested " == *" $type "* ]]; then
      echo "== $compiler $type: tests"
      if (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600); then
        line+=", tests passed"
      else
        line+=", tests FAILED"
        status=1
      fi
    fi
    results+=("$line")
  done
done

# The package and the installed tree, from the GCC Release build (else another Release build,
# else any other build; a glob that matches nothing stays as written and fails the -x test,
# where ls in a pipeline had ended the script under pipefail before its summary).
pack=$dir/gcc-Release
if [[ ! -x $pack/bin/pmsfx-stub ]]; then
  for candidate in "$dir"/*-Release "$dir"/*-*; do
    if [[ -x $candidate/bin/pmsfx-stub ]]; then
      pack=$candidate
      break
    fi
  done
fi
if [[ -n $pack && -x $pack/bin/pmsfx-stub ]]; then
  echo "== package and installed tree ($pack)"
  rm -f "$pack"/pmsfx_*.deb
  if (cd "$pack" && cpack -G DEB >/dev/null); then
    deb=$(ls "$pack"/pmsfx_*.deb)
    results+=("package $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)")
  else
    results+=("cpack -G DEB FAILED")
    status=1
  fi
  prefix=$dir/prefix
  rm -rf "$prefix" "$dir/sample-setup"
  if cmake --install "$pack" --prefix "$prefix" >/dev/null &&
    "$prefix/bin/pmsfx-build" build "$prefix/share/pmsfx/sample/product.toml" -o "$dir/sample-setup" -q &&
    "$prefix/bin/pmsfx-build" verify "$dir/sample-setup" -q; then
    stub=$(stat -c %s "$prefix/libexec/pmsfx/pmsfx-stub")
    setup=$(stat -c %s "$dir/sample-setup")
    results+=("installed builder made the sample: installer $setup bytes = stub $stub + payload $((setup - stub))")
  else
    results+=("installed tree FAILED")
    status=1
  fi
fi

echo "== summary"
printf '%s\n' "${results[@]}"
exit $status
