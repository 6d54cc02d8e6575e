#!/usr/bin/env bash
# The Debian package as a clinic installs it: built with CPack from a finished build, unpacked
# into a temporary root, then started from its launcher by a user who is not root and whose
# home is empty. The program's --self-test says where it found its window, database,
# template, pictures, sound and manual; the script checks those answers against the layout.
# Run as root it starts the program as nobody (uid 65534), then as root; run as another user it
# starts it as that user with the program folder made read-only. Everything it makes is
# removed at the end.
#   scripts/test-package.sh <build folder> [<project version>]
# Exit 0 passed, 1 failed, 77 skipped (a tool is missing).
set -uo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
VERSION="${2:-}"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (packages cmake, dpkg-dev, file)"
done
# The other user is Debian's nobody, 65534, taken by number: the switch (Perl's setgid and
# setuid, as root) goes through neither PAM nor the name service, so it loads nothing that only
# this machine's configuration would bring.
if [ "$(id -u)" -eq 0 ]; then
  OTHER=65534
  RUNAS=(perl -e 'use POSIX (); my $id = shift; $) = "$id $id";
    POSIX::setgid($id) or die "setgid: $!\n"; POSIX::setuid($id) or die "setuid: $!\n";
    $< == $id && $> == $id or die "still root\n"; exec { $ARGV[0] } @ARGV or die "exec: $!\n"'
    "$OTHER")
else
  OTHER="$(id -u)"
  RUNAS=()
fi
[ -x "$BUILD/app/korvex" ] || fail "no program in $BUILD/app: build first"

TMP="$(cd "$(mktemp -d)" && pwd -P)"
cleanup() {
  chmod -R u+w "$TMP" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
chmod 755 "$TMP"

# The package.
# (dpkg's tools without translations: the log is read in English, and the Perl module for
# them is optional.)
(cd "$BUILD" && DPKG_NLS=0 cpack -G DEB -B "$TMP/out" >"$TMP/cpack.log" 2>&1) ||
  { cat "$TMP/cpack.log"; fail "cpack did not build the package"; }
mapfile -t debs < <(find "$TMP/out" -maxdepth 1 -name 'korvex_*.deb')
[ ${#debs[@]} -eq 1 ] || fail "expected one korvex_*.deb in the package folder, found ${#debs[@]}"
DEB="${debs[0]}"
echo "package: $(basename "$DEB")"

# Its dependencies are computed from what the program links, not a list kept by hand.
DEPENDS="$(dpkg-deb -f "$DEB" Depends)"
echo "depends: $DEPENDS"
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6serialport6 \
  libqt6multimedia6 libc6; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$DEPENDS" || fail "the package does not depend on $p"
done
if [ -n "$VERSION" ]; then
  [ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] ||
    fail "package version $(dpkg-deb -f "$DEB" Version), project version $VERSION"
fi

# Installed into a temporary root.
ROOT="$TMP/root"
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x failed"
chmod 755 "$ROOT"
APPDIR="$ROOT/usr/lib/korvex"
for f in usr/bin/korvex usr/lib/korvex/korvex usr/lib/korvex/etalon.ett usr/lib/korvex/izmer.wav \
  usr/lib/korvex/Pics/Uho_points_Lg.jpg usr/lib/korvex/installed.txt \
  usr/share/applications/korvex.desktop \
  usr/share/icons/hicolor/scalable/apps/korvex.svg; do
  [ -e "$ROOT/$f" ] || fail "the package has no /$f"
done
for size in 16 32 48 64 128 256; do
  [ -s "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/korvex.png" ] ||
    fail "the package has no ${size}x${size} icon"
done
grep -q '^Exec=korvex' "$ROOT/usr/share/applications/korvex.desktop" ||
  fail "the desktop entry does not start korvex"
if [ ${#RUNAS[@]} -eq 0 ]; then
  # As the program's folder is for an installed copy: not the user's to write.
  chmod -R a-w "$APPDIR"
fi
BEFORE="$(cd "$APPDIR" && find . | sort)"

# Started from the launcher on the PATH by a user with an empty home, without a display:
#   start_and_check <uid> <home> [<command that runs the rest as that user>...]
start_and_check() {
  local user="$1" home="$2"
  shift 2
  mkdir -m 700 -p "$home/runtime" "$home/ports"
  [ "$user" = "$(id -u)" ] || chown -R "+$user:+$user" "$home"
  local out="$home.out"
  "$@" env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" LANG=C.UTF-8 \
    PATH="$ROOT/usr/bin:/usr/bin:/bin" QT_QPA_PLATFORM=offscreen \
    KORVEX_PORT_FOLDER="$home/ports" \
    timeout 120 korvex --self-test >"$out" 2>"$home.err"
  local rc=$?
  echo "--- korvex --self-test as uid $user (exit $rc):"
  cat "$out"
  [ $rc -eq 0 ] || { cat "$home.err"; fail "the self-test ended with $rc"; }

  local data="$home/.local/share/Velmora-PK/korvex"
  expect() { # <what> <path>: the self-test found <what> at <path>
    grep -qxF "$1: $2: ok" "$out" || fail "expected \"$1: $2: ok\""
  }
  expect "working folder" "$data"
  expect database "$data/default.vlm"
  expect template "$APPDIR/etalon.ett"
  expect sound "$APPDIR/izmer.wav"
  [ "$(grep -c '^picture: ' "$out")" -eq 16 ] || fail "expected 16 pictures"
  [ "$(grep -cxE "picture: $APPDIR/Pics/[^/]+\.jpg: ok" "$out")" -eq 16 ] ||
    fail "not every picture was found in $APPDIR/Pics"
  if [ -d "$APPDIR/manual" ]; then expect manual "$APPDIR/manual/index.html"; fi
  grep -qE '^window: .*: ok$' "$out" || fail "the window was not shown"

  # The database is a copy of the template, made in the user's data folder and owned by the
  # user; the settings went to the user's configuration; the program's folder is untouched.
  [ "$(head -c 15 "$data/default.vlm")" = "SQLite format 3" ] || fail "no database in $data"
  [ "$(stat -c %u "$data/default.vlm")" = "$user" ] || fail "the database is not uid $user's"
  local ini="$home/.config/Velmora-PK/korvex.ini"
  [ -f "$ini" ] || fail "no settings file $ini"
  grep -qF "WorkDir=$data/" "$ini" || fail "WorkDir in $ini is not $data/"
  [ "$(cd "$APPDIR" && find . | sort)" = "$BEFORE" ] || fail "uid $user's start wrote into $APPDIR"
}

start_and_check "$OTHER" "$TMP/home" "${RUNAS[@]}"
if [ ${#RUNAS[@]} -ne 0 ]; then
  # root could write the program's folder; the installed copy keeps out of it all the same.
  start_and_check 0 "$TMP/roothome"
fi
echo "PASSED"
