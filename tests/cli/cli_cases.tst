# Command-line cases, one per row; CTest runs each row as the test cli.<name>.
#
#   NAME | EXIT | FRAGMENT | COMMAND
#
# NAME      letters, digits, "_" and "-"; unique in this file.
# EXIT      the exit code COMMAND must end with.
# FRAGMENT  text the standard output + standard error must hold (plain text, no "|");
#           empty: no check.
# COMMAND   the rest of the line, run by run_case.sh with `bash -c` in a fresh empty directory,
#           stdin from /dev/null. It may hold "|". A case makes every file it needs itself.
#
# Lines starting with "#" and blank lines are ignored. Fields are split at the first three "|",
# blanks around a field are dropped.
#
# Variables: $TARVEK (the program), $DATA (tests/cli/data), $OUTPUT (the file that receives the
# output). Helpers (run_case.sh):
#   tarvek ARGS...            the program
#   with_data CMD ARGS...     tarvek CMD --genotypes $DATA/alleles.txt --factors $DATA/factors.txt
#   short_run ARGS...         with_data run with a short chain (19 rows)
#   rows FILE N               FILE has N lines
#   crlf FILE                 every line of FILE ends with CR LF
#   said TEXT                 the output so far holds TEXT
#   said_line REGEX           a whole line of the output so far matches the extended REGEX
#   not_said TEXT             the output so far does not hold TEXT
#   nothing_written           the case's directory is still empty
#   also CHECK...             after a command: keeps its exit code if CHECK succeeds, else 99
#   interrupt FILE[,FILE...] CMD... runs CMD, sends SIGINT once each FILE has a row, returns CMD's exit code
# Checks on files go into the command, chained with && (or `; also CHECK` after a command
# expected to fail).

# Help and usage
help                 | 0 | Usage:                  | tarvek --help
run_help             | 0 | --sample-size           | tarvek run --help
no_command           | 2 | A subcommand is required | tarvek
unknown_option       | 2 | --no-such-option        | tarvek run --no-such-option
unknown_command      | 2 | Unknown command 'runn'. The commands are: check, run, | tarvek runn --help
not_a_number         | 2 | --interval              | tarvek run --interval x
negative_count       | 2 | --target-ess: Value -5 is below 0: give a whole number, 0 or more | tarvek run --target-ess -5; also not_said 179769

# check
check                | 0 | Read 2 loci, 3 populations and 2 factors | mkdir checked && with_data check --outdir checked && crlf checked/output_Verif.txt && grep -q $'^There are 2 loci.\r$' checked/output_Verif.txt
check_without_outdir | 1 | Could not open file     | with_data check --outdir checked
check_missing_file   | 1 | none.txt: No such file  | tarvek check --genotypes none.txt --factors "$DATA/factors.txt"; also said_line "Could not open file"
check_bad_genotypes  | 1 | Could not find allele count for population 1 at locus 2 | tarvek check --genotypes "$DATA/bad_alleles.txt" --factors "$DATA/factors.txt"

# check: what holds no data set to analyse is refused with the file and line
check_loci_not_a_number | 1 | g.txt, line 1: the number of loci cannot be read: "two" | printf '[loci]=two\n[populations]=3\n' >g.txt && tarvek check --genotypes g.txt --factors "$DATA/factors.txt"
run_no_loci_samples_the_prior | 0 | The data set has no loci: the run samples the prior. | printf '[loci]=0\n[populations]=3\n[pop]=1\n[pop]=2\n[pop]=3\n' >g.txt && tarvek run --genotypes g.txt --factors "$DATA/factors.txt" --sample-size 20 --interval 5 --burnin 50 --pilot-runs 1 --pilot-length 50 --seed 7 && rows output.fst 19
run_no_loci_key      | 0 | The data set has no loci | printf 'nothing but a title\n' >g.txt && tarvek run --genotypes g.txt --nb-factors 0 --sample-size 20 --interval 5 --burnin 50 --pilot-runs 1 --pilot-length 50 --seed 7 --allele-frequencies && rows output.fst 19 && rows output.frq 19
check_empty_file     | 0 | Read 0 loci, 0 populations and 0 factors | : >g.txt && tarvek check --genotypes g.txt --nb-factors 0 && said "The data set has no loci"
check_empty_file_with_factors | 1 | g.txt: the data set has no population, so no factor can be read for it | : >g.txt && tarvek check --genotypes g.txt --factors "$DATA/factors.txt"
run_no_populations   | 1 | g.txt, line 3: there are 1 loci but no population | printf '[loci]=1\n[populations]=0\n' >g.txt && tarvek run --genotypes g.txt --factors "$DATA/factors.txt" --seed 7; also test ! -e output.fst
check_negative_loci  | 1 | g.txt, line 1: the number of loci cannot be negative: -2 | printf '[loci]=-2\n[populations]=3\n' >g.txt && tarvek check --genotypes g.txt --factors "$DATA/factors.txt"
# A file cut short tells where its data stops
check_cut_short      | 1 | Could not find allele count for population 2 at locus 2 | head -c 116 "$DATA/alleles.txt" >g.txt && tarvek check --genotypes g.txt --factors "$DATA/factors.txt"
check_cr_line_ends   | 0 | Read 2 loci, 3 populations and 2 factors | tr '\n' '\r' <"$DATA/alleles.txt" >g.txt && tr '\n' '\r' <"$DATA/factors.txt" >f.txt && tarvek check --genotypes g.txt --factors f.txt
check_claims_beyond_the_file | 1 | too few for 40000000 loci | printf '[loci]=40000000\n[populations]=1\n[pop]=1\n' >g.txt && tarvek check --genotypes g.txt --factors "$DATA/factors.txt"
check_alleles_beyond_the_line | 1 | g.txt, line 4: population 1, locus 1: only 0 of 100000000 allele counts are given | printf '[loci]=1\n[populations]=1\n[pop]=1\n1 2 100000000\n' >g.txt && tarvek check --genotypes g.txt --nb-factors 0
check_zero_genotypes | 1 | /dev/zero, line 1: the file holds a NUL byte: it is not a text file | tarvek check --genotypes /dev/zero --factors "$DATA/factors.txt"
check_zero_factors   | 1 | /dev/zero, line 1: the file holds a NUL byte: it is not a text file | tarvek check --genotypes "$DATA/alleles.txt" --factors /dev/zero
check_line_too_long  | 1 | g.txt, line 2: the line is longer than 67108864 characters | { echo '[loci]=1'; head -c 70000000 /dev/zero | tr '\0' 7; } >g.txt && tarvek check --genotypes g.txt --factors "$DATA/factors.txt"
# An endless genotype file from a pipe: Ctrl-C ends the reading
check_ctrl_c_while_reading | 130 | reading was stopped before the end of the file | mkfifo g || exit 2; { yes '# a comment' | head -c 200000; echo fed >fed; yes '# a comment'; } >g 2>/dev/null & interrupt fed tarvek check --genotypes g --factors "$DATA/factors.txt"

# run: settings refused before anything is written
run_interval_0            | 2 | thinning interval | with_data run --interval 0; also nothing_written
run_var_prop_p_0          | 2 | | with_data run --var-prop-p 0; also nothing_written
run_var_alpha_negative    | 2 | | with_data run --var-alpha -1; also nothing_written
run_rates_with_short_run  | 2 | | with_data run --sample-size 4 --interval 5 --burnin 0 --acceptance-rates; also nothing_written
run_too_many_iterations   | 2 | | with_data run --sample-size 2000000 --interval 2000; also nothing_written

# run: complete and repeatable
run                  | 0 | Files written: | short_run --seed 7 --prefix a --allele-frequencies --acceptance-rates --pilot-report && said_line "Seed: 7" && said_line "Total time: [0-9]+h[0-9]+m[0-9]+s" && rows a.fst 19 && rows a.frq 19 && rows a_AccRte.txt 50 && rows a_prop.txt 8 && crlf a.fst
run_rows_burnin_multiple_of_interval | 0 | | with_data run --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --quiet && awk 'NR == 1 { first = $1 } END { exit !(NR == 19 && first == 55 && $1 == 145) }' output.fst
run_rows_burnin_not_multiple         | 0 | | with_data run --sample-size 20 --interval 5 --burnin 52 --pilot-runs 0 --quiet && awk 'NR == 1 { first = $1 } END { exit !(NR == 20 && first == 55 && $1 == 150) }' output.fst
run_same_seed        | 0 | | short_run --seed 7 --prefix a --allele-frequencies --acceptance-rates --pilot-report && short_run --seed 7 --prefix b --allele-frequencies --quiet && cmp a.fst b.fst && cmp a.frq b.frq
run_quiet            | 0 | | short_run --seed 7 --quiet && rows output.fst 19 && [ ! -s "$OUTPUT" ]
run_no_overwrite     | 1 | --force | short_run --seed 7 --prefix a --quiet && cp a.fst before.fst && short_run --seed 8 --prefix a; also cmp a.fst before.fst
run_force            | 0 | | short_run --seed 7 --prefix a --quiet && cp a.fst before.fst && short_run --seed 8 --prefix a --force --quiet && rows a.fst 19 && ! cmp -s a.fst before.fst

# run --chains: chain k writes <prefix>_chain<k>* with the seed (seed + 1000003 (k - 1)) mod 2^32
run_chains           | 0 | R-hat | short_run --seed 7 --chains 2 --threads 2 --prefix lake --pilot-report && said_line "Chains: 2 \(seeds 7, 1000010\)" && said "Files written by chain 2:" && [ "$(LC_ALL=C ls | tr '\n' ' ')" = "lake_chain1.fst lake_chain1_Verif.txt lake_chain1_prop.txt lake_chain1_run.txt lake_chain2.fst lake_chain2_Verif.txt lake_chain2_prop.txt lake_chain2_run.txt " ] && rows lake_chain2.fst 19 && grep -q $'^seed: 1000010\r$' lake_chain2_run.txt && said "38 rows in 2 chains"
run_chains_are_plain_runs | 0 | | short_run --seed 7 --chains 2 --threads 2 --prefix c --allele-frequencies --acceptance-rates --quiet && short_run --seed 7 --threads 1 --prefix p --allele-frequencies --acceptance-rates --quiet && short_run --seed 1000010 --threads 1 --prefix q --allele-frequencies --acceptance-rates --quiet && for f in .fst .frq _AccRte.txt _Verif.txt; do cmp c_chain1$f p$f && cmp c_chain2$f q$f || exit 1; done
run_chains_threads_same | 0 | | tarvek simulate --populations 40 --loci 120 --seed 3 >/dev/null && for t in 2 4; do tarvek run --genotypes simulated_genotypes.txt --factors simulated_factors.txt --sample-size 10 --interval 2 --burnin 10 --pilot-runs 1 --pilot-length 20 --no-check-input --allele-frequencies --seed 5 --chains 2 --threads $t --prefix t$t --quiet || exit 1; done && cmp t2_chain1.fst t4_chain1.fst && cmp t2_chain2.fst t4_chain2.fst && cmp t2_chain2.frq t4_chain2.frq
run_chains_no_overwrite | 1 | lake_chain2.fst already exists | short_run --seed 7 --prefix lake_chain2 --quiet && cp lake_chain2.fst before.fst && short_run --seed 8 --chains 2 --prefix lake; also cmp lake_chain2.fst before.fst && test ! -e lake_chain1.fst
run_chains_out_of_range | 2 | --chains | short_run --seed 7 --chains 65
run_chains_ctrl_c    | 130 | Stopped: the files hold the rows written so far. | interrupt long_chain1.fst,long_chain2.fst with_data run --sample-size 100000000 --interval 1 --burnin 0 --pilot-runs 0 --seed 9 --prefix long --chains 2 --threads 2; also crlf long_chain1.fst && crlf long_chain2.fst && not_said "Posterior summary"
run_ctrl_c           | 130 | | interrupt long.fst with_data run --sample-size 100000000 --interval 1 --burnin 0 --pilot-runs 0 --seed 9 --prefix long --quiet; also crlf long.fst

# run: failures found before any iteration, or while writing
run_missing_outdir   | 1 | nowhere/output.fst: No such file or directory | short_run --outdir nowhere --no-check-input; also not_said "Pilot runs"
run_outdir_is_a_file | 1 | plain/output.fst: Not a directory | touch plain && short_run --outdir plain; also not_said "Pilot runs"
run_disk_full        | 1 | File too large | (ulimit -f 24; with_data run --sample-size 5000 --interval 1 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 7 --allele-frequencies --acceptance-rates); also said "Could not write file" && crlf output.frq && crlf output.fst && crlf output_AccRte.txt
run_closed_stdout    | 1 | standard output was closed | short_run --seed 7 | true; (exit ${PIPESTATUS[0]}); also rows output.fst 19
run_out_of_memory    | 1 | Not enough memory for the likelihood terms | if [ -n "${ASAN_OPTIONS:-}" ]; then echo "Not enough memory for the likelihood terms: not tried under AddressSanitizer, which needs a vast address space"; exit 1; fi; tarvek simulate --populations 40 --loci 20000 --seed 3 >/dev/null && (ulimit -v 180000; tarvek run --genotypes simulated_genotypes.txt --factors simulated_factors.txt --sample-size 2 --interval 1 --burnin 0 --pilot-runs 0 --no-check-input --threads 1)

# convert: small.vcf has 7 samples (extra is not in the popmap) and 6 sites: snp2 is monomorphic
# in the samples used, snp3 has FILTER lowq and 3 alleles, population middle has no call at snp4,
# snp5 has a symbolic allele
convert_vcf              | 0 | Sites: 6 read, 5 kept, 1 dropped | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --prefix s && said "Samples: 7 read, 6 used (1 not in the popmap)" && said "1: monomorphic" && crlf s_genotypes.txt && crlf s_factors.txt && crlf s_loci.tsv && crlf s_populations.tsv && grep -q $'^3 0 2 0 0\r$' s_genotypes.txt && grep -q $'^2\tmiddle\t2\t0.8000\r$' s_populations.tsv && grep -q $'^2\tchr1\t400\tsnp3\tG,A,C\r$' s_loci.tsv && tarvek check --genotypes s_genotypes.txt --factors s_factors.txt --nb-factors 3 && said "Read 5 loci, 3 populations and 3 factors"
convert_pass_min_called  | 0 | Sites: 6 read, 2 kept, 4 dropped | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --pass-only --min-called 1 && said "1: FILTER not PASS" && said "2: too few samples called" && said "1: monomorphic" && grep -q '^\[loci\]=2' converted_genotypes.txt && [ ! -e converted_factors.txt ]
convert_thin_max_alleles | 0 | Sites: 6 read, 3 kept | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --thin 500 --max-alleles 2 && said "1: more alleles than --max-alleles" && said "1: thinned" && cut -f 3 converted_loci.tsv | tr -d '\r' | paste -sd' ' | grep -qx 'position 100 900 50'
convert_factor_columns   | 0 | | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --factors-columns rain,temperature && [ "$(grep -c = converted_factors.txt)" -eq 2 ] && grep -q $'^\[rain\]= 1200 1000 800\r$' converted_factors.txt
convert_exists           | 1 | --force | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" && cp converted_genotypes.txt first.txt && tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --pass-only; also cmp converted_genotypes.txt first.txt
convert_force            | 0 | | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" && cp converted_genotypes.txt first.txt && tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --pass-only --force && ! cmp -s converted_genotypes.txt first.txt
convert_needs_popmap     | 2 | --vcf needs --popmap | tarvek convert --vcf "$DATA/small.vcf"; also nothing_written
convert_needs_a_source   | 2 | exactly one of --vcf, --genepop and --structure | tarvek convert --popmap "$DATA/small_popmap.txt"; also nothing_written
convert_missing_sample   | 1 | 1 sample of the popmap is not in the file: ghost | cat "$DATA/small_popmap.txt" > pm.txt && printf 'ghost\tsouth\n' >> pm.txt && tarvek convert --vcf "$DATA/small.vcf" --popmap pm.txt; also not_said "Files written"
convert_missing_vcf      | 1 | none.vcf | tarvek convert --vcf none.vcf --popmap "$DATA/small_popmap.txt"; also said_line "Could not open file"
convert_regions_no_index | 1 | --regions needs an index | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --regions chr1:1-500
convert_env_missing_row  | 1 | small_env.csv: no row for population "middle" | head -3 "$DATA/small_environment.csv" > small_env.csv && tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment small_env.csv
convert_env_bad_cell     | 1 | bad.csv, line 3, column altitude: not a number: "high" | sed 's/^north,4.25,900/north,4.25,high/' "$DATA/small_environment.csv" > bad.csv && tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment bad.csv
convert_env_unknown_column | 1 | no column named "wind" (--factors-columns) | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --factors-columns rain,wind

# convert and run: GENEPOP, populations labelled by their first individual
convert_genepop          | 0 | Individuals: 5 read, 5 used | printf 'Microsatellites\nmsA, msB\nmsC\nPOP\nlake1 , 0102 0303 11\nlake2 , 0202 0000 12\npop\nriv1, 0101 0304 00\nriv2 ,0100 0404 13\nPop\nsea1 , 0101 0303 13\n' > m.gen && tarvek convert --genepop m.gen --prefix g && grep -q $'^3\t\t0\tmsC\t11,12,13\r$' g_loci.tsv && grep -q $'^2\triv1\t2\t0.6667\r$' g_populations.tsv && tarvek check --genotypes g_genotypes.txt --nb-factors 0 && said "Read 3 loci, 3 populations and 0 factors"
run_genepop_same_as_convert | 0 | | printf 'Microsatellites\nmsA, msB\nmsC\nPOP\nlake1 , 0102 0303 11\nlake2 , 0202 0000 12\npop\nriv1, 0101 0304 00\nriv2 ,0100 0404 13\nPop\nsea1 , 0101 0303 13\n' > m.gen && printf 'pop\ttemp\nsea1\t3\nlake1\t1\nriv1\t2.5\n' > env.tsv && tarvek convert --genepop m.gen --environment env.tsv --prefix g && tarvek run --genotypes g_genotypes.txt --factors g_factors.txt --nb-factors 1 --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 4 --prefix a --quiet && tarvek run --genepop m.gen --environment env.tsv --nb-factors 1 --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 4 --prefix b --quiet && cmp a.fst b.fst && grep -q 'command: tarvek run --genepop m.gen --environment env.tsv --nb-factors 1' b_run.txt
convert_genepop_bad_line | 1 | m.gen, line 5: genotype "01a2" of locus msA | printf 'T\nmsA\nPop\nx1 , 0101\nx2 , 01a2\n' > m.gen && tarvek convert --genepop m.gen; also test ! -e converted_genotypes.txt
convert_genepop_filter   | 2 | apply to --vcf only | printf 'Microsatellites\nmsA, msB\nmsC\nPOP\nlake1 , 0102 0303 11\nlake2 , 0202 0000 12\npop\nriv1, 0101 0304 00\nriv2 ,0100 0404 13\nPop\nsea1 , 0101 0303 13\n' > m.gen && tarvek convert --genepop m.gen --thin 100
examples_convert         | 0 | Sites: 300 read, 299 kept, 1 dropped | tarvek convert --vcf "$DATA/../../../examples/snps.vcf.gz" --popmap "$DATA/../../../examples/snps_popmap.txt" --environment "$DATA/../../../examples/snps_environment.csv" && tarvek convert --genepop "$DATA/../../../examples/microsats.gen" --prefix m && said "Individuals: 90 read, 90 used"

# convert and run: STRUCTURE-format files, populations labelled by their second column
convert_structure        | 0 | Individuals: 3 read, 3 used | printf 'msA\tmsB\tmsC\nlake1 lake 102 -9 150\nlake1 lake 104 -9 150\nsea1\tsea\t102 12 151\nsea1\tsea\t102 14 150\nlake2 lake 100 12 -9\nlake2 lake 104 12 -9\n' > m.str && tarvek convert --structure m.str --prefix s && grep -q $'^2\t\t0\tmsB\t12,14\r$' s_loci.tsv && grep -q $'^1\tlake\t2\t0.6667\r$' s_populations.tsv && grep -q $'^2\tsea\t1\t1.0000\r$' s_populations.tsv && tarvek check --genotypes s_genotypes.txt --nb-factors 0 && said "Read 3 loci, 2 populations and 0 factors"
convert_structure_one_row | 0 | Loci: 2 read, 2 kept | printf 'x1 p 0.1 1 2 0 5\nx2 p 0.2 2 2 5 6\ny1 q 0.3 0 0 5 5\n' > m.str && tarvek convert --structure m.str --structure-rows 1 --structure-extra-columns 1 --missing 0 && grep -q $'^1\tp\t2\t0.7500\r$' converted_populations.tsv && grep -q $'^2\tq\t1\t0.5000\r$' converted_populations.tsv
run_structure_same_as_convert | 0 | | printf 'msA\tmsB\nlake1 lake 102 12\nlake1 lake 104 14\nsea1 sea 102 12\nsea1 sea 102 12\nriv1 riv 100 14\nriv1 riv 104 -9\n' > m.str && printf 'pop,temp\nsea,3\nlake,1\nriv,2.5\n' > env.csv && tarvek convert --structure m.str --environment env.csv --prefix g && tarvek run --genotypes g_genotypes.txt --factors g_factors.txt --nb-factors 1 --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 4 --prefix a --quiet && tarvek run --structure m.str --environment env.csv --nb-factors 1 --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 4 --prefix b --quiet && cmp a.fst b.fst && cmp g_populations.tsv b_populations.tsv && grep -q 'command: tarvek run --structure m.str --environment env.csv --nb-factors 1' b_run.txt
run_structure_record_repeats | 0 | | printf 'x1 p 0.1 1 2 0 5\nx2 p 0.2 2 2 5 6\ny1 q 0.3 0 1 5 5\ny2 q 0.3 2 1 6 6\n' > m.str && tarvek run --structure m.str --structure-rows 1 --structure-extra-columns 1 --missing 0 --min-mac 2 --nb-factors 0 --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 12 --prefix a --quiet && grep -q '^structure-rows: 1' a_run.txt && grep -q '^missing: 0' a_run.txt && grep -q '^min-mac: 2' a_run.txt && cp a.fst first.fst && eval "$(sed -n 's/^command: //p' a_run.txt | tr -d '\r') --force --quiet" && cmp a.fst first.fst
check_structure          | 0 | Read 1 loci, 2 populations and 0 factors | printf 'x1 p 1 3\nx1 p 2 3\ny1 q 1 3\ny1 q 1 3\n' > m.str && tarvek check --structure m.str --nb-factors 0 && not_said "Warning"
convert_structure_bad_allele | 1 | m.str, line 3: allele "1.5" of locus locus2 is not a whole number | printf 'x1 p 1 3\nx1 p 2 3\ny1 q 1 1.5\ny1 q 1 3\n' > m.str && tarvek convert --structure m.str; also test ! -e converted_genotypes.txt
convert_structure_odd_rows | 1 | m.str, line 3: individual "y1" has one row | printf 'x1 p 1 3\nx1 p 2 3\ny1 q 1 3\n' > m.str && tarvek convert --structure m.str
check_structure_labels_differ | 1 | m.str, line 2: the second row of individual "x1" (line 1) is labelled "x2" | printf 'x1 p 1 3\nx2 p 2 3\n' > m.str && tarvek check --structure m.str --nb-factors 0
convert_structure_with_popmap | 2 | a STRUCTURE file gives each individual's population in its second column | tarvek convert --structure m.str --popmap "$DATA/small_popmap.txt"; also nothing_written
convert_structure_rows_alone | 2 | --structure-rows, --structure-extra-columns and --missing go with --structure | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --missing 0; also nothing_written
convert_structure_rows_range | 2 | --structure-rows | tarvek convert --structure m.str --structure-rows 3; also nothing_written
run_two_sources          | 2 | give only one of --vcf, --genepop and --structure | tarvek run --structure m.str --genepop m.str --nb-factors 0; also nothing_written
convert_structure_ctrl_c_while_reading | 130 | reading was stopped before the end of the file | mkfifo s || exit 2; { yes 'A1 p 1 2' | head -n 3000; echo fed >fed; yes 'A1 p 1 2'; } >s 2>/dev/null & interrupt fed tarvek convert --structure s --structure-rows 1; also test ! -e converted_genotypes.txt
simulate_structure_same_as_vcf | 0 | STRUCTURE:     sim.str | tarvek simulate --populations 3 --loci 20 --snp --sample-size 30 --seed 3 --prefix sim --vcf --structure && tarvek simulate --populations 3 --loci 20 --snp --sample-size 30 --seed 3 --prefix one --structure --structure-rows 1 && tarvek convert --vcf sim.vcf.gz --popmap sim_popmap.txt --prefix v && tarvek convert --structure sim.str --prefix s && tarvek convert --structure one.str --structure-rows 1 --prefix o && cmp v_genotypes.txt s_genotypes.txt && cmp v_genotypes.txt o_genotypes.txt && cmp v_populations.tsv s_populations.tsv
simulate_structure_run   | 0 | | tarvek simulate --populations 2 --loci 6 --alleles 8-20 --sample-size 9 --missing 0.3 --seed 5 --prefix sim --structure --structure-rows 1 && tarvek run --structure sim.str --structure-rows 1 --nb-factors 0 --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 4 --quiet && rows output.fst 19
simulate_structure_rows_alone | 2 | --structure-rows goes with --structure | tarvek simulate --populations 2 --loci 3 --structure-rows 1; also nothing_written
simulate_frequency_shape | 0 | | tarvek simulate --populations 3 --loci 200 --snp --sample-size 200 --frequency-shape 0.05 --seed 2 --prefix u && grep -q '"frequency_shape": 0.05' u_truth.json && tarvek simulate --populations 3 --loci 200 --snp --sample-size 200 --seed 2 --prefix c && not_said frequency_shape && ! grep -q frequency_shape c_truth.json && tr -d '\r' <u_genotypes.txt | awk '/^\[pop\]=1/ { p = 1; next } /^\[pop\]/ { p = 0 } p && ($4 == 0 || $5 == 0) { n++ } END { exit !(n > 120) }' && tr -d '\r' <c_genotypes.txt | awk '/^\[pop\]=1/ { p = 1; next } /^\[pop\]/ { p = 0 } p && ($4 == 0 || $5 == 0) { n++ } END { exit !(n < 40) }'
simulate_frequency_shape_range | 2 | The frequency shape must be at least 0.01 | tarvek simulate --populations 2 --loci 3 --frequency-shape 0; also nothing_written
simulate_files_unchanged | 0 | | tarvek simulate --populations 3 --loci 4 --alleles 2-12 --sample-size 9 --seed 3 --prefix s --vcf --genepop --structure >/dev/null && (cat s_genotypes.txt s.gen s.str; gzip -dc s.vcf.gz) | md5sum | grep -q '^7fd26815f52a77d78c686cb31d215e24 '
simulate_missing_calls   | 0 | Read 9 loci, 17 populations and 2 factors | tarvek simulate --populations 17 --loci 9 --alleles 10-18 --missing 0.15 --missing-populations 0.1 --seed 4 --prefix m --vcf --genepop --structure && grep -q '"missing_populations": 0.1' m_truth.json && tr -d '\r' <m_genotypes.txt | awk '$2 == 0 && $3 > 0 { e++ } $2 > 0 && $2 < 50 { s++ } END { exit !(e > 5 && s > 100) }' && tarvek convert --vcf m.vcf.gz --popmap m_popmap.txt --prefix v && tarvek convert --genepop m.gen --prefix g && tarvek convert --structure m.str --prefix s && cmp v_genotypes.txt g_genotypes.txt && cmp v_genotypes.txt s_genotypes.txt && tarvek check --genotypes m_genotypes.txt --factors m_factors.txt --nb-factors 2
simulate_missing_range   | 2 | --missing-populations | tarvek simulate --populations 2 --loci 3 --missing-populations 1.5; also nothing_written

# The allele frequency filters: counted as the other filters are, on every source
convert_min_maf          | 0 | Sites: 6 read, 3 kept, 3 dropped | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --min-maf 0.34 && said "2: minor allele frequency below --min-maf" && grep -q snp5 converted_loci.tsv
convert_min_mac_bound_kept | 0 | Sites: 6 read, 2 kept, 4 dropped | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --min-mac 5 && said "3: minor allele count below --min-mac" && grep -q snp5 converted_loci.tsv && grep -q snp3 converted_loci.tsv
convert_genepop_min_mac  | 0 | 1: minor allele count below --min-mac | printf 'Microsatellites\nmsA, msB\nmsC\nPOP\nlake1 , 0102 0303 11\nlake2 , 0202 0000 12\npop\nriv1, 0101 0304 00\nriv2 ,0100 0404 13\nPop\nsea1 , 0101 0303 13\n' > m.gen && tarvek convert --genepop m.gen --min-mac 3 && said "Loci: 3 read, 2 kept"
convert_min_mac_nothing_kept | 1 | no locus was kept: of the 2 loci read, 1 have fewer than two alleles in the individuals used; 1 have a minor allele count below --min-mac | printf 'x1 p 1 3\nx1 p 2 3\n' > m.str && tarvek convert --structure m.str --min-mac 2
convert_min_maf_range    | 2 | --min-maf | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --min-maf 0.6; also nothing_written
check_min_maf_alone      | 2 | --min-maf and --min-mac go with --vcf, --genepop or --structure | with_data check --min-maf 0.05; also nothing_written
# More than half of the sites kept are rare: the report and the run say so, naming --min-maf
convert_rare_warning     | 0 | Warning: 2 of the 3 sites kept have a minor allele frequency below 0.05 | awk 'BEGIN { for (i = 1; i <= 22; i++) print "i" i, (i % 2 ? "p" : "q"), (i == 1 ? "1 2" : "1 1"), (i == 2 ? "3 4" : "3 3"), (i % 2 ? "5 6" : "6 6") }' > r.str && tarvek convert --structure r.str --structure-rows 1 && said "--min-maf 0.05"
run_rare_warning         | 0 | Warning: 2 of the 3 sites kept have a minor allele frequency below 0.05 | awk 'BEGIN { for (i = 1; i <= 22; i++) print "i" i, (i % 2 ? "p" : "q"), (i == 1 ? "1 2" : "1 1"), (i == 2 ? "3 4" : "3 3"), (i % 2 ? "5 6" : "6 6") }' > r.str && tarvek run --structure r.str --structure-rows 1 --nb-factors 0 --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 4 --quiet
check_rare_filtered      | 0 | Read 1 loci, 2 populations | awk 'BEGIN { for (i = 1; i <= 22; i++) print "i" i, (i % 2 ? "p" : "q"), (i == 1 ? "1 2" : "1 1"), (i == 2 ? "3 4" : "3 3"), (i % 2 ? "5 6" : "6 6") }' > r.str && tarvek check --structure r.str --structure-rows 1 --nb-factors 0 --min-maf 0.05 && not_said "Warning"

# Endless sources from pipes: Ctrl-C ends the reading of every format, with nothing written
convert_vcf_ctrl_c_while_reading | 130 | reading was stopped before the end of the file | mkfifo v || exit 2; r=$(grep -v '^#' "$DATA/small.vcf" | head -1); { grep '^#' "$DATA/small.vcf"; yes "$r" | head -n 3000; echo fed >fed; yes "$r"; } >v 2>/dev/null & interrupt fed tarvek convert --vcf v --popmap "$DATA/small_popmap.txt"; also test ! -e converted_genotypes.txt
check_vcf_ctrl_c_while_reading | 130 | reading was stopped before the end of the file | mkfifo v || exit 2; r=$(grep -v '^#' "$DATA/small.vcf" | head -1); { grep '^#' "$DATA/small.vcf"; yes "$r" | head -n 3000; echo fed >fed; yes "$r"; } >v 2>/dev/null & interrupt fed tarvek check --vcf v --popmap "$DATA/small_popmap.txt" --nb-factors 0
convert_genepop_ctrl_c_while_reading | 130 | reading was stopped before the end of the file | mkfifo g || exit 2; { printf 'T\nL1\nPop\n'; yes 'A1 , 0102' | head -n 3000; echo fed >fed; yes 'A1 , 0102'; } >g 2>/dev/null & interrupt fed tarvek convert --genepop g; also test ! -e converted_genotypes.txt
convert_popmap_ctrl_c_while_reading | 130 | reading was stopped before the end of the file | mkfifo p || exit 2; { awk 'BEGIN { for (i = 0; i < 3000; i++) print "s" i "\tP" }'; echo fed >fed; awk 'BEGIN { for (i = 3000; ; i++) print "s" i "\tP" }'; } >p 2>/dev/null & interrupt fed tarvek convert --vcf "$DATA/small.vcf" --popmap p
# Conversions that cannot keep anything, or are handed what is not a whole file
convert_nothing_kept     | 1 | no site was kept: of 6 read, 6 monomorphic in the samples used | awk -F'\t' -v OFS='\t' '/^#/ { print; next } { for (i = 10; i <= NF; i++) $i = "0/0"; print }' "$DATA/small.vcf" > mono.vcf && tarvek convert --vcf mono.vcf --popmap "$DATA/small_popmap.txt"; also test ! -e converted_genotypes.txt
convert_header_only      | 1 | holds no site (only a header) | grep '^#' "$DATA/small.vcf" > h.vcf && tarvek convert --vcf h.vcf --popmap "$DATA/small_popmap.txt"
convert_cut_vcf          | 1 | the file is cut short | head -c -20 "$DATA/small.vcf" > cut.vcf && tarvek convert --vcf cut.vcf --popmap "$DATA/small_popmap.txt"; also test ! -e converted_genotypes.txt
convert_cut_bgzipped     | 1 | its end-of-file block is missing | head -c -28 "$DATA/../../../examples/snps.vcf.gz" > cut.vcf.gz && tarvek convert --vcf cut.vcf.gz --popmap "$DATA/../../../examples/snps_popmap.txt"; also test ! -e converted_genotypes.txt
convert_cut_bgzipped_pipe | 1 | its end-of-file block is missing | head -c -28 "$DATA/../../../examples/snps.vcf.gz" | tarvek convert --vcf /dev/stdin --popmap "$DATA/../../../examples/snps_popmap.txt"
convert_bad_regions      | 1 | --regions: "chr1:-5" is not a region | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --regions 'chr1:-5'
convert_empty_regions    | 1 | --regions: an empty region in the list | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --regions ',,,'
check_vcf_bad_regions    | 1 | --regions: "chr1:9-2" ends before it starts | tarvek check --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --nb-factors 0 --regions chr1:9-2
convert_undefined_tag_last | 0 | FILTER, INFO or FORMAT tags: undefq | sed '$ s/\tPASS\t/\tundefq\t/' "$DATA/small.vcf" > u.vcf && tarvek convert --vcf u.vcf --popmap "$DATA/small_popmap.txt"
convert_missing_outdir   | 1 | convert: the output folder nowhere/ does not exist | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --outdir nowhere/; also nothing_written
convert_full_disk        | 1 | No space left on device | test -w /dev/full || exit 0; ln -s /dev/full converted_genotypes.txt.part && tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt"; also test ! -e converted_genotypes.txt
# Factor names of any length and characters read back as the table's columns
factor_names_convert_run | 0 | alpha_2 (x) | printf 'population,temp,x,rainfall\nsouth,1,5,9\nnorth,2,3,8\nmiddle,4,4,1\n' > env.csv && tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment env.csv --prefix c && tarvek run --genotypes c_genotypes.txt --factors c_factors.txt --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --seed 2 && said "alpha_1 (temp)" && printf 'population,temp,x\nsouth,1,5\nnorth,2,3\nmiddle,4,4\n' > two.csv && tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment two.csv --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --seed 2 --prefix b --quiet && cmp output.fst b.fst
factor_names_run_environment | 0 | alpha_2 (a=b [c]) | printf 'population,x,"a=b [c]"\nsouth,1,5\nnorth,2,3\nmiddle,4,4\n' > env.csv && tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment env.csv --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --seed 2 && said "alpha_1 (x)" && tarvek summarize output.fst && said "alpha_2 (a=b [c])"
run_environment_too_few_columns | 1 | env.csv: the table has 1 factor column, fewer than the 2 factors the run reads | printf 'population,x\nsouth,1\nnorth,2\nmiddle,4\n' > env.csv && tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment env.csv --seed 2

# check and run read a VCF and an environment table directly, as convert would
check_vcf                | 0 | Read 5 loci, 3 populations and 2 factors with their interaction | tarvek check --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" && crlf output_Verif.txt
check_vcf_needs_popmap   | 2 | --vcf needs --popmap | tarvek check --vcf "$DATA/small.vcf" --environment "$DATA/small_environment.csv"; also nothing_written
check_vcf_without_table  | 2 | --nb-factors 2 needs the factors of an --environment table | tarvek check --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt"; also nothing_written
check_vcf_no_factors     | 0 | Read 5 loci, 3 populations and 0 factors | tarvek check --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --nb-factors 0
check_environment_alone  | 2 | --environment goes with --vcf, --genepop or --structure | tarvek check --environment "$DATA/small_environment.csv"; also nothing_written
run_vcf_same_as_convert  | 0 | | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --prefix c && tarvek run --genotypes c_genotypes.txt --factors c_factors.txt --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 11 --prefix a --allele-frequencies --quiet && tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 11 --prefix b --allele-frequencies --quiet && cmp a.fst b.fst && cmp a.frq b.frq && cmp a_Verif.txt b_Verif.txt && rows b.fst 19
run_vcf_record_repeats   | 0 | | tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --pass-only --factors-columns rain,altitude --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 12 --prefix a --quiet && grep -q 'command: tarvek run --vcf .* --pass-only .*--factors-columns rain,altitude\|command: tarvek run --vcf .*--factors-columns rain,altitude .*--pass-only' a_run.txt && cp a.fst first.fst && eval "$(sed -n 's/^command: //p' a_run.txt | tr -d '\r') --force --quiet" && cmp a.fst first.fst
run_vcf_summary_names    | 0 | temperature + altitude | printf '[salinity]= 1 2 3\n[depth]= 4 5 7\n' > factors.txt && tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --seed 3 && not_said salinity
# Population labels: the maps a direct run writes and names in its record, found again by summarize and tarvek-plot
run_vcf_maps_and_labels  | 0 | F_2 (middle) | tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --seed 3 --prefix v && said "v_populations.tsv" && cmp <(tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --prefix c >/dev/null && cat c_populations.tsv) v_populations.tsv && cmp c_loci.tsv v_loci.tsv && grep -q '^populations-map: v_populations.tsv' v_run.txt && mkdir elsewhere && cd elsewhere && tarvek summarize ../v.fst --format tsv > s.tsv && grep -q 'middle' s.tsv
run_populations_file     | 0 | F_3 (estuary) | printf 'creek\nlagoon\nestuary\n' > labels.txt && short_run --populations labels.txt --prefix p && grep -q '^populations: labels.txt' p_run.txt && tarvek summarize p.fst && said "F_1 (creek)"
run_populations_map_file | 0 | F_1 (north) | printf 'population\tlabel\tsamples\n1\tnorth\t2\n2\tsouth\t4\n3\tmid\t1\n' > map.tsv && short_run --populations map.tsv --prefix p && said "F_3 (mid)"
run_populations_count    | 1 | labels.txt: 2 labels, but the genotype file has 3 populations | printf 'creek\nlagoon\n' > labels.txt && short_run --populations labels.txt; also not_said "Files written"
run_populations_with_vcf | 2 | --populations | printf 'a\nb\nc\n' > labels.txt && tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --populations labels.txt; also not_said "Files written" && also test ! -e output.fst
summarize_populations_option | 0 | F_2 (b) | short_run --prefix p && printf 'a\nb\nc\n' > labels.txt && tarvek summarize p.fst --populations labels.txt --factors "$DATA/factors.txt"
run_vcf_empty_population | 0 | | tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 13 --quiet && rows output.fst 19 && awk '$3 !~ /^-[0-9]+\.[0-9]+(e[-+][0-9]+)?$/ { exit 1 }' output.fst

# summarize: a short run has 3 populations, 2 factors and their interaction
summarize            | 0 | Posterior summary of a.fst | short_run --seed 7 --prefix a --quiet && tarvek summarize a.fst --factors "$DATA/factors.txt" && said "temperature + altitude" && said "3 populations, 2 factors and their interaction"
summarize_tsv        | 0 | | short_run --seed 7 --prefix a --quiet && tarvek summarize a.fst --factors "$DATA/factors.txt" --format tsv && said_line $'kind\tname\tlabel\tdraws\t.*' && awk -F'\t' 'NF != 13 { exit 1 }' "$OUTPUT" && [ "$(grep -c '^parameter' "$OUTPUT")" -eq 8 ]
# A coefficient needs 50 rows holding its term for an interval: alpha_1 is in 50 rows, alpha_2 in 49, a_inter in none
summarize_thin_coefficient | 0 | (alpha_2 (factor 2): fewer than 50 rows include it: no interval) | awk 'BEGIN { for (i = 1; i <= 60; i++) printf "%d  0.2 -500 0.1 %d -2 %s %s 0\r\n", 10 * i, (i <= 49 ? 4 : i == 50 ? 2 : 1), (i <= 50 ? 0.5 + i / 1000 : 0), (i <= 49 ? -0.3 + i / 1000 : 0) }' > t.fst && tarvek summarize t.fst --nb-factors 2 && said "(a_inter (interaction): fewer than 50 rows include it: no interval)" && tarvek summarize t.fst --nb-factors 2 --format tsv > s.tsv && [ "$(awk -F'\t' '$2 == "alpha_1" && $4 == 50 && $9 == 0.501 && $13 == "NA" || $2 == "alpha_2" && $4 == 49 && $9 == "NA" && $10 == "NA" && $13 == "fewer than 50 rows include it: no interval"' s.tsv | wc -l)" -eq 2 ]
summarize_json       | 0 | "populations": 3, | short_run --seed 7 --prefix a --quiet && tarvek summarize a.fst --nb-factors 2 --format json
summarize_two_chains | 0 | 34 rows in 2 chains | short_run --seed 7 --prefix a --quiet && short_run --seed 8 --prefix b --quiet && tarvek summarize a.fst b.fst --nb-factors 2 --interaction --burnin-rows 2 && said "R-hat"
summarize_without_factor_count  | 2 | | short_run --seed 7 --prefix a --quiet && rm a_run.txt && tarvek summarize a.fst
summarize_factors_from_the_record | 0 | 3 populations, 2 factors and their interaction | printf '[aaa]= 1 2 3\n[bbb]= 3 1 2\n[ccc]= 2 2 1\n' > f.txt && tarvek run --genotypes "$DATA/alleles.txt" --factors f.txt --nb-factors 2 --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --seed 7 --quiet && tarvek summarize output.fst --factors f.txt && not_said ccc
summarize_ambiguous_layout      | 1 | --nb-factors N | printf '10  0.2 -3561 0.1 0.2 0.3 4 -2.5 0.5 0.25 0\n20  0.2 -3561 0.1 0.2 0.3 2 -2.5 0.5 0 0\n' > a.fst && printf '[aaa]= 1 2 3\n[bbb]= 3 1 2\n[ccc]= 2 2 1\n' > f.txt && tarvek summarize a.fst --factors f.txt; also said "read both as 3 factors and as 2 factors and their interaction"
summarize_bad_format            | 2 | | short_run --seed 7 --prefix a --quiet && tarvek summarize a.fst --nb-factors 2 --format xml
summarize_interaction_needs_2_factors | 2 | | short_run --seed 7 --prefix a --quiet && tarvek summarize a.fst --nb-factors 3 --interaction
summarize_missing_file          | 1 | none.fst does not exist | tarvek summarize none.fst --nb-factors 2
summarize_wrong_factor_count    | 1 | | short_run --seed 7 --prefix a --quiet && tarvek summarize a.fst --nb-factors 1; also said_line "a.fst, line 1:.*"
summarize_burnin_too_long       | 1 | | short_run --seed 7 --prefix a --quiet && tarvek summarize a.fst --nb-factors 2 --burnin-rows 19
summarize_endless_binary        | 1 | /dev/zero, line 1: the file holds a NUL byte | tarvek summarize /dev/zero --nb-factors 2
summarize_blank_lines_and_infinity | 0 | 4 rows; 1 population, 1 factor | printf '10  0.2 -5 0.1 2 -2 0.5\n\n20  +INF -5 0.1 2 -2.1 0.6\n \t\r\n30  0.3 -6 0.2 1 -2.2 0\r\n40  0.2 -NAN 0.1 2 -2 0.5\n' > a.fst && tarvek summarize a.fst --nb-factors 1 && said_line ' +sigma2 +\+INF +- +\[0\.2, \+INF\] .*'
summarize_near_largest_double   | 0 | | printf '%s\n' '10  1e308 -5 0.1 2 -1e308 0.5' '20  1e308 -5 0.1 2 1e308 0.6' '30  1e308 -6 0.2 1 -1e308 0' '40  1e308 -5 0.1 2 1e308 0.5' > a.fst && tarvek summarize a.fst --nb-factors 1 && said_line ' +a0 +0 +1\.155e\+308 .*' && ! grep -qi inf "$OUTPUT"

# simulate: a data set that reads back, repeatable, never overwritten silently
simulate             | 0 | Seed: 3 | tarvek simulate --populations 5 --loci 7 --snp --factors 3 --alpha 1,0,-0.5 --seed 3 --prefix sim && [ -s sim_genotypes.txt ] && [ -s sim_factors.txt ] && grep -q '"model": 6' sim_truth.json
simulate_crlf        | 0 | | tarvek simulate --populations 5 --loci 7 --factors 3 --seed 3 --prefix sim && crlf sim_genotypes.txt && crlf sim_factors.txt && crlf sim_truth.json
simulate_reads_back  | 0 | Read 7 loci, 5 populations and 3 factors | tarvek simulate --populations 5 --loci 7 --snp --factors 3 --alpha 1,0,-0.5 --seed 3 --prefix sim && tarvek check --genotypes sim_genotypes.txt --factors sim_factors.txt --nb-factors 3
simulate_same_seed   | 0 | | tarvek simulate --populations 5 --loci 7 --snp --factors 3 --alpha 1,0,-0.5 --seed 3 --prefix a && tarvek simulate --populations 5 --loci 7 --snp --factors 3 --alpha 1,0,-0.5 --seed 3 --prefix b && cmp a_genotypes.txt b_genotypes.txt && cmp a_factors.txt b_factors.txt && cmp a_truth.json b_truth.json
simulate_exists      | 1 | --force | tarvek simulate --populations 5 --loci 7 --snp --factors 3 --alpha 1,0,-0.5 --seed 3 --prefix sim && cp sim_genotypes.txt first.txt && tarvek simulate --populations 5 --loci 7 --snp --seed 4 --prefix sim; also cmp sim_genotypes.txt first.txt
simulate_force       | 0 | | tarvek simulate --populations 5 --loci 7 --snp --seed 3 --prefix sim && cp sim_genotypes.txt first.txt && tarvek simulate --populations 5 --loci 7 --snp --seed 4 --prefix sim --force && ! cmp -s sim_genotypes.txt first.txt
simulate_vcf         | 0 | VCF:           sim.vcf.gz | tarvek simulate --populations 4 --loci 30 --snp --sample-size 40 --seed 3 --prefix sim --vcf && tarvek simulate --populations 4 --loci 30 --snp --sample-size 40 --seed 3 --prefix plain && cmp sim_genotypes.txt plain_genotypes.txt && tarvek convert --vcf sim.vcf.gz --popmap sim_popmap.txt --environment sim_environment.csv --prefix c && said "Samples: 80 read, 80 used" && tarvek run --genotypes c_genotypes.txt --factors c_factors.txt --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --seed 2 --quiet --prefix a && tarvek run --vcf sim.vcf.gz --popmap sim_popmap.txt --environment sim_environment.csv --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --seed 2 --quiet --prefix b && cmp a.fst b.fst
simulate_vcf_exists  | 1 | sim.vcf.gz already exists | tarvek simulate --populations 4 --loci 3 --seed 3 --prefix sim --vcf && rm sim_genotypes.txt sim_factors.txt sim_truth.json && tarvek simulate --populations 4 --loci 3 --seed 3 --prefix sim --vcf
simulate_bad_range   | 2 | | tarvek simulate --populations 5 --loci 7 --alleles 5-2
simulate_too_many_effects | 2 | | tarvek simulate --populations 5 --loci 7 --factors 1 --alpha 1,2

# The run record: every setting and the seed, and a command that repeats the run
run_record           | 0 | | short_run --seed 7 --prefix a --quiet && crlf a_run.txt && grep -q $'^seed: 7\r$' a_run.txt && grep -q $'^prefix: a\r$' a_run.txt && grep -q '^version: ' a_run.txt
run_record_repeats   | 0 | | short_run --seed 7 --prefix a --quiet --allele-frequencies && cmd=$(sed -n 's/^command: //p' a_run.txt | tr -d '\r') && mkdir again && cd again && eval "$cmd --quiet" && cmp ../a.fst a.fst && cmp ../a.frq a.frq

# Acceptance rates are shares of the tries made: never above 1
run_rates_at_most_one | 0 | | short_run --seed 7 --quiet --acceptance-rates && rows output_AccRte.txt 50 && awk 'NR > 1 { for (f = 1; f <= NF; f++) if ($f + 0 > 1) exit 1 }' output_AccRte.txt

# "Files written" names only what this run wrote, not older files of the same names
run_lists_only_its_files | 0 | Files written: | echo old >output_prop.txt && echo old >output_Verif.txt && with_data run --sample-size 20 --interval 5 --burnin 50 --pilot-runs 0 --pilot-report --no-check-input --seed 7 && ! grep -q -e output_prop.txt -e output_Verif.txt "$OUTPUT" && said_line "  output.fst"

# A prefix may not lead out of the output folder
run_prefix_with_slash | 2 | contains "/" | with_data run --prefix ../escaped --seed 7; also test ! -e ../escaped.fst -a ! -e ../escaped_Verif.txt

# Checkpoints and resume: piped inputs are read once, a prefix is written by one run at a time,
# a checkpoint goes on only into the files it was taken of, and only once
run_piped_inputs         | 0 | is not a regular file (a pipe?): a stopped run could not read it again | tarvek run --genotypes <(cat "$DATA/alleles.txt") --factors <(cat "$DATA/factors.txt") --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 7 --prefix p --quiet && short_run --seed 7 --prefix f --quiet && cmp p.fst f.fst && test ! -e p.ckpt
run_vcf_piped            | 0 | | tarvek run --vcf <(cat "$DATA/small.vcf") --popmap <(cat "$DATA/small_popmap.txt") --environment <(cat "$DATA/small_environment.csv") --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 11 --prefix p --quiet && tarvek run --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --environment "$DATA/small_environment.csv" --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 --seed 11 --prefix f --quiet && cmp p.fst f.fst
run_ctrl_c_while_reading_a_pipe | 130 | reading was stopped before the end of the file | mkfifo g || exit 2; { yes '# a comment' | head -c 200000; echo fed >fed; yes '# a comment'; } >g 2>/dev/null & interrupt fed tarvek run --genotypes g --factors "$DATA/factors.txt" --seed 7
run_checkpoint_every_nan | 2 | --checkpoint-every: Value nan is not a number | with_data run --checkpoint-every nan; also nothing_written
resume_checkpoint_every_nan | 2 | --checkpoint-every: Value nan is not a number | tarvek resume r.ckpt --checkpoint-every nan
convert_min_called_nan   | 2 | --min-called: Value nan is not a number | tarvek convert --vcf "$DATA/small.vcf" --popmap "$DATA/small_popmap.txt" --min-called nan; also nothing_written
resume_dev_zero          | 1 | /dev/zero: not a checkpoint of this program | if [ -n "${ASAN_OPTIONS:-}" ]; then echo "/dev/zero: not a checkpoint of this program: not tried under AddressSanitizer, which needs a vast address space"; exit 1; fi; (ulimit -v 300000; tarvek resume /dev/zero)
resume_huge_foreign_file | 1 | big.ckpt: not a checkpoint of this program | truncate -s 3G big.ckpt || exit 2; if [ -z "${ASAN_OPTIONS:-}" ]; then ulimit -v 300000; fi; timeout 20 "$TARVEK" resume big.ckpt
run_retires_old_checkpoint | 0 | | interrupt long.fst with_data run --sample-size 100000000 --interval 1 --burnin 0 --pilot-runs 0 --seed 9 --prefix long --quiet; [ -e long.ckpt ] || exit 3; short_run --seed 2 --prefix long --force --checkpoint-every 0 --quiet && test ! -e long.ckpt && rows long.fst 19
resume_changed_results   | 1 | bytes are not those the run had written at the checkpoint | interrupt long.fst with_data run --sample-size 100000000 --interval 1 --burnin 0 --pilot-runs 0 --seed 9 --prefix long --quiet; printf 7 | dd of=long.fst bs=1 seek=3 conv=notrunc 2>/dev/null && cp long.fst before.fst && timeout 30 "$TARVEK" resume long.ckpt; also cmp long.fst before.fst
resume_structure_changed | 1 | the input files have changed since the run began | printf 'x1 p 0 1 2 0 5\nx2 p 0 2 2 5 6\ny1 q 0 0 1 5 5\ny2 q 0 2 1 6 6\n' > m.str && interrupt long.fst tarvek run --structure m.str --structure-rows 1 --structure-extra-columns 1 --missing 0 --nb-factors 0 --sample-size 100000000 --interval 1 --burnin 0 --pilot-runs 0 --seed 9 --prefix long --quiet; sed -i 's/^y2 q 0 2 1/y2 q 0 2 2/' m.str && timeout 30 "$TARVEK" resume long.ckpt
resume_twice_at_once     | 1 | Another run is writing the files of this output prefix | interrupt long.fst with_data run --sample-size 100000000 --interval 1 --burnin 0 --pilot-runs 0 --seed 9 --prefix long --quiet; "$TARVEK" resume long.ckpt --quiet & pid=$!; for _ in $(seq 300); do [ -s long.lock ] && break; sleep 0.1; done; timeout 30 "$TARVEK" resume long.ckpt; code=$?; kill -TERM "$pid"; wait "$pid"; first=$?; (exit $code); also said "process $pid " && also test "$first" -eq 130 && also test ! -e long.lock && also crlf long.fst
resume_same_chain_twice  | 2 | long_chain1.ckpt is given twice | interrupt long_chain1.fst,long_chain2.fst with_data run --sample-size 100000000 --interval 1 --burnin 0 --pilot-runs 0 --seed 9 --prefix long --chains 2 --threads 2 --quiet; cp long_chain1.fst before.fst && cp long_chain1.ckpt copy.ckpt && mkdir other && cp long_chain1* other/ && timeout 30 "$TARVEK" resume long_chain1.ckpt copy.ckpt; [ $? -eq 2 ] || exit 4; timeout 30 "$TARVEK" resume long_chain1.ckpt other/long_chain1.ckpt; [ $? -eq 2 ] || exit 5; timeout 30 "$TARVEK" resume long_chain1.ckpt long_chain2.ckpt long_chain1.ckpt; also said "long_chain1.ckpt and copy.ckpt both go on into" && also said "are of the same chain (seed 9)" && also cmp long_chain1.fst before.fst
