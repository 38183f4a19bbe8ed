#!/bin/sh
# Mounts a copy of FILES corpus files through the slow-share simulator at each latency and
# runs the "share" scenario on it: walk, load, Add Folder and show from a cold cache, with
# the requests the simulator counted, against a plain TagLib read of the same files.
#   bench_share.sh BENCH_BINARY FILES "LATENCIES_MS" SIMULATOR [CORPUS]
set -eu
bench=$1
files=$2
latencies=$3
simulator=$4
corpus=${5:-/work/corpus/links}
# Debian's interpreter, which has python3-fusepy, whatever else comes first on PATH.
python=${PYTHON:-/usr/bin/python3}

work=$(mktemp -d /tmp/corvanel-share.XXXXXX)
mnt=$work/mnt
sim_pid=
cleanup() {
    if [ -n "$sim_pid" ]; then
        fusermount -u "$mnt" 2>/dev/null || true
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A copy, never the corpus itself: its files are hard links that must not be written to.
mkdir -p "$work/src" "$mnt"
need=$files
for dir in "$corpus"/*/; do
    [ "$need" -gt 0 ] || break
    dest="$work/src/$(basename "$dir")"
    mkdir -p "$dest"
    find "$dir" -maxdepth 1 -type f | sort | head -n "$need" | xargs cp -t "$dest"
    need=$((files - $(find "$work/src" -type f | wc -l)))
done
echo "copied $(find "$work/src" -type f | wc -l) files to $work/src; load average: $(cut -d' ' -f1-3 /proc/loadavg)"

for latency in $latencies; do
    "$python" "$simulator" "$work/src" "$mnt" --latency-ms "$latency" &
    sim_pid=$!
    tries=0
    until mountpoint -q "$mnt" && [ -S "$mnt.sock" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || { echo "the share did not mount" >&2; exit 1; }
        sleep 0.1
    done
    echo "latency ${latency} ms; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    QT_QPA_PLATFORM=offscreen "$bench" share "$mnt" "$mnt.sock"
    echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
    fusermount -u "$mnt"
    wait "$sim_pid" || true
    sim_pid=
done
