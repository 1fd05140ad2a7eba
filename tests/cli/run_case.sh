#!/usr/bin/env bash
# Runs one row of the command-line case table (see the top of cli_cases.tst):
#   run_case.sh TARVEK DATA TABLE CASE_NAME
# The row's command runs with `bash -c` in a fresh empty directory (removed afterwards), stdin
# from /dev/null, its standard output and standard error together in one file. The case passes
# when the exit code is the expected one and, if the row gives a fragment, the output holds it.
set -u
if [ $# -ne 4 ]; then
    echo "usage: run_case.sh TARVEK DATA TABLE CASE_NAME" >&2
    exit 2
fi
TARVEK=$(realpath -- "$1")
DATA=$(realpath -- "$2")
table=$3
case_name=$4

trim() {  # trim TEXT: TEXT without leading and trailing blanks
    local s=$1
    s=${s#"${s%%[![:space:]]*}"}
    s=${s%"${s##*[![:space:]]}"}
    printf '%s' "$s"
}

# Find the row: NAME | EXIT | FRAGMENT | COMMAND (the command may itself hold "|"). One
# grep, not a loop of subshells over the whole table: every case runs this.
rows=$(grep -E "^[[:space:]]*${case_name}[[:space:]]*\|" "$table")
found=0
[ -z "$rows" ] || found=$(printf '%s\n' "$rows" | grep -c .)
if [ "$found" -ne 1 ]; then
    echo "$table: $found rows named $case_name, expected 1" >&2
    exit 2
fi
line=${rows%$'\r'}
rest=${line#*|}
expected=$(trim "${rest%%|*}")
rest=${rest#*|}
fragment=$(trim "${rest%%|*}")
command=$(trim "${rest#*|}")
if [ "$rest" = "${rest#*|}" ] || [ -z "$command" ] || ! [[ $expected =~ ^[0-9]+$ ]]; then
    echo "$table: the row $case_name needs NAME | EXIT | FRAGMENT | COMMAND" >&2
    exit 2
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/work"
OUTPUT=$tmp/output
export TARVEK DATA OUTPUT

# Helpers the rows can call. Each check prints why it failed.
tarvek() { "$TARVEK" "$@"; }
# with_data COMMAND ARGS...: tarvek COMMAND on the test genotype and factor files.
with_data() {
    local command=$1
    shift
    "$TARVEK" "$command" --genotypes "$DATA/alleles.txt" --factors "$DATA/factors.txt" "$@"
}
# short_run ARGS...: a run on the test data short enough for a test (19 rows).
short_run() {
    with_data run --sample-size 20 --interval 5 --burnin 50 --pilot-runs 2 --pilot-length 50 "$@"
}
# also CHECK...: keeps the exit code of the command before it if CHECK succeeds, else 99.
also() {
    local code=$?
    "$@" || { echo "check failed: $*" >&2; return 99; }
    return "$code"
}
# said TEXT: the output so far holds TEXT.
said() {
    grep -qF -- "$1" "$OUTPUT" || { echo "not in the output: $1" >&2; return 1; }
}
# said_line REGEX: a whole line of the output so far matches the extended REGEX.
said_line() {
    grep -qxE -- "$1" "$OUTPUT" || { echo "no output line matches: $1" >&2; return 1; }
}
# not_said TEXT: the output so far does not hold TEXT.
not_said() {
    ! grep -qF -- "$1" "$OUTPUT" || { echo "in the output: $1" >&2; return 1; }
}
# rows FILE N: FILE has N lines.
rows() {
    local n
    n=$(wc -l <"$1") || return 1
    [ "$n" -eq "$2" ] || { echo "$1 has $n lines, expected $2" >&2; return 1; }
}
# crlf FILE: FILE is not empty and every line of it ends with CR LF.
crlf() {
    [ -s "$1" ] || { echo "$1 is missing or empty" >&2; return 1; }
    [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] ||
        { echo "$1 does not end with a line end" >&2; return 1; }
    ! grep -qv $'\r$' "$1" || { echo "$1 has lines without CR LF" >&2; return 1; }
}
# nothing_written: the case's directory is still empty.
nothing_written() {
    [ -z "$(ls -A)" ] || { echo "files written:" $(ls -A) >&2; return 1; }
}
# interrupt FILE[,FILE...] COMMAND...: starts COMMAND in the background, waits until every
# FILE has a row, sends SIGINT to it as Ctrl-C would and returns its exit code (124 if it
# would not stop).
interrupt() {
    local files pid _ f waiting
    IFS=, read -ra files <<<"$1"
    shift
    # Its own process group, so that it does not ignore SIGINT as background commands do.
    set -m
    "$@" &
    pid=$!
    set +m
    for _ in $(seq 1 300); do
        waiting=0
        for f in "${files[@]}"; do [ -s "$f" ] || waiting=1; done
        [ "$waiting" = 0 ] && break
        sleep 0.1
    done
    kill -INT -- -"$pid"
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL -- -"$pid"
        wait "$pid"
        echo "the command did not stop on SIGINT" >&2
        return 124
    fi
    wait "$pid"
}
export -f tarvek with_data short_run also said said_line not_said rows crlf nothing_written interrupt

(cd "$tmp/work" && bash -c "$command" </dev/null >"$OUTPUT" 2>&1)
got=$?

failed=0
if [ "$got" -ne "$expected" ]; then
    echo "exit code: expected $expected, got $got"
    failed=1
fi
if [ -n "$fragment" ] && ! grep -qF -- "$fragment" "$OUTPUT"; then
    echo "output does not hold: $fragment"
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    echo "case:    $case_name"
    echo "command: $command"
    echo "--- output"
    cat "$OUTPUT"
    echo "---"
    exit 1
fi
