#!/usr/bin/env bash
# Stops runs with SIGTERM (as a scheduler does at its wall time) and kills
# them with SIGKILL at random moments, resumes them from their checkpoints,
# and compares every file with that of the same run never interrupted:
#   resume_after_signals.sh TARVEK DATA
# The moments are printed so that a failure can be repeated.
set -u
TARVEK=$(realpath -- "$1")
DATA=$(realpath -- "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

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

sleep_ms() {
    sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"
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

# The signals fall within the time the reference run took, so that they
# interrupt the runs however fast this machine is.
declare -A took_ms
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}
for precision in extended double; do
    start=$(now_ms)
    run_in "$tmp/reference-$precision" --precision "$precision"
    wait $! || fail "the reference run in $precision precision failed"
    took_ms[$precision]=$(($(now_ms) - start))
done

attempt=0
interrupted=0
for precision in extended double; do
    for signal in TERM KILL TERM-TWICE; do
        attempt=$((attempt + 1))
        folder=$tmp/run$attempt
        # From 100 ms (after the handlers are set) to 80% of the reference run.
        span=$((took_ms[$precision] * 4 / 5 - 100))
        delay_ms=$((100 + RANDOM % (span > 1 ? span : 1)))
        run_in "$folder" --precision "$precision" --threads 1 --checkpoint-every 0.004
        pid=$!
        sleep_ms "$delay_ms"
        kill "-${signal%-TWICE}" "$pid" 2>/dev/null
        wait "$pid"
        code=$?
        what="$signal in $precision precision after $delay_ms ms"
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
            sleep_ms $((100 + RANDOM % 400))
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
