#!/usr/bin/env bash
# The Windows command-line tool under Wine given a file by a drive letter, a
# UNC path and a \\?\UNC path, and in a folder named in Windows-1252 letters:
# it reads, writes and names each as given. Wine's drives and UNC shares are
# links in the prefix's dosdevices folder; the test makes its own and removes
# them again.
# Usage: WindowsPaths.sh WINE_RUN WINDOWS_CLI EXAMPLES WORK WINE_PREFIX
set -euo pipefail
wine=$1 windows=$2 examples=$3 work=$4 prefix=$5
drive="$prefix/dosdevices/q:"
share="$prefix/dosdevices/unc/quenbrook-test/share"
rm -rf "$work"
mkdir -p "$work/Spiele Ä"
forget() { rm -f "$drive" "$share"; }
trap forget EXIT
forget
mkdir -p "$(dirname "$share")"
ln -s "$work" "$drive"
ln -s "$work" "$share"
cp "$examples/Example Master.esp" "$work/master.esp"
cp "$examples/game/Data Files/Better Loot.esp" "$work/Spiele Ä/Kräuter.esp"

failed=0
run() { "$wine" "$windows" "$@" </dev/null >"$work/out" 2>"$work/err"; }
run dump "Z:${work//\//\\}\\master.esp"
cp "$work/out" "$work/dump"
[ -s "$work/dump" ] || { echo "FAILED: no dump"; exit 1; }
for given in 'Q:\master.esp' 'q:/master.esp' '\\quenbrook-test\share\master.esp' '\\?\UNC\quenbrook-test\share\master.esp'; do
    status=0
    run dump "$given" || status=$?
    if [ $status -ne 0 ] || ! cmp -s "$work/out" "$work/dump"; then
        echo "FAILED: dump $given: status $status"; cat "$work/err"; failed=1
    fi
    status=0
    run dump "${given%master.esp}missing.esp" || status=$?
    expected="$(printf '%s' "${given%master.esp}missing.esp" | tr / '\\') was not found."
    if [ $status -ne 1 ] || [ "$(cat "$work/err")" != "$expected" ]; then
        echo "FAILED: dump of a missing file as $given: status $status, \"$(cat "$work/err")\", not \"$expected\""
        failed=1
    fi
done
status=0
run merge 'Q:\master.esp' '\\quenbrook-test\share\Spiele Ä\Kräuter.esp' || status=$?
expected='\\quenbrook-test\share\Spiele Ä\Kräuter.esp: 1 lists merged, 1 lists added
Total: 1 lists merged, 1 lists added
Q:\master.esp: 3 leveled lists'
if [ $status -ne 0 ] || [ "$(cat "$work/out")" != "$expected" ]; then
    echo "FAILED: merge through a drive letter and a share: status $status"; cat "$work/out" "$work/err"; failed=1
fi
leftovers=$(find "$work" -name '.*' | wc -l)
[ "$leftovers" -eq 0 ] || { echo "FAILED: left beside the master:"; find "$work" -name '.*'; failed=1; }
exit $failed
