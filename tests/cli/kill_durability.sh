#!/usr/bin/env bash
# Kills runs with SIGKILL at random moments, as a cluster's scheduler or the
# out-of-memory killer would:
#   kill_durability.sh TARVEK DATA [SEED]
# Each run is killed once its main results file holds a random number of rows
# (waited for, however slow the machine), a random time after that. Every
# results file must hold whole rows, but for possibly a partial last line,
# and summarize must read the main results file. The seed of the random
# choices is printed so that a failure can be repeated.
set -u
TARVEK=$(realpath -- "$1")
DATA=$(realpath -- "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

seed=${3:-$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')}
RANDOM=$seed
echo "seed $seed (repeat with: kill_durability.sh TARVEK DATA $seed)"

failed=0
fail() {
    echo "$*" >&2
    failed=1
}

# whole_rows FILE: each line but a partial last one ends with CR LF, and every
# whole line has as many fields as the first row after the header lines.
whole_rows() {
    awk -v file="$1" '
        { lines[NR] = $0; fields[NR] = NF }
        END {
            n = NR
            for (i = 1; i <= n; i++) {
                if (lines[i] !~ /\r$/ && i < n) { print file ": line " i " has no CR LF"; bad = 1 }
            }
            if (bad) exit 1
        }' "$1" || return 1
    # A last line without its line end is the only partial one allowed.
    local whole
    whole=$(grep -c $'\r$' "$1")
    if [ "$whole" -ge 2 ]; then
        local widths
        widths=$(grep $'\r$' "$1" | tail -n +2 | awk '{ print NF }' | sort -u | wc -l)
        [ "$widths" -le 1 ] || { echo "$1: whole rows of different widths" >&2; return 1; }
    fi
}

# rows_in FILE: the number of whole rows (lines ending in CR LF) of FILE.
rows_in() {
    local n
    n=$(grep -c $'\r$' "$1" 2>/dev/null)
    echo "${n:-0}"
}

for attempt in 1 2 3 4; do
    rows=$((2 + RANDOM % 200))
    delay_ms=$((RANDOM % 300))
    prefix=k$attempt
    "$TARVEK" run --genotypes "$DATA/alleles.txt" --factors "$DATA/factors.txt" \
        --sample-size 100000000 --interval 1 --burnin 0 --pilot-runs 1 --pilot-length 20 \
        --seed "$attempt" --prefix "$prefix" --allele-frequencies --acceptance-rates --quiet &
    pid=$!
    # Until the rows are written (or the run has ended on its own, a failure below).
    while kill -0 "$pid" 2>/dev/null && [ "$(rows_in "$prefix.fst")" -lt "$rows" ]; do
        sleep 0.02
    done
    sleep "$(printf '0.%03d' "$delay_ms")"
    kill -KILL "$pid" 2>/dev/null || fail "run $attempt ended before it was killed"
    wait "$pid" 2>/dev/null
    delay_ms="$delay_ms ms after $rows rows"
    echo "run $attempt killed $delay_ms"
    for file in "$prefix.fst" "$prefix.frq" "${prefix}_AccRte.txt"; do
        [ -s "$file" ] || { fail "$file is missing or empty"; continue; }
        whole_rows "$file" || fail "$file holds a broken row (killed $delay_ms)"
    done
    "$TARVEK" summarize "$prefix.fst" --nb-factors 2 --interaction >summary.txt 2>&1 ||
        fail "summarize could not read $prefix.fst (killed $delay_ms): $(cat summary.txt)"
done
exit "$failed"
