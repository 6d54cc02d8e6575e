#!/usr/bin/env bash
# Checks that every file the build, the tests and the tools used comes from the packages that
# scripts/install-deps.sh installs (or from the packages they depend on, or from Debian's
# essential set), so that a fresh Debian machine gets all of it too. Anything that only came
# from whatever this machine happens to hold is named, and the script fails.
#
#   scripts/check-deps.sh BUILD [LD_DEBUG_DIR]     (quiet when all is well;
#                                                   CHECK_DEPS_VERBOSE=1 counts the files)
#
# Looked at: the headers of every compiled file (ninja's dependency log), the files and
# programs CMake found at configure time (CMakeCache.txt: libraries, headers, compilers,
# package folders), the build tools, and, when LD_DEBUG_DIR is given, every shared object
# that processes run with LD_DEBUG=files LD_DEBUG_OUTPUT=LD_DEBUG_DIR/ld loaded (tests,
# tools and the program, with the Qt plugins they open).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
BUILD="$(cd "${1:-build}" && pwd)"
LDDIR="${2:-}"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

mapfile -t listed < <(bash scripts/install-deps.sh --list)

# The packages that installing the list brings: its packages and, recursively, what they
# depend on (every installed alternative counts); plus the essential packages every Debian
# system has.
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Essential}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
  awk -F'\t' -v listed="${listed[*]}" '
    function clean(s) { gsub(/\([^)]*\)/, "", s); gsub(/:[a-z0-9]+/, "", s); gsub(/[ \t]/, "", s); return s }
    $1 ~ /^ii/ {
      pkg = $2; installed[pkg] = 1; deps[pkg] = $5
      if ($3 == "yes") seed[pkg] = 1
      n = split($4, pr, ",")
      for (i = 1; i <= n; i++) { v = clean(pr[i]); if (v != "") providers[v] = providers[v] " " pkg }
    }
    END {
      n = split(listed, l, " "); for (i = 1; i <= n; i++) seed[l[i]] = 1
      top = 0
      for (p in seed) if (p in installed) { stack[++top] = p; inset[p] = 1 }
      while (top > 0) {
        p = stack[top--]
        m = split(deps[p], d, /[,|]/)
        for (i = 1; i <= m; i++) {
          name = clean(d[i]); if (name == "") continue
          cand = (name in installed) ? name : ""
          if (name in providers) cand = cand providers[name]
          k = split(cand, c, " ")
          for (j = 1; j <= k; j++) if (c[j] != "" && !(c[j] in inset)) { inset[c[j]] = 1; stack[++top] = c[j] }
        }
      }
      for (p in inset) print p
    }' | sort -u >"$tmp/closure"

# The files used.
{
  ninja -C "$BUILD" -t deps | awk '/^    \// { print $1 }'
  grep -o '/[^ "$:;]*' "$BUILD/build.ninja"
  for tool in cmake ninja make c++ ccache sqlite3; do command -v "$tool" || true; done
  if [ -n "$LDDIR" ]; then
    cat "$LDDIR"/* 2>/dev/null | sed -n 's/^ *[0-9]*:[[:space:]]*calling init: \(\/.*\)$/\1/p'
  fi
} | sort -u | while IFS= read -r f; do
  case "$f" in "$ROOT"/* | "$BUILD"/* | /tmp/*) continue ;; esac
  # Login and name-service modules (runuser starting the tests' PostgreSQL as its user) are
  # the ones this machine's /etc/pam.d and /etc/nsswitch.conf name, not the project's.
  case "$f" in */security/pam_*.so | */libnss_*.so*) continue ;; esac
  if [ -f "$f" ]; then realpath -s "$f"; fi
done | sort -u >"$tmp/files"

# Who owns each file: one dpkg query for all, then, for the few it did not know, their other
# names (dpkg knows paths as packages ship them; the merged /usr and symbolic links give a
# file more than one).
tr '\n' '\0' <"$tmp/files" | xargs -0 dpkg-query -S 2>/dev/null | grep -v '^diversion' |
  sed -n 's/^\(.*\): \(\/.*\)$/\2\t\1/p' >"$tmp/owners" || true
awk -F'\t' 'FNR == NR { known[$1] = 1; next } !($1 in known)' "$tmp/owners" "$tmp/files" |
  while IFS= read -r f; do
    for alt in "${f#/usr}" "/usr$f" "$(realpath "$f")"; do
      o="$(dpkg-query -S "$alt" 2>/dev/null | grep -v '^diversion' | sed -n "s|^\(.*\): $alt\$|\1|p" | head -n1 || true)"
      if [ -n "$o" ]; then printf '%s\t%s\n' "$f" "$o"; break; fi
    done
  done >>"$tmp/owners"

# A file is fine when one of its owners is in the set.
if ! awk -F'\t' '
    FILENAME == ARGV[1] { inset[$1] = 1; next }
    FILENAME == ARGV[2] { owners[$1] = $2; next }
    {
      if (!($1 in owners)) { print "check-deps: " $1 " comes from no Debian package"; bad = 1; next }
      n = split(owners[$1], o, /, */); ok = 0
      for (i = 1; i <= n; i++) { sub(/:.*/, "", o[i]); if (o[i] in inset) ok = 1 }
      if (!ok) { print "check-deps: " $1 " comes from " owners[$1] ", which scripts/install-deps.sh does not install"; bad = 1 }
    }
    END { exit bad }' "$tmp/closure" "$tmp/owners" "$tmp/files" >&2; then
  echo "check-deps: add the packages named above to scripts/install-deps.sh" >&2
  exit 1
fi

[ "${CHECK_DEPS_VERBOSE:-}" ] && echo "check-deps: all $(wc -l <"$tmp/files") files used come from the package list"
exit 0
