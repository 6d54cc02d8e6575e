#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests, apart from the machine's own: its data, log
# and socket live in one folder, it listens on a Unix socket there and on no TCP port.
# PostgreSQL refuses to run as root: when started as root, the cluster belongs to the
# package's `postgres` user.
#   private-postgres.sh start DIR [OWNER]
#                                 initdb in DIR/data afresh (a cluster already there is stopped
#                                 and removed; trust on the socket only), start the server
#                                 on DIR/.s.PGSQL.5432; with OWNER (a process id) the server
#                                 stops when that process ends, also when it dies without stop
#   private-postgres.sh stop DIR  stop that server (at once, as a server that fails; its data
#                                 stay)
#   private-postgres.sh resume DIR
#                                 start the stopped cluster of DIR again, with its data
# Connect with host=DIR (the socket's folder), user postgres, database postgres.
set -euo pipefail

usage() { echo "usage: $0 start DIR [OWNER] | stop DIR | resume DIR" >&2; exit 2; }
[ $# -ge 2 ] || usage
cmd=$1
dir=$(realpath -m "$2")
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL server not installed (scripts/install-deps.sh)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  [ -f "$dir/data/postmaster.pid" ] || return 0
  as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
}

launch() {
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
}

case "$cmd" in
start)
  # A cluster left in DIR by an earlier run (stopped or not) is thrown away.
  stop
  rm -rf "$dir/data"
  mkdir -p "$dir"
  if [ "$(id -u)" = 0 ]; then
    chown postgres: "$dir"
    if ! runuser -u postgres -- test -w "$dir"; then
      # The postgres user cannot reach DIR (a home folder closed to others, as in CI): the
      # cluster lives in a folder of its own under /tmp, and DIR becomes a link to it, so that
      # clients still connect with host=DIR.
      real=$(mktemp -d /tmp/korvex-pg.XXXXXX)
      chown postgres: "$real"
      rm -f "$dir"/initdb.log "$dir"/server.log "$dir"/.s.PGSQL.5432 "$dir"/.s.PGSQL.5432.lock
      rmdir "$dir"
      ln -s "$real" "$dir"
      dir=$real
    fi
  fi
  as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  launch
  if [ $# -ge 3 ]; then
    owner=$3
    # Stops the server once the owner is gone, however it ended.
    (while kill -0 "$owner" 2>/dev/null; do sleep 1; done; "$0" stop "$dir") >/dev/null 2>&1 &
  fi
  ;;
stop) stop ;;
resume)
  [ -d "$dir/data" ] || { echo "no cluster in $2" >&2; exit 1; }
  [ -f "$dir/data/postmaster.pid" ] && exit 0
  launch
  ;;
*) usage ;;
esac
