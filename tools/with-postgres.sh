#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL server on 127.0.0.1 (tools/pg-server.sh), stopped afterwards
# whatever the outcome. The command sees MIRT_TEST_PG_HOST/PORT/USER/PASSWORD/ADMINDB and
# MIRT_TEST_REQUIRE_PG=1. Nothing may stop this shared server: a test that stops one starts its own (its
# clusters are copied from MIRT_TEST_PG_SEED, made once here).
set -euo pipefail
tools=$(cd "$(dirname "$0")" && pwd)

seed=
work=
stop() {
    [ -z "$work" ] || "$tools/pg-server.sh" stop "$work"
    [ -z "$seed" ] || "$tools/pg-server.sh" stop "$seed"
}
trap stop EXIT

seed=$("$tools/pg-server.sh" seed)
export MIRT_TEST_PG_SEED=$seed
work=$("$tools/pg-server.sh" start)

while IFS='=' read -r name value; do
    case "$name" in
    MIRT_TEST_PG_CTL) ;; # the shared server is never stopped by a test
    MIRT_TEST_PG_*) export "$name=$value" ;;
    esac
done <"$work/env"
unset MIRT_TEST_PG_CTL
export MIRT_TEST_REQUIRE_PG=1
set +e
"$@"
status=$?
set -e
exit $status
