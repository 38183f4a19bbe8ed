#!/bin/bash
# Runs every fuzz target (or the ones named) for SECONDS each, one after the other.
#   tests/fuzz/run_fuzz.sh BUILD_DIR SECONDS [TARGET...]     TARGET without the "fuzz_" prefix
# Each target works on a corpus under BUILD_DIR/fuzz/corpus/<target>, seeded from the test
# fixtures, the small seeds in tests/fuzz/seeds/<target> and the saved regression inputs in
# tests/data/fuzz/<target>; the repository's files are only ever read. An input that crashes,
# hangs, leaks or trips a sanitizer lands in BUILD_DIR/fuzz/findings/<target>/ and fails the run.
set -u
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:?seconds per target}
shift 2
src=$(cd "$(dirname "$0")/../.." && pwd)
data=$src/tests/data
work=$build/fuzz

all_targets="riff settings_json audio_mp3 audio_wav audio_flac audio_m4a csv filename_pattern
             html_text page_parser wikipedia_parser wikipedia_search"
targets=${*:-$all_targets}

# Fixtures each target starts from, besides its seeds and regression inputs.
fixtures() {
    case $1 in
    riff | audio_wav) ls "$data"/*.wav ;;
    audio_mp3) ls "$data"/*.mp3 ;;
    audio_flac) ls "$data"/*.flac ;;
    audio_m4a) ls "$data"/*.m4a ;;
    csv) ls "$data"/csv/*.csv ;;
    html_text | page_parser | wikipedia_parser) ls "$data"/web/*.html ;;
    wikipedia_search) ls "$data"/web/search/*.json ;;
    esac
}

# Longest input each target tries: the fixtures grown a little; text parsers get room for
# long pages without slowing every run.
max_len() {
    case $1 in
    audio_* | riff) echo 32768 ;;
    html_text | page_parser | wikipedia_parser) echo 16384 ;;
    *) echo 4096 ;;
    esac
}

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$src/tests/fuzz/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen
# The checks write and save a file per input: in memory where the machine offers it (a save's
# sync to disk would otherwise cost more than the code under test), else in the build folder.
scratch_root=$work/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
mkdir -p "$scratch_root"
TMPDIR=$(mktemp -d "$scratch_root/corvanel-fuzz.XXXXXX") || exit 2
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

# Prefixes each line with the seconds since the target started, so the log tells when the
# coverage last grew.
stamp() {
    local start=$SECONDS line
    while IFS= read -r line; do printf '%5ds %s\n' $((SECONDS - start)) "$line"; done
}

failed=""
summary=""
for t in $targets; do
    binary=$build/tests/fuzz/fuzz_$t
    [ -x "$binary" ] || { echo "no fuzz target $binary" >&2; exit 2; }
    corpus=$work/corpus/$t
    findings=$work/findings/$t
    mkdir -p "$corpus" "$findings" "$work/logs"
    for f in $(fixtures "$t") "$src"/tests/fuzz/seeds/"$t"/* "$data"/fuzz/"$t"/*; do
        [ -f "$f" ] && cp -n "$f" "$corpus/seed_$(basename "$f")"
    done
    dict=()
    case $t in html_text | page_parser | wikipedia_parser) dict=(-dict="$src/tests/fuzz/html.dict") ;; esac
    log=$work/logs/$t.log
    echo "== fuzz_$t for ${seconds}s"
    # Qt is built without frame pointers: the JSON readers' leak suppression only matches
    # with the slow, complete stacks.
    asan=$ASAN_OPTIONS
    case $t in wikipedia_search | settings_json) asan+=:fast_unwind_on_malloc=0 ;; esac
    ASAN_OPTIONS=$asan nice -n 10 "$binary" "$corpus" "${dict[@]}" -max_total_time="$seconds" \
        -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" 2>&1 | stamp >"$log"
    rc=${PIPESTATUS[0]}
    last=$(grep -E '^ *[0-9]+s #[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]*' | tail -n 1)
    # When the edge count (cov) and the feature count (ft) last grew.
    grown=$(awk '$2 ~ /^#[0-9]+$/ && $3 == "NEW" {
                 for (i = 4; i < NF; i++) { if ($i == "cov:") c = $(i + 1); if ($i == "ft:") f = $(i + 1) }
                 if (c > cov) { cov = c; cov_at = $1 }
                 if (f > ft) { ft = f; ft_at = $1 }
             } END { printf "cov last grew at %s, ft at %s", cov_at ? cov_at : "start", ft_at ? ft_at : "start" }' "$log")
    summary+="fuzz_$t: ${last:-no coverage line}; $grown; exit $rc"$'\n'
    if [ $rc -ne 0 ]; then
        failed+=" $t"
        tail -n 40 "$log"
    fi
done
printf '%s' "$summary"
if [ -n "$failed" ]; then
    echo "Fuzzing found problems in:$failed (inputs in $work/findings, logs in $work/logs)" >&2
    exit 1
fi
