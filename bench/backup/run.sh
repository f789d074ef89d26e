#!/usr/bin/env bash
# Backup engine benchmark: MB/s of backup (store with and without CRCs,
# quick, max, quick + Blowfish, store + Blowfish), restore and verify, each
# beside a baseline measured in the same run on the same corpus and the same
# CPU core; then quick and max backup, restore and verify on 1, 2, 4 and all
# cores beside tar | pigz on as many; then many small files: their scan by
# find, the engine alone (tsn-archive) and the status window
# (tsn-status-run), their backup by the engine and by the window, and their
# quick backup, verify and restore on 1, 2, 4 and all cores beside
# tar | pigz -1, pigz -dc | tar -d and pigz -dc | tar -x on as many. The
# restores into an empty folder also stand beside N plain tar -x writing the
# same files at once (the file system's ceiling). Every ratio is the
# engine's speed over the other's: higher is better.
#
# Everything runs on the cores the bench was started on (taskset -c 6-7
# bench/backup/run.sh keeps it there): one core is the first of them, N cores
# the first N.
#
# usage: bench/backup/run.sh [BUILD_DIR]     (default: build)
# env:   TSN_BENCH_MB    corpus size in MiB (default 512)
#        TSN_BENCH_FILES small files (default 50000)
#        TSN_BENCH_RUNS  runs per measurement, the median counts (default 3, at least 3)
#        TSN_BENCH_CPU   the core of the one-core figures (default: the first allowed)
#        TSN_BENCH_ONLY  restore: only the restores on 1, 2, 4 and all cores;
#                        small: only the small files
set -euo pipefail
shopt -s inherit_errexit

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-$repo/build}
tool=$build/bin/tsn-archive
mib=${TSN_BENCH_MB:-512}
mapfile -t allowed < <(python3 -c 'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
cpu=${TSN_BENCH_CPU:-${allowed[0]}}
only=${TSN_BENCH_ONLY:-}
[ -x "$tool" ] || { echo "build tsn-archive first: cmake --build $build --target tsn-archive" >&2; exit 1; }
window=$build/bin/tsn-status-run
[ -x "$window" ] || cmake --build "$build" --target tsn-status-run >&2

work=$(mktemp -d "${TMPDIR:-/tmp}/tsn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

keyhex=30313233343536373839616263646566
umask 077
printf '0123456789abcdef' > "$work/key"
on_core() { taskset -c "$cpu" "$@"; }

# seconds COMMAND...: the median wall time of $runs runs, each after the
# untimed command $before_each when set. A command that fails stops the
# bench with its own error: a figure is never printed for work that was not
# done.
runs=${TSN_BENCH_RUNS:-3}
[ "$runs" -ge 3 ] || runs=3
before_each=
seconds() {
    local start end i
    local -a times=()
    for ((i = 0; i < runs; i++)); do
        [ -z "$before_each" ] || $before_each
        start=$(date +%s.%N)
        if ! "$@" > /dev/null 2> "$work/stderr"; then
            echo "bench: this command failed, the bench stops: $*" >&2
            cat "$work/stderr" >&2
            exit 1
        fi
        end=$(date +%s.%N)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}
mbps() { awk -v n="$bytes" -v s="$1" 'BEGIN { printf "%.1f", n / 1000000 / s }'; }

declare -a rows
row() { # name engine_s baseline_name baseline_s
    local e b ratio
    e=$(mbps "$2"); b=$(mbps "$4")
    ratio=$(awk -v e="$2" -v b="$4" 'BEGIN { printf "%.2f", b / e }')
    rows+=("$(printf '| %-24s | %8s | %-34s | %8s | %5sx |' "$1" "$e" "$3" "$b" "$ratio")")
}

archive() { rm -rf "$work/arc"; mkdir -p "$work/arc"; }
# Before a restore: its folder empty, the last run's data on the disk.
empty_out() { rm -rf "$work/out"; mkdir -p "$work/out"; sync; }
empty_base_out() { rm -rf "$work/base-out"; mkdir -p "$work/base-out"; sync; }
synced() { local folder=$1; shift; "$@" && sync -f "$folder"; } # FOLDER COMMAND...
engine_backup() { archive; on_core "$tool" backup "$corpus" "$work/arc/Backup" --state "$work/state" "$@"; }

ncores=${#allowed[@]}

# --- many small files -------------------------------------------------------------
# Their scan and backup on one core, by the engine and by the status window;
# then quick backup, verify and restore on 1, 2, 4 and all cores beside
# tar | pigz -1 -p N, pigz -dc | tar -d and pigz -dc | tar -x on as many.
# Each restore goes into a new empty folder (the last one removed, untimed),
# so the engine makes every folder as tar does.
small_files() {
    local nfiles=${TSN_BENCH_FILES:-50000}
    local scan=$work/scan small=$work/small n on_cores tf te tw be bw b bb v vb r rb
    local -a rows=()
    local -A one=()
    python3 - "$scan" "$nfiles" <<'PY'
import os, sys
root, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    folder = os.path.join(root, "d%03d" % (i // 500), "e%02d" % (i % 500 // 50))
    if i % 50 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "arquivo-%05d.txt" % i), "w") as f:
        f.write("x" * (i % 200))
PY
    find "$scan" -type f -exec cat {} + > /dev/null # directory entries and contents into the cache
    tf=$(seconds on_core sh -c "find '$scan' -printf '%s\n' > /dev/null")
    te=$(seconds on_core "$tool" scan "$scan")
    tw=$(seconds on_core "$window" scan "$scan")
    small_backup() { rm -rf "$small"; mkdir -p "$small"; "$@"; }
    be=$(seconds small_backup on_core "$tool" backup "$scan" "$small/Backup" --state "$work/small-state")
    bw=$(seconds small_backup on_core "$window" backup "$scan" "$small/Backup")
    echo
    echo "$nfiles files of 0-199 bytes in $((nfiles / 50)) folders, one core (median of $runs runs;"
    echo "x = the speed of the row over the speed of what it stands beside):"
    echo
    awk -v f="$tf" -v e="$te" -v w="$tw" -v be="$be" -v bw="$bw" 'BEGIN {
        printf "| scan: find -printf %%s           | %7.3f s |                      |\n", f
        printf "| scan: engine (tsn-archive)       | %7.3f s | %5.2fx find          |\n", e, f / e
        printf "| scan: status window, offscreen   | %7.3f s | %5.2fx engine scan   |\n", w, e / w
        printf "| backup: engine (tsn-archive)     | %7.3f s |                      |\n", be
        printf "| backup: status window, offscreen | %7.3f s | %5.2fx engine backup |\n", bw, be / bw
    }'
    echo "(goals: the engine's scan at least 0.33x find, the window's at least 0.33x the engine's, the window's"
    echo " backup at least 0.67x the engine's; both backups store with CRCs and sync the archive, the window"
    echo " also writes its log)"

    small_out() { rm -rf "$work/small-out"; mkdir "$work/small-out"; }
    small_tar() { rm -rf "$work/small-tar"; mkdir "$work/small-tar"; }
    for n in $(printf '%s\n' 1 2 4 "$ncores" | awk -v max="$ncores" '$1 <= max' | sort -nu); do
        on_cores=$(IFS=,; echo "${allowed[*]:0:n}")
        b=$(seconds small_backup taskset -c "$on_cores" "$tool" backup "$scan" "$small/Backup" \
            --state "$work/small-state" --compress quick --threads "$n")
        bb=$(seconds taskset -c "$on_cores" sh -c \
            "tar -cf - -C '$scan' . | pigz -1 -p $n > '$work/small.tgz' && sync '$work/small.tgz'")
        v=$(seconds taskset -c "$on_cores" "$tool" verify "$small/Backup" --threads "$n")
        vb=$(seconds taskset -c "$on_cores" sh -c "cd '$scan' && pigz -dc -p $n '$work/small.tgz' | tar -df -")
        before_each=small_out
        r=$(seconds taskset -c "$on_cores" "$tool" restore "$small/Backup" "$work/small-out" --threads "$n")
        before_each=small_tar
        rb=$(seconds taskset -c "$on_cores" sh -c "pigz -dc -p $n '$work/small.tgz' | tar -xf - -C '$work/small-tar'")
        before_each=
        diff -rq "$scan" "$work/small-out$scan" > /dev/null || { echo "restored small files differ" >&2; exit 1; }
        diff -rq "$scan" "$work/small-tar" > /dev/null || { echo "untarred small files differ" >&2; exit 1; }
        rm -rf "$work/small-out" "$work/small-tar"
        [ "$n" -ne 1 ] || one=([b]=$b [v]=$v [r]=$r)
        rows+=("$(awk -v n="$n" -v b="$b" -v bb="$bb" -v b1="${one[b]}" -v v="$v" -v vb="$vb" -v v1="${one[v]}" \
            -v r="$r" -v rb="$rb" -v r1="${one[r]}" 'BEGIN {
                printf "| %5d | %7.3f | %7.3f | %5.2fx | %5.2fx | %7.3f | %7.3f | %5.2fx | %5.2fx | %7.3f | %7.3f | %5.2fx | %5.2fx |",
                    n, b, bb, bb / b, b1 / b, v, vb, vb / v, v1 / v, r, rb, rb / r, r1 / r }')")
    done
    echo
    echo "the same files on N cores (the first N of ${allowed[*]}), seconds, median of $runs runs; the engine"
    echo "with --threads N and a quick archive, pigz with -p N; x base = the engine's speed over the baseline's,"
    echo "x 1 core = its speed over its own on one core (goals: x base >= 1.00 for backup and verify, >= 0.80"
    echo "for restore; x 1 core >= 1.00):"
    echo
    echo "| cores | backup | tar\|pigz -1 | x base | x 1 core | verify | pigz -dc\|tar -d | x base | x 1 core | restore | pigz -dc\|tar -x | x base | x 1 core |"
    echo "|-------|---------|---------|--------|--------|---------|---------|--------|--------|---------|---------|--------|--------|"
    printf '%s\n' "${rows[@]}"
}

if [ "$only" = small ]; then
    small_files
    exit 0
fi

corpus=$work/corpus
mkdir -p "$corpus"
echo "generating a ${mib} MiB corpus in $work ..." >&2
python3 "$here/make_corpus.py" "$corpus" "$mib"
bytes=$(du -sb "$corpus" | cut -f1)
files=$(find "$corpus" -type f | wc -l)
cat $(find "$corpus" -type f) > /dev/null # into the page cache

if [ "$only" != restore ]; then
    # The engine syncs its archive before calling it complete: so does every
    # baseline that writes one.
    b=$(seconds on_core sh -c "tar -cf - -C '$corpus' . > '$work/base.tar' && sync '$work/base.tar'")
    t=$(seconds engine_backup --compress none --no-crc)
    row "backup store, no CRCs" "$t" "tar -cf + sync" "$b"
    t=$(seconds engine_backup --compress none)
    row "backup store + CRCs" "$t" "tar -cf + sync" "$b"

    t=$(seconds engine_backup --compress quick)
    b=$(seconds on_core sh -c "tar -cf - -C '$corpus' . | gzip -1 > '$work/base.tgz' && sync '$work/base.tgz'")
    row "backup quick" "$t" "tar -cf - | gzip -1" "$b"
    quick_size=$(du -sb "$work/arc" | cut -f1)

    t=$(seconds engine_backup --compress max)
    b=$(seconds on_core sh -c "tar -cf - -C '$corpus' . | gzip -9 > '$work/base9.tgz' && sync '$work/base9.tgz'")
    row "backup max" "$t" "tar -cf - | gzip -9" "$b"

    # openssl pads the stream's end to the cipher's 8-byte block itself, as the
    # engine pads each block: gzip's output is rarely a multiple of 8.
    openssl_bf="openssl enc -bf-ecb -K $keyhex -provider legacy -provider default"
    t=$(seconds engine_backup --compress none --key-file "$work/key")
    b=$(seconds on_core sh -c "tar -cf - -C '$corpus' . | $openssl_bf > '$work/base.bf' && sync '$work/base.bf'")
    row "backup store + Blowfish" "$t" "tar -cf - | openssl bf-ecb" "$b"

    t=$(seconds engine_backup --compress quick --key-file "$work/key")
    b=$(seconds on_core sh -c "tar -cf - -C '$corpus' . | gzip -1 | $openssl_bf > '$work/base1.bf' && sync '$work/base1.bf'")
    row "backup quick + Blowfish" "$t" "tar | gzip -1 | openssl bf-ecb" "$b"

    engine_backup --compress quick > /dev/null
    before_each=empty_out
    t=$(seconds on_core "$tool" restore "$work/arc/Backup" "$work/out")
    before_each=empty_base_out
    b=$(seconds on_core sh -c "gzip -dc '$work/base.tgz' | tar -xf - -C '$work/base-out'")
    before_each=
    row "restore (quick)" "$t" "gzip -dc | tar -x" "$b"
    diff -rq "$corpus" "$work/out$corpus" > /dev/null || { echo "restored tree differs" >&2; exit 1; }
    rm -rf "$work/out" "$work/base-out"

    t=$(seconds on_core env TMP="$work" "$tool" verify "$work/arc/Backup")
    b=$(seconds on_core sh -c "cd '$corpus' && gzip -dc '$work/base.tgz' | tar -df -")
    row "verify (quick)" "$t" "gzip -dc | tar -d" "$b"

    echo
    echo "corpus: $((bytes / 1048576)) MiB in $files files (half text-like, half random); one core (cpu $cpu)"
    echo "quick archive: $((quick_size / 1048576)) MiB, tar|gzip -1: $(( $(stat -c %s "$work/base.tgz") / 1048576 )) MiB"
    echo
    echo "| operation                |  engine  | baseline                           | baseline | ratio  |"
    echo "|--------------------------|----------|------------------------------------|----------|--------|"
    printf '%s\n' "${rows[@]}"
    echo "(MB/s = 10^6 bytes of corpus per second, median of $runs runs; ratio = engine speed / baseline speed)"
    echo "(the engine's backups include the fsync of the archive at close; every backup baseline syncs its output too;"
    echo " every backup but \"no CRCs\" reads each file twice: once for the CRC in the table, once for the data)"
fi

# --- on 1, 2, 4 and all cores ----------------------------------------------------
# The engine with --threads N beside tar | pigz -p N, both on the first N
# allowed cores. Every backup syncs its archive. Each restore starts from the
# same state for engine and baseline, with the disk's write-back done (sync,
# untimed): into an empty folder, and over the files a restore left there
# (the engine writes each file beside the old one and renames it over, so a
# failed file keeps the original; tar unlinks the old file and creates it).
# Into an empty folder, the same files are also written by N plain tar -x at
# once, from N uncompressed tars of every Nth file (after one of the
# folders): what this file system gives N writers with no decoding at all,
# the ceiling of the engine's restore on N cores.
declare -a scale_rows efficiency_rows restore_rows
declare -A base_speed
quick_archive() { archive; "$tool" backup "$corpus" "$work/arc/Backup" --state "$work/state" --compress quick; }
quick_archive > /dev/null
tar -cf - -C "$corpus" . | pigz -1 > "$work/base.tgz"
for n in $(printf '%s\n' 1 2 4 "$ncores" | awk -v max="$ncores" '$1 <= max' | sort -nu); do
    on_cores=$(IFS=,; echo "${allowed[*]:0:n}")
    cores() { taskset -c "$on_cores" "$@"; }
    threads_backup() { archive; cores "$tool" backup "$corpus" "$work/arc/Backup" --state "$work/state" --threads "$n" "$@"; }
    engine_restore() { cores "$tool" restore "$work/arc/Backup" "$work/out" --threads "$n"; }
    base_restore() { cores sh -c "pigz -dc -p $n '$work/base.tgz' | tar -xf - -C '$work/base-out'"; }
    parts=$work/parts
    rm -rf "$parts"
    mkdir -p "$parts"
    (cd "$corpus" && find . -type d | tar -cf "$parts/folders.tar" --no-recursion -T -)
    (cd "$corpus" && find . -type f) | awk -v n="$n" -v to="$parts" '{ print > (to "/files." (NR - 1) % n) }'
    for ((part = 0; part < n; part++)); do
        tar -cf "$parts/part.$part.tar" -C "$corpus" -T "$parts/files.$part"
    done
    cat "$parts"/*.tar > /dev/null # into the page cache
    plain_restore() {
        cores sh -c "tar -xf '$parts/folders.tar' -C '$work/base-out' --no-same-owner &&
            ls '$parts'/part.*.tar | xargs -P $n -I{} tar -xf {} -C '$work/base-out' --no-same-owner"
    }
    if [ "$only" != restore ]; then
        qe=$(seconds threads_backup --compress quick)
        qb=$(seconds cores sh -c "tar -cf - -C '$corpus' . | pigz -1 -p $n > '$work/base.tgz' && sync '$work/base.tgz'")
        qn=$(seconds threads_backup --compress quick --no-crc)
        me=$(seconds threads_backup --compress max)
        mb=$(seconds cores sh -c "tar -cf - -C '$corpus' . | pigz -9 -p $n > '$work/base9.tgz' && sync '$work/base9.tgz'")
        threads_backup --compress quick > /dev/null
    fi
    before_each=empty_out
    re=$(seconds engine_restore)
    before_each=empty_base_out
    rp=$(seconds plain_restore)
    diff -rq "$corpus" "$work/base-out" > /dev/null || { echo "the plain tars' tree differs" >&2; exit 1; }
    rm -rf "$parts"
    rb=$(seconds base_restore)
    diff -rq "$corpus" "$work/out$corpus" > /dev/null || { echo "restored tree differs" >&2; exit 1; }
    before_each=sync
    ro=$(seconds engine_restore)
    rbo=$(seconds base_restore)
    # The same until the file system has the data on the disk (sync -f):
    # over a file, the engine's rename has the data written during the run.
    rs=$(seconds synced "$work/out" engine_restore)
    rbs=$(seconds synced "$work/base-out" base_restore)
    before_each=
    diff -rq "$corpus" "$work/out$corpus" > /dev/null || { echo "restored tree differs" >&2; exit 1; }
    rm -rf "$work/out" "$work/base-out"
    if [ "$n" -eq 1 ]; then
        re1=$re ro1=$ro
    fi
    restore_rows+=("$(awk -v n="$n" -v e="$re" -v b="$rb" -v e1="$re1" -v o="$ro" -v bo="$rbo" -v o1="$ro1" \
        -v y="$rs" -v by="$rbs" -v p="$rp" -v mb="$bytes" 'BEGIN { s = mb / 1000000
            printf "| %5d | %7.1f | %7.1f | %5.2fx | %5.2f | %7.1f | %5.2fx | %7.1f | %7.1f | %5.2fx | %5.2f | %7.1f | %7.1f | %5.2fx |",
                n, s / e, s / b, b / e, e1 / e / n, s / p, p / e, s / o, s / bo, bo / o, o1 / o / n, s / y, s / by, by / y }')")
    if [ "$only" != restore ]; then
        ve=$(seconds cores env TMP="$work" "$tool" verify "$work/arc/Backup" --threads "$n")
        vb=$(seconds cores sh -c "cd '$corpus' && pigz -dc -p $n '$work/base.tgz' | tar -df -")
        scale_rows+=("$(printf '| %5s | %6s | %6s | %6s | %6s | %6s | %6s | %6s |' "$n" \
            "$(mbps "$qe")" "$(mbps "$qb")" "$(mbps "$qn")" "$(mbps "$me")" "$(mbps "$mb")" \
            "$(mbps "$ve")" "$(mbps "$vb")")")
        # Speed-up over the engine's own one-core run, divided by the cores.
        for op in qe qn me ve; do
            [ "$n" -eq 1 ] && base_speed[$op]=${!op}
        done
        efficiency_rows+=("$(awk -v n="$n" -v q1="${base_speed[qe]}" -v q="$qe" -v c1="${base_speed[qn]}" -v c="$qn" \
            -v m1="${base_speed[me]}" -v m="$me" -v v1="${base_speed[ve]}" -v v="$ve" \
            'BEGIN { printf "| %5d | %5.2f | %5.2f | %5.2f | %5.2f |", n, q1/q/n, c1/c/n, m1/m/n, v1/v/n }')")
    fi
done
echo
echo "on N cores (the first N of ${allowed[*]}), MB/s, median of $runs runs; engine with --threads N, pigz with -p N:"
if [ "$only" != restore ]; then
    echo
    echo "| cores | quick  | tar\\|pigz -1 | quick, no CRCs | max | tar\\|pigz -9 | verify | pigz -dc\\|tar -d |"
    echo "|-------|--------|--------|--------|--------|--------|--------|--------|"
    printf '%s\n' "${scale_rows[@]}"
fi
echo
echo "restore of the quick archive beside pigz -dc | tar -x: MB/s, x base = engine speed / baseline speed,"
echo "x linear = the engine's speed-up over its one-core run divided by the cores (goal >= 0.70 up to 4 cores);"
echo "N tar -x = the same files from N uncompressed tars by N tar -x at once, x fs = engine speed / theirs:"
echo
echo "| cores | into empty: engine | pigz\|tar | x base | x linear | N tar -x | x fs | over the files: engine | pigz\|tar | x base | x linear | over + sync: engine | pigz\|tar | x base |"
echo "|-------|---------|---------|--------|-------|---------|--------|---------|---------|--------|-------|---------|---------|--------|"
printf '%s\n' "${restore_rows[@]}"
[ "$only" != restore ] || exit 0
echo
echo "the engine's speed-up over its one-core run, divided by the cores (1.00 = linear; goal >= 0.70 up to 4"
echo "cores for quick backup):"
echo
echo "| cores | quick | quick, no CRCs | max | verify |"
echo "|-------|-------|-------|-------|-------|"
printf '%s\n' "${efficiency_rows[@]}"

small_files
