#!/usr/bin/env bash
# The program against the device simulator, in a sandbox of its own under the build folder:
# its own settings (XDG_CONFIG_HOME), its own database copied from the template, COM1 mapped
# to the simulator. The user's own settings and databases are never touched.
set -euo pipefail
BUILD="${1:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: the program is a desktop application and needs one."
  echo "Run the demo under a virtual display instead:  xvfb-run -a make demo"
  exit 1
fi
ROOT="$(cd "$BUILD" && pwd)"
APP="$ROOT/app"
SANDBOX="$ROOT/demo"
CONFIG="$SANDBOX/config"

rm -rf "$SANDBOX"
mkdir -p "$CONFIG/Velmora-PK"
cp "$APP/etalon.ett" "$SANDBOX/demo.vlm"

# The simulator reads commands from a pipe that stays open, so that another terminal can
# drive it:  echo "touch 8.5" > build/demo/devsim.in
mkfifo "$SANDBOX/devsim.in"
exec 3<>"$SANDBOX/devsim.in"
"$APP/devsim" --link "$SANDBOX/COM1" --mode 2 --auto-touch 3000 ${DEVSIM_ARGS:-} <&3 >"$SANDBOX/devsim.out" \
  2>"$SANDBOX/devsim.log" &
SIM=$!
trap 'kill "$SIM" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -L "$SANDBOX/COM1" ] && break; sleep 0.1; done
[ -L "$SANDBOX/COM1" ] || { echo "The device simulator did not start (see $SANDBOX/devsim.log)"; exit 1; }

# Every first-start value, with the sandbox's database and COM1 on the simulator; the other
# port numbers point nowhere, so no real port of this machine is opened.
{
  echo "[Software]"
  echo "Velmora-PK\\Path=$SANDBOX/demo.vlm"
  echo "Velmora-PK\\WorkDir=$APP/"
  echo "Velmora-PK\\Com_Port=1"
  echo "Velmora-PK\\Auto=1"
  echo "Velmora-PK\\AutoF=1"
  echo "Velmora-PK\\Porog=70"
  echo "Velmora-PK\\Pause=2400"
  echo "Velmora-PK\\SortMet=-date"
  echo "Velmora-PK\\Sound=1"
  for i in 1 2 3 4 5; do echo "Velmora-PK\\Doctor\\Doc$i="; done
  echo "Velmora-PK\\Doctor\\ActiveDoc=1"
  echo "Velmora-PK\\Doctor\\Org="
  for i in 1 2 3 4 5; do echo "Velmora-PK\\Krv\\Mar$i=Маршрут$i"; done
  echo "Velmora-PK\\Ports\\COM1=$SANDBOX/COM1"
  for i in 2 3 4 5 6 7 8; do echo "Velmora-PK\\Ports\\COM$i=$SANDBOX/no-port-$i"; done
} >"$CONFIG/Velmora-PK/korvex.ini"

echo "Device simulator on $(head -n1 "$SANDBOX/devsim.out") (COM1 -> $SANDBOX/COM1)."
echo "Drive it from another terminal, e.g.:  echo 'touch 8.5 80 0.3' > $SANDBOX/devsim.in"
echo "(commands: $APP/devsim --help)"
cd "$APP"
XDG_CONFIG_HOME="$CONFIG" ./korvex
