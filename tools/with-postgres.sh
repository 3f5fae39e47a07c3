#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL server on 127.0.0.1, stopped afterwards whatever the outcome.
# The command sees MIRT_TEST_PG_HOST/PORT/USER/PASSWORD/ADMINDB and MIRT_TEST_REQUIRE_PG=1.
set -euo pipefail

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
    echo "with-postgres: PostgreSQL server programs not found (package postgresql)" >&2
    exit 1
fi

work=$(mktemp -d /tmp/mirt-pg.XXXXXX)
chmod 755 "$work"
as_pg=()
if [ "$(id -u)" = 0 ]; then
    # initdb refuses to run as root: the server runs as the postgres user in a folder it owns.
    chown postgres: "$work"
    as_pg=(runuser -u postgres --)
fi

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 55432)
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
user=mirt_test

stop() {
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap stop EXIT

printf '%s\n' "$password" > "$work/pw"
chmod 600 "$work/pw"
[ "$(id -u)" = 0 ] && chown postgres: "$work/pw"
"${as_pg[@]}" "$pgbin/initdb" -D "$work/data" -U "$user" --pwfile="$work/pw" -A scram-sha-256 -E UTF8 \
    --locale=C.UTF-8 >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
options="-c listen_addresses=127.0.0.1 -p $port -k $work -c fsync=off -c max_connections=200"
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/data" -l "$work/server.log" -w -t 60 -o "$options" start >/dev/null \
    || { cat "$work/server.log" >&2; exit 1; }

# Tests of a lost connection stop, start or restart this server: "$work/pgctl stop|start|restart". They
# run alone (CTest's RUN_SERIAL), since every other client loses its connection too.
{
    echo '#!/bin/sh'
    printf 'exec %s %q -D %q -l %q -w -t 60 -m fast -o %q "$1" >/dev/null\n' "${as_pg[*]}" "$pgbin/pg_ctl" \
        "$work/data" "$work/server.log" "$options"
} > "$work/pgctl"
chmod 755 "$work/pgctl"

export MIRT_TEST_PG_HOST=127.0.0.1 MIRT_TEST_PG_PORT=$port MIRT_TEST_PG_USER=$user \
    MIRT_TEST_PG_PASSWORD=$password MIRT_TEST_PG_ADMINDB=postgres MIRT_TEST_REQUIRE_PG=1 \
    MIRT_TEST_PG_CTL=$work/pgctl
set +e
"$@"
status=$?
set -e
exit $status
