#!/usr/bin/env bash
# Starts the program from its own folder, as its users do.
set -euo pipefail
BUILD="${1:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: the program is a desktop application and needs one."
  echo "Run it under a virtual display instead:  xvfb-run -a make run"
  exit 1
fi
cd "$BUILD/app"
exec ./korvex
