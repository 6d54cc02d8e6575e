#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and benchmarking need, then
# checks that every one of them is really installed: a package that is still missing ends the
# script with an error that names it, so no build relies on what a machine happens to hold.
# Idempotent: says nothing when everything is already present.
#   scripts/install-deps.sh           install what is missing, then verify
#   scripts/install-deps.sh --check   verify only (exit 1 and name what is missing)
#   scripts/install-deps.sh --list    print the package list
set -euo pipefail

PACKAGES=(
  # compiler, make, libc headers (libutil for openpty), build system, compiler cache;
  # dpkg-shlibdeps, and file, with which CPack finds the executables, for the package's
  # dependencies (make package)
  build-essential cmake ninja-build pkg-config ccache dpkg-dev file
  # Qt 6: Core Gui Widgets Sql PrintSupport Test (qt6-base-dev), the tools moc/uic/rcc,
  # SerialPort, Charts, Multimedia, Svg, Pdf; OpenGL and Vulkan headers that Qt's CMake
  # packages look for
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev qt6-multimedia-dev
  qt6-svg-dev qt6-pdf-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  # Qt's own texts (standard buttons, file dialogs) in the languages the program speaks
  qt6-translations-l10n
  libgl-dev libqt6opengl6-dev libvulkan-dev
  # run time: the SQLite driver, the offscreen and X11 platform plugins, the SVG and JPEG
  # image plugins, icons and fonts (text metrics in the window tests)
  libqt6sql6-sqlite qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins
  adwaita-icon-theme fonts-dejavu-core
  # benchmarks: Google Benchmark, SQLite's own header and library (raw comparisons) and its
  # command line shell (the compaction benchmark compares with it); ICU's collator for the
  # card list's raw-engine yardstick
  libbenchmark-dev libsqlite3-dev sqlite3 libicu-dev
  # a virtual display for `make run` / `make demo` without one; PDF tools to look at reports
  xvfb xauth poppler-utils
  # the face the reports and windows were laid out for: Tahoma (metric-compatible, Cyrillic)
  fonts-wine
  # printing: the CUPS library the reports print through, and a private CUPS server with its
  # command line tools for the printing test (scripts/private-cups.sh)
  libcups2-dev cups-daemon cups-client
  # the clinic's shared database: Qt's PostgreSQL driver, and a PostgreSQL server for a
  # throw-away cluster of the tests (scripts/private-postgres.sh)
  libqt6sql6-psql postgresql
  # the servers' passwords in the desktop's key store
  qtkeychain-qt6-dev
)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    installed "$p" || echo "$p"
  done
}

case "${1:-}" in
  --list) printf '%s\n' "${PACKAGES[@]}"; exit 0 ;;
  --check | "") ;;
  *) echo "usage: $0 [--check | --list]" >&2; exit 2 ;;
esac

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "${1:-}" = "--check" ]; then
  echo "install-deps: missing Debian packages: ${missing[*]}" >&2
  echo "install-deps: install them with: bash scripts/install-deps.sh" >&2
  exit 1
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -qq; then
  echo "install-deps: apt-get update failed" >&2
  exit 1
fi
if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  echo "install-deps: apt-get install failed for: ${missing[*]}" >&2
  exit 1
fi

mapfile -t still < <(missing_packages)
if [ ${#still[@]} -ne 0 ]; then
  echo "install-deps: still not installed after apt-get install: ${still[*]}" >&2
  exit 1
fi
echo "Installed: ${missing[*]}"
