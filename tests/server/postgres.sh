#!/bin/sh
# SPDX-License-Identifier: MIT
# postgres.sh -- a PostgreSQL cluster of the server tests' own, in a
# temporary folder, listening on a unix socket there only:
#
#   postgres.sh start FOLDER   makes and starts it; FOLDER/url holds its URL
#   postgres.sh stop FOLDER    stops it and removes the folder
#   postgres.sh halt FOLDER    stops it, keeping its data (a database gone away)
#   postgres.sh resume FOLDER  starts it again
#
# PostgreSQL refuses to run as root, so as root it runs as the system's
# postgres user, which owns the folder.
set -e
action=$1
folder=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ "$(id -u)" -eq 0 ]; then
    as_owner="runuser -u postgres --"
else
    as_owner=""
fi

resume() {
    $as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$folder' -c fsync=on" start >/dev/null
}

case "$action" in
    halt) $as_owner "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null ;;
    resume) resume ;;
    start)
        rm -rf "$folder"
        mkdir -p "$folder"
        [ -z "$as_owner" ] || chown postgres: "$folder"
        $as_owner "$bin/initdb" -D "$folder/data" -U twinflip --auth=trust -E UTF8 --no-locale >"$folder/initdb.log"
        resume
        echo "postgresql://twinflip@/postgres?host=$folder" >"$folder/url"
        ;;
    stop)
        if [ -d "$folder/data" ]; then
            $as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
        fi
        rm -rf "$folder"
        ;;
    *)
        echo "postgres.sh: start, stop, halt or resume, and a folder" >&2
        exit 2
        ;;
esac
