#!/usr/bin/env bash
# Ways of turning a filled report into PDF, each timed on the delivered survey report template
# with a private LibreOffice profile set up beforehand; median of several runs:
#   oneshot   soffice --headless --convert-to pdf, an office started per conversion
#   unoconv   unoconv -f pdf (Debian package unoconv) as the client of one office listening
#             for the whole run
# The program's own way (one office listening, a helper connected for the program's lifetime)
# is measured in bench_reports (PreviewWarm, PreviewCold).
#   bench/reports/converters.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
template=$PWD/share/templates/PLReport.fodt
python=/usr/bin/python3 # the distribution's Python carries LibreOffice's bridge

work=$(mktemp -d)
office=""
cleanup() {
    [ -n "$office" ] && kill "$office" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
profile="file://$work/profile"

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
now() { date +%s%3N; }

# The profile knows the office's version, as the program records it (or the office tests its
# drawing for seconds at every start), and is made once, as the program's cache keeps it.
version=$(soffice --version | grep -oE '[0-9]+\.[0-9]+' | head -1)
mkdir -p "$work/profile/user"
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
    echo "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>$version</value></prop></item>"
    echo '</oor:items>'
} > "$work/profile/user/registrymodifications.xcu"
soffice "-env:UserInstallation=$profile" --headless --norestore --convert-to pdf --outdir "$work/out" \
    "$template" >/dev/null 2>&1

times=()
for _ in $(seq "$runs"); do
    t0=$(now)
    soffice "-env:UserInstallation=$profile" --headless --norestore --convert-to pdf --outdir "$work/out" \
        "$template" >/dev/null 2>&1
    times+=($(($(now) - t0)))
done
echo "oneshot  soffice --convert-to:      $(printf '%s\n' "${times[@]}" | median) ms"

if ! command -v unoconv >/dev/null; then
    echo "unoconv  not installed (apt-get install unoconv) - skipped"
    exit 0
fi
port=$((20000 + RANDOM % 20000))
unoconv_bin=$(command -v unoconv)
unoconv() { "$python" "$unoconv_bin" --port "$port" --no-launch "$@"; }
# The office listens on the private profile as the program's does (unoconv --listener has no
# profile option and, in the packaged version, mistakes its own start for a running listener),
# and unoconv is the client for each conversion.
t0=$(now)
/usr/lib/libreoffice/program/soffice.bin "-env:UserInstallation=$profile" --headless --invisible --norestore \
    --nologo --nodefault "--accept=socket,host=127.0.0.1,port=$port;urp;StarOffice.ComponentContext" \
    >/dev/null 2>&1 &
office=$!
# Up once the first conversion gets through.
until unoconv -f pdf -o "$work/out/first.pdf" "$template" >/dev/null 2>&1; do
    sleep 0.1
done
echo "unoconv  office start + first:      $(($(now) - t0)) ms"
times=()
for i in $(seq "$runs"); do
    t0=$(now)
    unoconv -f pdf -o "$work/out/u$i.pdf" "$template" >/dev/null 2>&1
    times+=($(($(now) - t0)))
done
echo "unoconv  -f pdf through the office: $(printf '%s\n' "${times[@]}" | median) ms"
