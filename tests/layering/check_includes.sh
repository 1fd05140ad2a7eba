#!/usr/bin/env bash
# The folders of src/ include only from the folders below them, so the data
# flows one way: input -> sampler -> results (writers) -> run -> summary
# (reading results back); the simulator sits on the sampler; the studies of
# a design's power on the simulator, the run and the summary; the programs
# (cli, app, plot) sit on top. The core
# folders include no Qt. Prints every include that breaks this and fails.
#   check_includes.sh SRC_DIR
set -u
src=$1

# folder: the folders its files may include from (besides the standard library).
declare -A allowed=(
    [input]="input"
    [sampler]="input sampler"
    [results]="input sampler results"
    [run]="input sampler results run"
    [summary]="input sampler results run summary"
    [simulate]="input sampler results simulate"
    [power]="input sampler results run summary simulate power"
    [cli]="input sampler results run summary simulate power cli"
    [app]="input sampler results run summary simulate app"
    [plot]="input sampler results run summary power plot"
)
core="input sampler results run summary simulate power"

failures=0
checked=0
for folder in "${!allowed[@]}"; do
    [ -d "$src/$folder" ] || continue
    while IFS=: read -r file line text; do
        checked=$((checked + 1))
        # The name between the quotes, without a process per include.
        [[ $text =~ \"([^\"]+)\" ]] && included=${BASH_REMATCH[1]} || included=$text
        target=${included%%/*}
        if [ "$target" = "$included" ] || [[ " ${allowed[$folder]} " != *" $target "* ]]; then
            echo "${file#$src/}:$line: $folder may not include \"$included\"" >&2
            failures=$((failures + 1))
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -r "$src/$folder" \
                 --include='*.h' --include='*.cpp')
    if [[ " $core " == *" $folder "* ]]; then
        while IFS= read -r hit; do
            echo "${hit#$src/}: the core library includes no Qt" >&2
            failures=$((failures + 1))
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' -r "$src/$folder")
    fi
done
echo "$checked includes checked"
if [ "$failures" -gt 0 ]; then
    echo "0 passed, 1 failed"
    exit 1
fi
echo "1 passed, 0 failed"
