#!/usr/bin/env bash
# Download (or upload) throughput of libferrolink against the curl command line: one 50 MB
# file over loopback from (or to) the test FTP server, both clients taking turns in the same
# run, connect and login included for both. Prints each run, then the median and the fastest
# run of each side with the throughput ratio.
#
#   bench/ftp_throughput.sh BUILD_DIR [RUNS] [download|upload]
#                                     (build target bench_ftp_download or bench_ftp_upload first)
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-7}
direction=${3:-download}
here=$(cd "$(dirname "$0")" && pwd)
program="$build/bench/bench_ftp_$direction"
[ -x "$program" ] || { echo "missing $program: build the bench_ftp_$direction target" >&2; exit 1; }

work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

size=$((50 * 1024 * 1024))
mkdir "$work/root"
head -c "$size" /dev/urandom > "$work/root/big.bin"
export FTP_BENCH_USER=bench
FTP_BENCH_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
export FTP_BENCH_PASSWORD

/usr/bin/python3 "$here/../tests/ftp/ftp_server.py" --root "$work/root" \
    --user "$FTP_BENCH_USER" --password "$FTP_BENCH_PASSWORD" > "$work/server.out" &
server=$!
for _ in $(seq 100); do
    [ -s "$work/server.out" ] && break
    sleep 0.1
done
port=$(head -n 1 "$work/server.out" | cut -d' ' -f1)
[ -n "$port" ] || { echo "the FTP server did not start" >&2; exit 1; }

mbps() { awk -v b="$size" -v s="$1" 'BEGIN { printf "%.1f", b / s / 1e6 }'; }
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

: > "$work/curl.times"
: > "$work/lib.times"
for i in $(seq "$runs"); do
    if [ "$direction" = upload ]; then
        rm -f "$work/root/curl.bin" "$work/root/lib.bin"
        # The account goes to curl on stdin, not on its command line.
        t_curl=$(printf 'user = "%s:%s"\nurl = "ftp://127.0.0.1:%s/curl.bin"\n' \
            "$FTP_BENCH_USER" "$FTP_BENCH_PASSWORD" "$port" |
            curl -s -S -K - -T "$work/root/big.bin" -w '%{time_total}')
        cmp -s "$work/root/curl.bin" "$work/root/big.bin" || { echo "curl: upload differs" >&2; exit 1; }
        t_lib=$("$program" 127.0.0.1 "$port" "$work/root/big.bin" lib.bin | cut -d' ' -f1)
        cmp -s "$work/root/lib.bin" "$work/root/big.bin" || { echo "libferrolink: upload differs" >&2; exit 1; }
    else
        t_curl=$(printf 'user = "%s:%s"\nurl = "ftp://127.0.0.1:%s/big.bin"\n' \
            "$FTP_BENCH_USER" "$FTP_BENCH_PASSWORD" "$port" |
            curl -s -S -K - -o "$work/curl.bin" -w '%{time_total}')
        cmp -s "$work/curl.bin" "$work/root/big.bin" || { echo "curl: download differs" >&2; exit 1; }
        rm -f "$work/lib.bin"
        t_lib=$("$program" 127.0.0.1 "$port" big.bin "$work/lib.bin" | cut -d' ' -f1)
        cmp -s "$work/lib.bin" "$work/root/big.bin" || { echo "libferrolink: download differs" >&2; exit 1; }
    fi
    echo "$t_curl" >> "$work/curl.times"
    echo "$t_lib" >> "$work/lib.times"
    printf 'run %d: curl %6.3f s %7s MB/s   libferrolink %6.3f s %7s MB/s\n' \
        "$i" "$t_curl" "$(mbps "$t_curl")" "$t_lib" "$(mbps "$t_lib")"
done

# The median shows the usual case; the fastest run of each shows what each can do when
# nothing else on the machine gets in the way.
report() {
    awk -v what="$1" -v c="$2" -v l="$3" -v b="$size" 'BEGIN {
        printf "%-7s curl %6.1f MB/s, libferrolink %6.1f MB/s: libferrolink at %.0f%% of curl\n",
               what ":", b / c / 1e6, b / l / 1e6, 100 * c / l }'
}
report median "$(median < "$work/curl.times")" "$(median < "$work/lib.times")"
report fastest "$(sort -g "$work/curl.times" | head -n 1)" "$(sort -g "$work/lib.times" | head -n 1)"
