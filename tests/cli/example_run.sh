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
# 16 populations: column 20 is the model, 22 alpha_1, 23 alpha_2.
awk '
    { n++; if ($20 == 2 || $20 == 4 || $20 == 5) with1++; if ($20 == 2) only1++;
      if ($22 != 0) { s1 += $22; n1++ } if ($23 != 0) n2++ }
    END {
        printf "rows %d, models with factor 1 %.3f, model 2 %.3f, alpha_1 %.3f, factor 2 in %.3f\n",
               n, with1 / n, only1 / n, s1 / n1, n2 / n
        ok = n == 999 && with1 / n > 0.95 && only1 / n > 0.6 && s1 / n1 > 0.4 && n2 / n < 0.4
        if (ok) print "1 passed, 0 failed"; else print "0 passed, 1 failed"
        exit !ok
    }' "$work/ex.fst"
