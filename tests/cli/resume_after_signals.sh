#!/usr/bin/env bash
# Stops runs with SIGTERM (as a scheduler does at its wall time) and kills
# them with SIGKILL at random moments, resumes them from their checkpoints,
# and compares every file with that of the same run never interrupted:
#   resume_after_signals.sh TARVEK DATA [SEED]
# A moment is a point of the run, waited for however slow the machine: its
# first checkpoint written (the pilot runs or the burn-in), or a random number
# of rows of results. The seed of the random choices is printed so that a
# failure can be repeated.
set -u
TARVEK=$(realpath -- "$1")
DATA=$(realpath -- "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

seed=${3:-$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')}
RANDOM=$seed
echo "seed $seed (repeat with: resume_after_signals.sh TARVEK DATA $seed)"

failed=0
fail() {
    echo "$*" >&2
    failed=1
}

# run_in FOLDER ARGS...: a run of a second or more in FOLDER, in the background.
run_in() {
    local folder=$1
    shift
    mkdir -p "$folder"
    (cd "$folder" && exec "$TARVEK" run --genotypes "$DATA/alleles.txt" --factors "$DATA/factors.txt" \
        --sample-size 60000 --interval 5 --burnin 30000 --pilot-runs 3 --pilot-length 20000 \
        --seed 11 --prefix r --allele-frequencies --acceptance-rates --pilot-report --quiet "$@") &
}

# wait_for PID FILE ROWS: until FILE holds ROWS lines (with ROWS 0: until it
# exists), or the process has ended.
wait_for() {
    local pid=$1 file=$2 rows=$3 n
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$rows" -eq 0 ]; then
            [ -e "$file" ] && return 0
        else
            [ -e "$file" ] && [ "$(wc -l <"$file")" -ge "$rows" ] && return 0
        fi
        sleep 0.02
    done
}

# same_files A B: the folders hold the same files, byte for byte, but for
# the run-folder line of the run record: the folder each run was started in.
same_files() {
    local a=$1 b=$2 f
    for f in "$a"/*; do
        [ -e "$b/${f##*/}" ] || { echo "${f##*/} is missing after resuming" >&2; return 1; }
        case $f in
        *_run.txt) cmp -s <(grep -v '^run-folder: ' "$f") <(grep -v '^run-folder: ' "$b/${f##*/}") ;;
        *) cmp -s "$f" "$b/${f##*/}" ;;
        esac || { echo "${f##*/} differs after resuming" >&2; return 1; }
    done
    for f in "$b"/*; do
        [ -e "$a/${f##*/}" ] || { echo "${f##*/} is left after resuming" >&2; return 1; }
    done
}

for precision in extended double; do
    run_in "$tmp/reference-$precision" --precision "$precision"
    wait $! || fail "the reference run in $precision precision failed"
done
# The run writes 60000 / 5 = 12000 rows; the signals come before 9000.

attempt=0
interrupted=0
for precision in extended double; do
    for signal in TERM KILL TERM-TWICE; do
        attempt=$((attempt + 1))
        folder=$tmp/run$attempt
        # One run in three at its first checkpoint, the others at a row.
        rows=0
        [ $((RANDOM % 3)) -eq 0 ] || rows=$((1 + RANDOM % 9000))
        run_in "$folder" --precision "$precision" --threads 1 --checkpoint-every 0.004
        pid=$!
        if [ "$rows" -eq 0 ]; then
            wait_for "$pid" "$folder/r.ckpt" 0
            moment="at its first checkpoint"
        else
            wait_for "$pid" "$folder/r.fst" "$rows"
            moment="at row $rows"
        fi
        kill "-${signal%-TWICE}" "$pid" 2>/dev/null
        wait "$pid"
        code=$?
        what="$signal in $precision precision $moment"
        echo "run $attempt: $what (exit $code)"
        if [ "$code" -eq 0 ]; then
            echo "  (the run ended before the signal: nothing to resume)"
            continue
        fi
        interrupted=$((interrupted + 1))
        if [ ! -e "$folder/r.ckpt" ]; then
            [ "$signal" = KILL ] || fail "no checkpoint after $what"
            continue
        fi
        if [ "$signal" = TERM-TWICE ]; then
            # The resumed run is stopped again and resumed once more.
            (cd "$folder" && exec "$TARVEK" resume r.ckpt --threads 2 --quiet) &
            pid=$!
            before=0
            [ -e "$folder/r.fst" ] && before=$(wc -l <"$folder/r.fst")
            wait_for "$pid" "$folder/r.fst" $((${before:-0} + 1 + RANDOM % 1000))
            kill -TERM "$pid" 2>/dev/null
            if wait "$pid"; then
                echo "  (the resumed run ended before its signal)"
            else
                [ -e "$folder/r.ckpt" ] || { fail "no checkpoint after the second stop"; continue; }
            fi
        fi
        if [ -e "$folder/r.ckpt" ]; then
            (cd "$folder" && "$TARVEK" resume r.ckpt --threads 3 --quiet) ||
                { fail "resuming after $what failed"; continue; }
        fi
        [ ! -e "$folder/r.ckpt" ] || fail "the finished run left its checkpoint ($what)"
        same_files "$tmp/reference-$precision" "$folder" || fail "after $what"
    done
done
# On a machine so fast that most runs end before their signal the test proves little.
[ "$interrupted" -ge 3 ] || fail "only $interrupted of $attempt runs were interrupted; make the runs longer"
exit "$failed"
