#!/usr/bin/env bash
# Installs what the build needs, builds the tools and runs the main job.
set -euo pipefail
PMSFX_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$PMSFX_ROOT/scripts/deps.sh"
pmsfx_install_packages
PMSFX_WERROR=${PMSFX_WERROR:-OFF} pmsfx_configure "$PMSFX_ROOT/build"
cmake --build "$PMSFX_ROOT/build" -j "$(nproc)"
if [ -x "$PMSFX_ROOT/scripts/demo-run.sh" ]; then
  exec "$PMSFX_ROOT/scripts/demo-run.sh" "$@"
fi
echo "Built:"
ls -1 "$PMSFX_ROOT/build/bin" 2>/dev/null || true
