#!/usr/bin/env bash
# The Windows command-line tool under Wine finds the game where its installer
# records it, HKLM\Software\Bethesda Softworks\Morrowind "Installed Path", in
# the 64-bit view of the registry and in the 32-bit one, also when the game's
# folder and its plugins' names hold Windows-1252 letters: `plugins` and
# `merge-all` without options. The key is removed again at the end.
# Usage: GameFromRegistry.sh WINE_RUN WINDOWS_CLI EXAMPLES WORK
set -euo pipefail
wine=$1 windows=$2 examples=$3 work=$4
key='HKLM\Software\Bethesda Softworks\Morrowind'
rm -rf "$work"
mkdir -p "$work"
cd "$work"
forget() {
    "$wine" reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
    "$wine" reg delete "$key" /f /reg:32 </dev/null >/dev/null 2>&1 || true
}
trap forget EXIT
forget

game="$PWD/Spiele Ä/Morrowind"
mkdir -p "$game/Data Files"
printf '[Game Files]\r\nGameFile0=Kr\xe4uter.esp\r\nGameFile1=Better Loot.esp\r\n' >"$game/Morrowind.ini"
cp "$examples/game/Data Files/Wild Creatures.esp" "$game/Data Files/Kräuter.esp"
cp "$examples/game/Data Files/Better Loot.esp" "$game/Data Files/"
# The folder as Windows names it: drive Z: is the Linux root.
folder="Z:${game//\//\\}"

failed=0
expect() {
    local what=$1 expected=$2 file=$3
    if ! cmp -s <(printf '%b' "$expected") "$file"; then
        echo "FAILED: $what:"
        od -c "$file" | head -5
        failed=1
    fi
}

for view in 64 32; do
    forget
    "$wine" reg add "$key" /v "Installed Path" /d "$folder" /f /reg:$view </dev/null >/dev/null
    "$wine" "$windows" plugins </dev/null >plugins.out 2>plugins.err || true
    expect "plugins, the $view-bit view" 'Kr\xe4uter.esp\nBetter Loot.esp\n' plugins.out
    cp "$examples/Example Master.esp" master.esp
    status=0
    "$wine" "$windows" merge-all master.esp </dev/null >merge.out 2>merge.err || status=$?
    expect "merge-all, the $view-bit view" '2 plugins checked, 2 lists added\nmaster.esp: 4 leveled lists\n' merge.out
    [ $status -eq 0 ] || { echo "FAILED: merge-all, the $view-bit view: status $status"; cat merge.err; failed=1; }
done

# Without the key the search says where it looked.
forget
status=0
"$wine" "$windows" plugins </dev/null >plugins.out 2>plugins.err || status=$?
if [ $status -ne 1 ] || ! grep -q 'Bethesda Softworks\\Morrowind, "Installed Path": no such key' plugins.err; then
    echo "FAILED: without the key: status $status"
    cat plugins.err
    failed=1
fi
exit $failed
