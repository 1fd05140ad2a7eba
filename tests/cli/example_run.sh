#!/usr/bin/env bash
# The example data set has an effect of factor 1 and none of factor 2: a short
# run must find it (alpha_1 clearly above 0, models with factor 1 favoured).
set -eu
tarvek=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tarvek" run --genotypes "$examples/alleles.txt" --factors "$examples/factors.txt" \
    --outdir "$work" --prefix ex --sample-size 1000 --interval 5 --burnin 5000 \
    --pilot-runs 5 --pilot-length 1000 --seed 11 --quiet >/dev/null
"$tarvek" summarize "$work/ex.fst" --factors "$examples/factors.txt" --format tsv >"$work/summary.tsv"
# Columns: kind, name, label, draws, probability, bayes_factor, mean, ...; the inclusion
# probability of a factor is the share of the models that hold it; "NA" counts as 0.
awk -F'\t' '
    $1 == "parameter" && $2 == "a0" { rows = $4 + 0 }
    $1 == "model" && $2 == "model_2" { only1 = $5 + 0 }
    $1 == "inclusion" && $2 == "alpha_1" { with1 = $5 + 0 }
    $1 == "inclusion" && $2 == "alpha_2" { with2 = $5 + 0 }
    $1 == "parameter" && $2 == "alpha_1" { mean1 = $7 + 0 }
    END {
        printf "rows %d, models with factor 1 %.3f, model 2 %.3f, alpha_1 %.3f, factor 2 in %.3f\n",
               rows, with1, only1, mean1, with2
        ok = rows == 999 && with1 > 0.95 && only1 > 0.6 && mean1 > 0.4 && with2 < 0.4
        if (ok) print "1 passed, 0 failed"; else print "0 passed, 1 failed"
        exit !ok
    }' "$work/summary.tsv"
