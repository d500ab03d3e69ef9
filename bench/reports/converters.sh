#!/usr/bin/env bash
# Ways of turning a filled report into PDF, each timed on the delivered survey report template
# with a private LibreOffice profile set up beforehand; median of several runs:
#   oneshot   soffice --headless --convert-to pdf, an office started per conversion
#   unoconv   unoconv -f pdf through unoconv's own listener (Debian package unoconv), started once;
#             it has no profile option, so it would use the user's own LibreOffice profile
# The program's own way (one office listening, a helper connected for the program's lifetime)
# is measured in bench_reports (PreviewWarm, PreviewCold).
#   bench/reports/converters.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
template=share/templates/PLReport.fodt
python=/usr/bin/python3 # the distribution's Python carries LibreOffice's bridge

work=$(mktemp -d)
listener=""
trap '[ -n "$listener" ] && kill "$listener" 2>/dev/null; rm -rf "$work"' EXIT
profile="file://$work/profile"

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
now() { date +%s%3N; }

# The profile is made once, as the program's cache keeps it between runs.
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
pipe="pellora-bench-$$"
# unoconv has no profile option: its office takes the profile of $HOME, here a scratch one.
mkdir -p "$work/home"
t0=$(now)
HOME="$work/home" "$python" "$(command -v unoconv)" --listener --pipe "$pipe" >/dev/null 2>&1 &
listener=$!
# The listener is up once the first conversion gets through.
until "$python" "$(command -v unoconv)" --pipe "$pipe" --no-launch -f pdf -o "$work/out/first.pdf" "$template" \
    >/dev/null 2>&1; do
    sleep 0.1
done
echo "unoconv  listener start + first:     $(($(now) - t0)) ms"
times=()
for i in $(seq "$runs"); do
    t0=$(now)
    "$python" "$(command -v unoconv)" --pipe "$pipe" --no-launch -f pdf -o "$work/out/u$i.pdf" "$template" \
        >/dev/null 2>&1
    times+=($(($(now) - t0)))
done
echo "unoconv  -f pdf through listener:   $(printf '%s\n' "${times[@]}" | median) ms"
