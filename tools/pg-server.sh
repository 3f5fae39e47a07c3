#!/usr/bin/env bash
# A throwaway PostgreSQL server on 127.0.0.1 in a private folder: the one place that knows how a test server
# is made (tools/with-postgres.sh and the test programs that stop their own server both use it).
#
#   pg-server.sh start [OWNER_PID]  makes and starts a server; prints its folder. The folder's `env` holds
#                                   MIRT_TEST_PG_HOST/PORT/USER/PASSWORD/ADMINDB/CTL as NAME=VALUE lines, and
#                                   its `pgctl stop|start|restart` controls the server. With OWNER_PID the
#                                   server is stopped and its folder removed once that process is gone,
#                                   however it ends.
#   pg-server.sh seed               makes a cluster that is not started (folder printed); with its folder in
#                                   MIRT_TEST_PG_SEED, `start` copies it instead of running initdb.
#   pg-server.sh stop FOLDER        stops the server of FOLDER at once and removes the folder.
set -euo pipefail
# The guard runs this script again: by its full name, as the folder below is left.
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
# The server's user may not enter the caller's folder (a clone in the administrator's home).
cd /

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
    echo "pg-server: PostgreSQL server programs not found (package postgresql)" >&2
    exit 1
fi
as_pg=()
# initdb refuses to run as root: the server runs as the postgres user in a folder it owns.
[ "$(id -u)" = 0 ] && as_pg=(runuser -u postgres --)

stop_server() {
    local work=$1
    # Only a folder this script made.
    case "$work" in /tmp/mirt-pg.??????) ;; *) echo "pg-server: not a server folder: $work" >&2; return 1 ;; esac
    [ -d "$work" ] || return 0
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}

user=mirt_test
mode=${1:-}
case "$mode" in
stop)
    stop_server "${2:?pg-server: stop FOLDER}"
    exit 0
    ;;
start) owner=${2:-} ;;
seed) owner= ;;
_guard)
    tail --pid="${2:?}" -f /dev/null 2>/dev/null || true
    stop_server "${3:?}"
    exit 0
    ;;
*)
    echo "usage: pg-server.sh start [OWNER_PID] | seed | stop FOLDER" >&2
    exit 2
    ;;
esac
case "$owner" in '' | *[!0-9]*) [ -z "$owner" ] || { echo "pg-server: bad process id" >&2; exit 2; } ;; esac

# A new cluster in a new private folder ($1): its data folder and the user's password.
make_cluster() {
    local work=$1
    chmod 755 "$work"
    [ "$(id -u)" = 0 ] && chown postgres: "$work"
    if [ -f "${MIRT_TEST_PG_SEED:-}/data/PG_VERSION" ] && [ -f "$MIRT_TEST_PG_SEED/password" ]; then
        # A copy of a cluster made once for the whole run: much quicker than initdb on a busy machine.
        cp -a "$MIRT_TEST_PG_SEED/data" "$work/data"
        password=$(cat "$MIRT_TEST_PG_SEED/password")
        return
    fi
    password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    printf '%s\n' "$password" > "$work/pw"
    chmod 600 "$work/pw"
    [ "$(id -u)" = 0 ] && chown postgres: "$work/pw"
    # No sync of the new cluster: the server lives only as long as its tests.
    "${as_pg[@]}" "$pgbin/initdb" -D "$work/data" -U "$user" --pwfile="$work/pw" -A scram-sha-256 -E UTF8 \
        --locale=C.UTF-8 --no-sync >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; return 1; }
    rm -f "$work/pw"
}

work=$(mktemp -d /tmp/mirt-pg.XXXXXX)
trap 'stop_server "$work"' EXIT
make_cluster "$work"
if [ "$mode" = seed ]; then
    ( umask 077; printf '%s\n' "$password" > "$work/password" )
    trap - EXIT
    echo "$work"
    exit 0
fi

# A port nobody listens on; another server may take it before ours binds it, so a failed start tries
# another.
started=
for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 12000)) # below the range the system hands out for outgoing links
    (: </dev/tcp/127.0.0.1/$port) 2>/dev/null && continue
    options="-c listen_addresses=127.0.0.1 -p $port -k $work -c fsync=off -c max_connections=200"
    if "${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/data" -l "$work/server.log" -w -t 120 -o "$options" start \
        >/dev/null 2>&1; then
        started=1
        break
    fi
done
[ -n "$started" ] || { cat "$work/server.log" >&2; exit 1; }

# Tests of a lost connection stop, start or restart the server: "$work/pgctl stop|start|restart".
{
    echo '#!/bin/sh'
    echo 'cd / || exit 1'
    printf 'exec %s %q -D %q -l %q -w -t 120 -m fast -o %q "$1" >/dev/null\n' "${as_pg[*]}" "$pgbin/pg_ctl" \
        "$work/data" "$work/server.log" "$options"
} > "$work/pgctl"
chmod 755 "$work/pgctl"

cat > "$work/env" <<EOF
MIRT_TEST_PG_HOST=127.0.0.1
MIRT_TEST_PG_PORT=$port
MIRT_TEST_PG_USER=$user
MIRT_TEST_PG_PASSWORD=$password
MIRT_TEST_PG_ADMINDB=postgres
MIRT_TEST_PG_CTL=$work/pgctl
EOF
chmod 600 "$work/env"

if [ -n "$owner" ]; then
    # The guard outlives this script, and leaves no pipe of the caller's open.
    setsid "$self" _guard "$owner" "$work" </dev/null >/dev/null 2>&1 &
fi
trap - EXIT
echo "$work"
