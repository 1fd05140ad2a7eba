#!/usr/bin/env bash
# Command-line cases: each checks the exit code and what the files hold.
set -u
tarvek=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
passed=0

check() {  # check NAME CONDITION...
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $name" >&2
        failures=$((failures + 1))
    fi
}

expect_exit() {  # expect_exit NAME CODE COMMAND...
    local name=$1 code=$2
    shift 2
    "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null
    local got=$?
    if [ "$got" -ne "$code" ]; then
        echo "--- $name: exit $got, expected $code" >&2
        cat "$work/out.txt" "$work/err.txt" >&2
    fi
    check "$name" [ "$got" -eq "$code" ]
}

geno=(--genotypes "$data/alleles.txt" --factors "$data/factors.txt")
short=(--sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50)

# Help and usage
expect_exit "help" 0 "$tarvek" --help
expect_exit "run help" 0 "$tarvek" run --help
expect_exit "no command" 2 "$tarvek"
expect_exit "unknown option" 2 "$tarvek" run --no-such-option
expect_exit "not a number" 2 "$tarvek" run --interval x

# check
expect_exit "check without its output directory" 1 "$tarvek" check "${geno[@]}" --outdir "$work/checked"
check "check: no output directory yet is a file failure" grep -q "Could not open file" "$work/err.txt"
mkdir -p "$work/checked"
expect_exit "check" 0 "$tarvek" check "${geno[@]}" --outdir "$work/checked"
check "check report" [ -f "$work/checked/output_Verif.txt" ]
check "check summary" grep -q "2 loci, 3 populations and 2 factors" "$work/out.txt"
check "report has CR LF" grep -q $'^There are 2 loci.\r$' "$work/checked/output_Verif.txt"
expect_exit "check missing file" 1 "$tarvek" check --genotypes "$work/none.txt" --factors "$data/factors.txt"
check "missing file message" grep -q "^Could not open file$" "$work/err.txt"
check "missing file path" grep -q "none.txt: No such file" "$work/err.txt"
expect_exit "check bad genotypes" 1 "$tarvek" check --genotypes "$data/bad_alleles.txt" --factors "$data/factors.txt"
check "reader message" grep -q "Could not find allele count for population 1 at locus 2" "$work/err.txt"

# run: settings refused before anything is touched
expect_exit "interval 0" 2 "$tarvek" run "${geno[@]}" --interval 0
expect_exit "var-prop-p 0" 2 "$tarvek" run "${geno[@]}" --var-prop-p 0
expect_exit "var-alpha negative" 2 "$tarvek" run "${geno[@]}" --var-alpha -1
expect_exit "rates with a short run" 2 "$tarvek" run "${geno[@]}" --sample-size 4 --interval 5 --burnin 0 --acceptance-rates
expect_exit "too many iterations" 2 "$tarvek" run "${geno[@]}" --sample-size 2000000 --interval 2000
check "nothing written" [ ! -e output.fst ]

# run: complete, repeatable
expect_exit "run" 0 "$tarvek" run "${geno[@]}" "${short[@]}" --seed 7 --prefix a --allele-frequencies --acceptance-rates --pilot-report
check "seed printed" grep -q "^Seed: 7$" "$work/out.txt"
check "total time" grep -q "^Total time: [0-9]*h[0-9]*m[0-9]*s$" "$work/out.txt"
check "rows" [ "$(wc -l <a.fst)" -eq 19 ]
check "frq rows" [ "$(wc -l <a.frq)" -eq 19 ]
check "rate rows" [ "$(wc -l <a_AccRte.txt)" -eq 50 ]
check "pilot report" [ "$(wc -l <a_prop.txt)" -eq 8 ]
expect_exit "run again" 0 "$tarvek" run "${geno[@]}" "${short[@]}" --seed 7 --prefix b --allele-frequencies --quiet --force
check "same seed, same rows" cmp -s a.fst b.fst
check "same seed, same frequencies" cmp -s a.frq b.frq
check "quiet" [ ! -s "$work/err.txt" ]

# run: the overwrite question answered No without a terminal
cp a.fst before.fst
expect_exit "no overwrite" 1 "$tarvek" run "${geno[@]}" "${short[@]}" --seed 8 --prefix a
check "file untouched" cmp -s a.fst before.fst
check "says why" grep -q "force" "$work/err.txt"
expect_exit "force" 0 "$tarvek" run "${geno[@]}" "${short[@]}" --seed 8 --prefix a --force --quiet

# summarize: the runs above (3 populations, 2 factors and their interaction)
expect_exit "summarize" 0 "$tarvek" summarize a.fst --factors "$data/factors.txt"
check "summary names the file" grep -q "^Posterior summary of a.fst$" "$work/out.txt"
check "summary names the factors" grep -q "temperature + altitude" "$work/out.txt"
check "summary layout" grep -q "3 populations, 2 factors and their interaction" "$work/out.txt"
expect_exit "summarize tsv" 0 "$tarvek" summarize a.fst --factors "$data/factors.txt" --format tsv
check "tsv header" grep -q $'^kind\tname\tlabel\tdraws' "$work/out.txt"
check "tsv every row 12 fields" awk -F'\t' 'NF != 12 { exit 1 }' "$work/out.txt"
check "tsv parameters" [ "$(grep -c '^parameter' "$work/out.txt")" -eq 8 ]
expect_exit "summarize json" 0 "$tarvek" summarize a.fst --nb-factors 2 --format json
check "json layout" grep -q '"populations": 3,' "$work/out.txt"
expect_exit "summarize two chains" 0 "$tarvek" summarize a.fst b.fst --nb-factors 2 --interaction --burnin-rows 2
check "two chains, R-hat" grep -q "R-hat" "$work/out.txt"
check "two chains, rows" grep -q "^34 rows in 2 chains" "$work/out.txt"
expect_exit "summarize without factor count" 2 "$tarvek" summarize a.fst
expect_exit "summarize bad format" 2 "$tarvek" summarize a.fst --nb-factors 2 --format xml
expect_exit "summarize interaction needs 2 factors" 2 "$tarvek" summarize a.fst --nb-factors 3 --interaction
expect_exit "summarize missing file" 1 "$tarvek" summarize none.fst --nb-factors 2
check "missing file named" grep -q "none.fst does not exist" "$work/err.txt"
expect_exit "summarize wrong factor count" 1 "$tarvek" summarize a.fst --nb-factors 1
check "misfit at line 1" grep -q "^a.fst, line 1:" "$work/err.txt"
expect_exit "summarize burn-in too long" 1 "$tarvek" summarize a.fst --nb-factors 2 --burnin-rows 19

# simulate: a data set that reads back, repeatable, never overwritten silently
expect_exit "simulate" 0 "$tarvek" simulate --populations 5 --loci 7 --snp --factors 3 --alpha 1,0,-0.5 --seed 3 --prefix sim
check "simulated files" [ -s sim_genotypes.txt ] && [ -s sim_factors.txt ] && [ -s sim_truth.json ]
check "true model" grep -q '"model": 6' sim_truth.json
expect_exit "check simulated" 0 "$tarvek" check --genotypes sim_genotypes.txt --factors sim_factors.txt --nb-factors 3
check "simulated summary" grep -q "7 loci, 5 populations and 3 factors" "$work/out.txt"
cp sim_genotypes.txt sim_first.txt
expect_exit "simulate exists" 1 "$tarvek" simulate --populations 5 --loci 7 --snp --seed 3 --prefix sim
expect_exit "simulate again" 0 "$tarvek" simulate --populations 5 --loci 7 --snp --factors 3 --alpha 1,0,-0.5 --seed 3 --prefix sim --force
check "same seed, same data" cmp -s sim_genotypes.txt sim_first.txt
expect_exit "simulate bad range" 2 "$tarvek" simulate --populations 5 --loci 7 --alleles 5-2
expect_exit "simulate too many effects" 2 "$tarvek" simulate --populations 5 --loci 7 --factors 1 --alpha 1,2

# run: Ctrl-C winds down with whole rows and exit 130
"$tarvek" run "${geno[@]}" --sample-size 100000000 --interval 1 --burnin 0 --pilot-runs 0 \
    --seed 9 --prefix long --quiet >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    [ -s long.fst ] && break
    sleep 0.1
done
kill -INT "$pid"
wait "$pid"
code=$?
check "stopped exit code" [ "$code" -eq 130 ]
check "stopped rows whole" [ "$(tail -c 2 long.fst | od -An -c | tr -d ' ')" = '\r\n' ]

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
