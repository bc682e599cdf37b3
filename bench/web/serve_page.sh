# SPDX-License-Identifier: MIT
# serve_page.sh -- sourced by the page's benchmarks: serve_page ROOT FOLDER PORT
# serves a built page on 127.0.0.1 with scripts/serve_page.py (its .gz
# siblings as a browser is sent them) until the benchmark ends, and returns
# once the server answers, which a busy machine may slow.
serve_page() {
    python3 "$1/scripts/serve_page.py" "$3" "$2" >/dev/null 2>&1 &
    server=$!
    trap 'kill $server' EXIT INT TERM
    for _ in $(seq 100); do
        curl -s -o /dev/null "http://127.0.0.1:$3/" && break
        sleep 0.1
    done
}
