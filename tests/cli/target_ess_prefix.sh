#!/usr/bin/env bash
# A run ended at its target ESS has written the first bytes of the full run's
# files, whatever its threads and chains, in both precisions, and a run
# stopped and resumed on its way to the target ends where it would have:
#   target_ess_prefix.sh TARVEK
set -u
TARVEK=$(realpath -- "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

failed=0
fail() {
    echo "$*" >&2
    failed=1
}

"$TARVEK" simulate --populations 6 --loci 60 --seed 3 --prefix sim >/dev/null || exit 2
common=(--genotypes sim_genotypes.txt --factors sim_factors.txt --sample-size 2000 --interval 4
    --burnin 200 --pilot-runs 1 --pilot-length 200 --seed 5 --acceptance-rates
    --allele-frequencies --quiet)
run() {
    "$TARVEK" run "${common[@]}" "$@"
}

# prefix_of SHORT FULL: SHORT is shorter than FULL and FULL begins with it.
prefix_of() {
    local size
    size=$(stat -c %s "$1")
    [ "$size" -lt "$(stat -c %s "$2")" ] || { echo "$1 is not shorter than $2" >&2; return 1; }
    cmp -s "$1" <(head -c "$size" "$2") || { echo "$2 does not begin with $1" >&2; return 1; }
}

for precision in extended double; do
    run --precision "$precision" --prefix full --threads 1 --force || fail "full run ($precision)"
    run --precision "$precision" --prefix t2 --threads 2 --target-ess 150 --force ||
        fail "target run ($precision)"
    grep -q '^sampling-ended: target ESS 150 reached at row ' t2_run.txt ||
        fail "the record of the target run ($precision) does not say why it ended"
    for suffix in .fst .frq _AccRte.txt; do
        prefix_of "t2$suffix" "full$suffix" || fail "$precision: t2$suffix"
    done
    run --precision "$precision" --prefix t1 --threads 1 --target-ess 150 --force
    cmp -s t1.fst t2.fst || fail "$precision: 1 and 2 threads end at different rows"
    # Chains meet at their check rows: each ends at the same row, a prefix of its full run.
    run --precision "$precision" --prefix fc --chains 2 --threads 2 --force
    run --precision "$precision" --prefix tc --chains 2 --threads 2 --target-ess 150 --force
    for k in 1 2; do
        prefix_of "tc_chain$k.fst" "fc_chain$k.fst" || fail "$precision: chain $k"
    done
    [ "$(wc -l <tc_chain1.fst)" -eq "$(wc -l <tc_chain2.fst)" ] ||
        fail "$precision: the chains ended at different rows"
done

# Stopped on its way to the target (SIGTERM once it has 200 of its rows) and
# resumed: the same files as the run never stopped.
run --prefix t2 --threads 2 --target-ess 150 --force
stop_at=$(($(wc -l <t2.fst) / 3))
"$TARVEK" run "${common[@]}" --prefix r --threads 2 --target-ess 150 --checkpoint-every 0.001 &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
    [ -e r.fst ] && [ "$(wc -l <r.fst)" -ge "$stop_at" ] && break
    sleep 0.01
done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
code=$?
[ "$code" -eq 130 ] || fail "the run to stop ended with $code before its signal"
if [ -e r.ckpt ]; then
    "$TARVEK" resume r.ckpt --quiet || fail "resuming failed"
    for suffix in .fst .frq _AccRte.txt; do
        cmp -s "r$suffix" "t2$suffix" || fail "r$suffix differs from the run never stopped"
    done
else
    fail "no checkpoint after SIGTERM"
fi
exit "$failed"
