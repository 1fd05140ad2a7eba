#!/usr/bin/env bash
# `tarvek power` as a user drives it: a small study killed on its way and
# given again goes on with the replicates not done and ends with the rows of
# a study never stopped; one replicate rerun alone by the command its row
# prints gives that row again; two shards merged give the same summary; and a
# table of another design is refused, as are malformed options. The kill
# comes once the table holds a number of rows drawn from a printed seed
# (POWER_TEST_SEED repeats it).
#   power_study.sh TARVEK
set -u
TARVEK=$(realpath -- "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2

seed=${POWER_TEST_SEED:-$RANDOM}
echo "power_study seed $seed (POWER_TEST_SEED=$seed repeats it)"
RANDOM=$seed
failed=0
fail() {
    echo "$*" >&2
    failed=1
}

base=(--populations 5 --loci 8 --alleles 2-4 --individuals 8 --grid 0:2:2 --sample-size 100
    --interval 2 --burnin 100 --pilot-runs 1 --pilot-length 100)
design=("${base[@]}" --replicates 30)
power() {
    "$TARVEK" power "${design[@]}" "$@"
}
# The rows of a replicates table without its head, sorted.
rows_of() {
    tail -n +4 "$1" | sort
}

power --prefix whole --threads 2 --quiet || fail "the whole study failed"
[ "$(rows_of whole_replicates.tsv | wc -l)" -eq 60 ] || fail "the whole study has not 60 rows"
for f in whole_power.tsv whole_power.json; do [ -s "$f" ] || fail "$f is missing"; done
[ ! -e whole_work ] || fail "the replicates' files were left in whole_work"

# Killed once the table holds a few rows, then the same command again.
wanted=$((1 + RANDOM % 5))
"$TARVEK" power "${design[@]}" --prefix killed --threads 2 --quiet &
pid=$!
for _ in $(seq 1 600); do
    [ -e killed_replicates.tsv ] && [ "$(($(wc -l <killed_replicates.tsv) - 3))" -ge "$wanted" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
before=$(($(wc -l <killed_replicates.tsv) - 3))
power --prefix killed --threads 2 >again.out 2>again.err || fail "the study given again failed"
if [ "$before" -lt 60 ]; then
    grep -q "($before before)" again.err ||
        fail "the study given again does not say it kept $before rows: $(cat again.err)"
fi
diff <(rows_of whole_replicates.tsv) <(rows_of killed_replicates.tsv) >/dev/null ||
    fail "the study killed and taken up again has other rows than the whole study"
cmp -s whole_power.tsv killed_power.tsv || fail "the summaries of both studies differ"
grep -q "^Detection of each term" again.out || fail "no table printed"

# One replicate again, by the command of its row.
rerun=$(awk -F'\t' '$1 == 2 && $2 == 3 { print $NF }' whole_replicates.tsv)
[ -n "$rerun" ] || fail "no rerun command in the row of effect 2, replicate 3"
eval "${rerun/#tarvek/\"\$TARVEK\"}" --quiet || fail "the rerun command failed: $rerun"
[ -s replicate_2_3/replicate_2_3/truth.json ] || fail "the rerun kept no files"
cmp -s <(awk -F'\t' '$1 == 2 && $2 == 3' whole_replicates.tsv) <(tail -n 1 power_only_replicates.tsv) ||
    fail "the rerun row differs from the study's"

# Two shards, merged.
power --prefix s0 --shard 0/2 --threads 1 --quiet || fail "shard 0 failed"
power --prefix s1 --shard 1/2 --threads 1 --quiet || fail "shard 1 failed"
[ "$(rows_of s0_replicates.tsv | wc -l)" -eq 30 ] || fail "shard 0 has not 30 rows"
power --prefix merged --merge s0_replicates.tsv s1_replicates.tsv --quiet || fail "merge failed"
cmp -s whole_power.tsv merged_power.tsv || fail "the merged shards summarise otherwise"
expect() {
    local code=$1 text=$2
    shift 2
    "$@" >out 2>err
    local got=$?
    [ "$got" -eq "$code" ] || fail "exit $got, not $code: $*"
    grep -q -- "$text" err || fail "no \"$text\" from: $* ($(cat err))"
}
expect 1 "exists already" power --prefix whole --merge s0_replicates.tsv s1_replicates.tsv --quiet
[ "$(rows_of whole_replicates.tsv | wc -l)" -eq 60 ] || fail "a merge replaced another study's table"

# The populations and factors of an environment table, its names in the table.
printf 'population,temperature,"rain, mm"\nlake,1.5,300\nhill,2.5,250\n"river, north",0.5,400\n' >env.csv
"$TARVEK" power --environment env.csv --loci 6 --alleles 2-3 --individuals 5 --effect 1,0 \
    --replicates 1 --sample-size 100 --interval 1 --burnin 50 --pilot-runs 0 --prefix env \
    --threads 1 >env.out 2>&1 || fail "a study of an environment table failed: $(cat env.out)"
awk -F'\t' '$4 == "temperature" && $5 == "alpha_1" { found = 1 } END { exit !found }' env_power.tsv ||
    fail "the power table does not name the environment table's factor: $(cat env_power.tsv)"

# Refusals.
# A second process on a study that runs is refused; SIGTERM stops the first.
"$TARVEK" power "${base[@]}" --replicates 100000 --prefix busy --threads 1 --quiet 2>busy.err &
pid=$!
for _ in $(seq 1 600); do
    [ -s busy_replicates.tsv.lock ] && break
    sleep 0.1
done
expect 1 "Another" "$TARVEK" power "${base[@]}" --replicates 100000 --prefix busy --quiet
kill -TERM "$pid"
wait "$pid"
[ $? -eq 130 ] || fail "a study stopped by SIGTERM does not exit with 130"
expect 1 "made for another design" "$TARVEK" power "${design[@]}" --a0 -2 --prefix whole --quiet
expect 2 "give FROM:TO:COUNT" "$TARVEK" power --grid 0:1 --quiet
expect 2 "is not a number" "$TARVEK" power --effect 0.5,x --quiet
expect 2 "give K/N" power --shard 2/2 --quiet
expect 2 "not both" "$TARVEK" power --environment env.csv --factor-file env.csv --quiet
expect 2 "more effects\|values for 2 factors" "$TARVEK" power --effect 1,2,3 --quiet
exit $failed
