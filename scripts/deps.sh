# Sourced by demo.sh and test.sh: installs the Debian packages the build needs, when missing.
PMSFX_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libregina3-dev regina-rexx
  libcairo2-dev libpango1.0-dev libx11-dev libpng-dev fonts-dejavu-core
  libtomlplusplus-dev zlib1g-dev liblzma-dev
  clang libclang-rt-dev clang-format
  xvfb xdotool x11-utils netpbm
)

pmsfx_install_packages() {
  local missing=()
  local p
  for p in "${PMSFX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install ${missing[*]}" >&2; return 1; }
    sudo="sudo"
  fi
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return 1
}

# pmsfx_configure BUILD_DIR [cmake args...]
# Warnings are errors here (test.sh, CI, developers' builds) unless PMSFX_WERROR=OFF, as
# demo.sh sets it: a user's build with a newer compiler must not stop at a new warning.
pmsfx_configure() {
  local dir=$1; shift
  cmake -S "$PMSFX_ROOT" -B "$dir" -G Ninja -DPMSFX_WERROR="${PMSFX_WERROR:-ON}" "$@" >/dev/null
}
