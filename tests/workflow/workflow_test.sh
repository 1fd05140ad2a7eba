#!/usr/bin/env bash
# The Snakemake workflow of workflow/, run as its README says:
#   workflow_test.sh TARVEK REPOSITORY
# runs the shipped example into a temporary folder with the built program and checks
# summary/analyses.tsv and the seeds of the chains; a second start must find nothing to do.
# When the program can resume a stopped run (`tarvek resume`), a chain stopped with SIGTERM
# must leave its checkpoint and the next start must resume it to a whole results file.
# Exit code 77 (skipped) without snakemake.
set -u
TARVEK=$(realpath -- "$1")
REPO=$(realpath -- "$2")
if ! command -v snakemake >/dev/null; then
    echo "snakemake is not installed (scripts/bootstrap installs it): skipped"
    exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

cd "$REPO" || exit 2
out=$tmp/example
if ! snakemake -s workflow/Snakefile --configfile workflow/example.yaml --cores 2 \
    --directory "$out" --config tarvek="$TARVEK" >"$tmp/first.log" 2>&1; then
    cat "$tmp/first.log" >&2
    echo "FAILED: the example workflow did not complete" >&2
    exit 1
fi

table=$out/summary/analyses.tsv
if [ ! -s "$table" ]; then
    fail "$table is missing"
else
    # A header, one row per analysis; model probabilities in [0, 1] summing to 1, inclusion
    # probabilities in [0, 1], a finite largest R-hat.
    awk -F'\t' '
        NR == 1 {
            for (i = 1; i <= NF; i++) {
                column[i] = $i
                if ($i ~ /^model_[0-9]+$/) models++
                if ($i ~ /^inclusion_/) terms++
                if ($i == "max_rhat") rhat = i
            }
            if ($1 != "analysis" || models == 0 || terms == 0 || !rhat) {
                print "bad header: " $0; bad = 1
            }
            next
        }
        {
            rows++
            names = names " " $1
            sum = 0
            for (i = 1; i <= NF; i++) {
                if (column[i] ~ /^(model_|inclusion_)/ && $i != "NA") {
                    if ($i !~ /^[0-9.eE+-]+$/ || $i < 0 || $i > 1) {
                        print $1 ": " column[i] " = " $i " is not a probability"; bad = 1
                    }
                }
                if (column[i] ~ /^model_/) sum += $i
            }
            if (sum < 0.999999 || sum > 1.000001) {
                print $1 ": the model probabilities sum to " sum; bad = 1
            }
            if ($rhat !~ /^[0-9.eE+-]+$/ || $rhat < 0.9 || $rhat > 100) {
                print $1 ": the largest R-hat " $rhat " is not a finite R-hat"; bad = 1
            }
        }
        END {
            if (rows != 2) { print rows " analyses, expected 2"; bad = 1 }
            if (names != " alleles-both snps-both") { print "analyses:" names; bad = 1 }
            exit bad
        }' "$table" >&2 || fail "$table does not hold what it should:"$'\n'"$(cat "$table")"
fi

# Chain k runs with (seed + 1000003 (k - 1)) mod 2^32; the example's seed is 2026.
for analysis in alleles-both snps-both; do
    for chain in 1 2; do
        record=$out/runs/$analysis/chain${chain}_run.txt
        expected=$(((2026 + 1000003 * (chain - 1)) % 4294967296))
        tr -d '\r' <"$record" 2>/dev/null | grep -qx "seed: $expected" ||
            fail "$record does not hold seed: $expected"
    done
done

if ! snakemake -s workflow/Snakefile --configfile workflow/example.yaml --cores 2 \
    --directory "$out" --config tarvek="$TARVEK" >"$tmp/second.log" 2>&1; then
    fail "the second start failed: $(cat "$tmp/second.log")"
elif ! grep -q "Nothing to be done" "$tmp/second.log"; then
    fail "the second start did something: $(cat "$tmp/second.log")"
fi

# The README's command with the program named relative to the repository, run from there.
relative=$(realpath --relative-to="$REPO" "$TARVEK")
if ! snakemake -s workflow/Snakefile --configfile workflow/example.yaml --cores 2 \
    --directory "$tmp/relative" --config tarvek="$relative" --dry-run >"$tmp/relative.log" 2>&1
then
    fail "--config tarvek=$relative from the repository: $(cat "$tmp/relative.log")"
fi

# Factors named as users name the columns of their tables: one letter, "=", brackets,
# blanks. The table of all analyses shows the names, and each run reads its factors.
names=$tmp/names
mkdir -p "$names"
{
    printf 'population,x,"a=b [c]", mean temp \n'
    tail -n +2 "$REPO/examples/snps_environment.csv" | tr -d '\r' |
        awk -F, -v OFS=, '{ print $1, $2, $3, $2 + $3 }'
} >"$names/env.csv"
cat >"$names/config.yaml" <<EOF
seed: 3
chains: 1
checkpoint_minutes: null
run: {sample_size: 20, interval: 2, burnin: 20, pilot_runs: 0, pilot_length: 20,
      precision: double, threads: 1}
datasets:
  snps: {vcf: $REPO/examples/snps.vcf.gz, popmap: $REPO/examples/snps_popmap.txt,
         environment: $names/env.csv}
factor_sets:
  odd: {factors: ["a=b [c]", x], interaction: true}
  short: {factors: [x]}
EOF
if ! snakemake -s workflow/Snakefile --configfile "$names/config.yaml" --cores 2 \
    --directory "$names/out" --config tarvek="$TARVEK" >"$tmp/names.log" 2>&1; then
    fail "the workflow of factors with odd names did not complete: $(cat "$tmp/names.log")"
else
    cut -f 1,4 "$names/out/summary/analyses.tsv" | tail -n +2 >"$tmp/names.tsv"
    printf 'snps-odd\ta=b [c],x\nsnps-short\tx\n' | cmp -s - "$tmp/names.tsv" ||
        fail "the table of analyses does not name the factors: $(cat "$tmp/names.tsv")"
    "$TARVEK" summarize "$names/out/runs/snps-odd/chain1.fst" \
        --factors "$names/out/inputs/snps-odd/factors.txt" >"$tmp/names_summary.txt" 2>&1 &&
        grep -qF 'alpha_1 (a=b [c])' "$tmp/names_summary.txt" &&
        grep -qF 'alpha_2 (x)' "$tmp/names_summary.txt" ||
        fail "the summary does not name the factors: $(cat "$tmp/names_summary.txt")"
    # The analysis's summary labels the populations as the popmap does.
    grep -qP '^parameter\tF_3\tpop3\t' "$names/out/summary/snps-odd.tsv" ||
        fail "the summary table does not label the populations: $(grep F_3 "$names/out/summary/snps-odd.tsv")"
fi

# Resuming, when the program can: its list of commands holds resume.
if ! "$TARVEK" --help 2>/dev/null | grep -qE '^ +resume +'; then
    echo "tarvek resume is not available: the resume part is skipped"
    exit "$failed"
fi

# One chain long enough (seconds) to be stopped while it samples.
cat >"$tmp/long.yaml" <<EOF
seed: 7
chains: 1
checkpoint_minutes: 10
run: {sample_size: 5000, interval: 5, burnin: 500, pilot_runs: 1, pilot_length: 100,
      precision: double, threads: 1}
datasets:
  alleles: {genotypes: $REPO/examples/alleles.txt, factors: $REPO/examples/factors.txt}
EOF
long=$tmp/long
results=$long/runs/alleles-all/chain1.fst
checkpoint=$long/runs/alleles-all/chain1.ckpt
start_long() {
    snakemake -s workflow/Snakefile --configfile "$tmp/long.yaml" --cores 1 \
        --directory "$long" --config tarvek="$TARVEK" "$@"
}

# The `tarvek run` of a chain in the session started by setsid (its process id, from /proc;
# its command name may change, its arguments do not).
tarvek_in_session() {
    local session=$1 stat fields argv i
    for stat in /proc/[0-9]*/stat; do
        read -r -a fields <"$stat" 2>/dev/null || continue
        [ "${fields[5]}" = "$session" ] || continue
        mapfile -d '' -t argv <"${stat%/stat}/cmdline" 2>/dev/null || continue
        for ((i = 0; i + 2 < ${#argv[@]}; i++)); do
            if [ "${argv[i]}" = "$TARVEK" ] && [ "${argv[i + 1]}" = run ] &&
                [ "${argv[i + 2]}" != --help ]; then
                echo "${fields[0]}"
                return 0
            fi
        done
    done
    return 1
}

setsid snakemake -s workflow/Snakefile --configfile "$tmp/long.yaml" --cores 1 \
    --directory "$long" --config tarvek="$TARVEK" >"$tmp/stopped.log" 2>&1 &
pid=$!
# Wait until the chain has written rows, then stop it as a scheduler would.
stopped=0
for _ in $(seq 1 600); do
    if [ -s "$results" ] && [ "$(wc -l <"$results")" -ge 10 ]; then
        if chain_pid=$(tarvek_in_session "$pid"); then
            kill -TERM "$chain_pid" && stopped=1
        fi
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
wait "$pid"
code=$?
if [ "$stopped" -ne 1 ]; then
    fail "the long chain could not be stopped while sampling: $(cat "$tmp/stopped.log")"
    exit 1
fi
[ "$code" -ne 0 ] || fail "the workflow whose chain was stopped ended with exit code 0"
[ -f "$checkpoint" ] || fail "the stopped chain left no $checkpoint"
rows_before=$(wc -l <"$results")

if ! start_long >"$tmp/resumed.log" 2>&1; then
    fail "the start after the stop failed: $(cat "$tmp/resumed.log")"
fi
log=$long/logs/run/alleles-all/chain1.log
grep -q "resumed from" "$long/runs/alleles-all/chain1.done" 2>/dev/null ||
    fail "the chain did not resume: $(cat "$log")"
[ ! -e "$checkpoint" ] || fail "the completed chain left $checkpoint"
# A whole chain: 4999 rows (burn-in 500 is a multiple of the interval), iterations rising.
awk -v before="$rows_before" '
    { if (NR > 1 && $1 + 0 <= last) { print "row " NR " repeats iteration " $1; bad = 1 }
      last = $1 + 0 }
    END { if (NR != 4999) { print NR " rows (" before " before the stop), expected 4999"; bad = 1 }
          exit bad }' "$results" >&2 || fail "$results is not the whole chain"
# A power study alone in its config, spread over 3 shards and merged: the same summary as
# the study run in one process.
power_config=$tmp/power.yaml
cat >"$power_config" <<EOF
tarvek: $TARVEK
power:
  shards: 3
  options: [--populations, 5, --loci, 8, --alleles, 2-4, --individuals, 8, --grid, "0:2:2",
            --replicates, 6, --sample-size, 100, --interval, 2, --burnin, 100,
            --pilot-runs, 1, --pilot-length, 100]
EOF
power_out=$tmp/power
if ! snakemake -s workflow/Snakefile --configfile "$power_config" --cores 2 \
    --directory "$power_out" >"$tmp/power.log" 2>&1; then
    fail "the power workflow did not complete: $(tail -20 "$tmp/power.log")"
fi
(cd "$tmp" && "$TARVEK" power --populations 5 --loci 8 --alleles 2-4 --individuals 8 \
    --grid 0:2:2 --replicates 6 --sample-size 100 --interval 2 --burnin 100 --pilot-runs 1 \
    --pilot-length 100 --prefix direct --quiet) || fail "the power study in one process failed"
cmp -s "$power_out/power/study_power.tsv" "$tmp/direct_power.tsv" ||
    fail "the power workflow's summary differs from the study run in one process"
exit "$failed"

