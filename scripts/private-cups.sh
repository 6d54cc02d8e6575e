#!/usr/bin/env bash
# A private CUPS server for the printing tests, apart from the machine's own: its configuration,
# spool, logs and socket all live in one folder, and its one queue writes every job it prints
# to a file there, so a test can read back what was printed.
#   private-cups.sh start DIR QUEUE [OWNER]
#                                     start cupsd on DIR/cups.sock with the queue QUEUE, the
#                                     server's default; each job lands in DIR/out/job-ID.pdf;
#                                     with OWNER (a process id) cupsd stops when that process
#                                     ends, also when it dies without calling stop
#   private-cups.sh stop DIR          stop that cupsd
# Point a program at it with CUPS_SERVER=DIR/cups.sock. cupsd runs the queue's backend as
# root, so start it as root (as CI does).
set -euo pipefail

usage() { echo "usage: $0 start DIR QUEUE | stop DIR" >&2; exit 2; }
[ $# -ge 2 ] || usage
cmd=$1
dir=$(realpath -m "$2")

stop() {
  local pidfile="$dir/cupsd.pid"
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$pidfile"
}

case "$cmd" in
  start)
    [ $# -eq 3 ] || [ $# -eq 4 ] || usage
    queue=$3
    owner=${4:-}
    command -v cupsd >/dev/null || { echo "private-cups: cupsd is not installed (Debian package cups-daemon)" >&2; exit 1; }
    command -v lpadmin >/dev/null || { echo "private-cups: lpadmin is not installed (Debian package cups-client)" >&2; exit 1; }
    [ -x /usr/lib/cups/daemon/cups-exec ] || { echo "private-cups: /usr/lib/cups/daemon/cups-exec is missing (cups-daemon)" >&2; exit 1; }
    [ "$(id -u)" -eq 0 ] || { echo "private-cups: cupsd runs the queue's backend as root: start it as root" >&2; exit 1; }
    stop
    mkdir -p "$dir"/{spool,cache,state,log,tmp,out,bin/backend,bin/daemon}
    # cupsd starts backends through its own launcher, looked up below ServerBin.
    ln -sf /usr/lib/cups/daemon/cups-exec "$dir/bin/daemon/cups-exec"
    # The backend: the job's file (or standard input) copied to out/job-ID.pdf. Owner-only
    # permissions make cupsd run it as root, who can write there.
    cat > "$dir/bin/backend/korvexfile" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct korvexfile "Unknown" "Job file"'; exit 0; fi
out=${DEVICE_URI#korvexfile:}
if [ $# -ge 6 ]; then cat "$6" > "$out/job-$1.tmp"; else cat > "$out/job-$1.tmp"; fi
mv "$out/job-$1.tmp" "$out/job-$1.pdf"
EOF
    chmod 700 "$dir/bin/backend/korvexfile"
    cat > "$dir/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    cat > "$dir/cups-files.conf" <<EOF
ServerRoot $dir
ServerBin $dir/bin
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
EOF
    cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    export CUPS_SERVER="$dir/cups.sock"
    for _ in $(seq 100); do
      [ -S "$dir/cups.sock" ] && lpstat -r >/dev/null 2>&1 && break
      kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || { cat "$dir/log/cupsd.out" >&2; exit 1; }
      sleep 0.1
    done
    lpstat -r >/dev/null 2>&1 || { echo "private-cups: cupsd did not answer on $dir/cups.sock" >&2; stop; exit 1; }
    # A raw queue: the job reaches the backend as the program sent it (a PDF).
    lpadmin -p "$queue" -E -v "korvexfile:$dir/out" -m raw 2>/dev/null
    lpadmin -d "$queue"
    if [ -n "$owner" ]; then
      cupspid=$(cat "$dir/cupsd.pid")
      (while kill -0 "$owner" 2>/dev/null && kill -0 "$cupspid" 2>/dev/null; do sleep 1; done
       kill "$cupspid" 2>/dev/null || true) </dev/null >/dev/null 2>&1 &
    fi
    echo "CUPS_SERVER=$dir/cups.sock"
    ;;
  stop) stop ;;
  *) usage ;;
esac
