#!/usr/bin/env bash
# The Windows command-line tool under Wine against the Linux one, on the
# example data and on a game whose folder and plugin names hold Windows-1252
# letters: every master written and every byte printed (dump, show, plugins,
# and the merges' reports) must be the same.
# Usage: SameOutputAsLinux.sh LINUX_CLI WINE_RUN WINDOWS_CLI EXAMPLES WORK
set -euo pipefail
linux=$1 wine=$2 windows=$3 examples=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# A game of the Western release: its INI names plugins in Windows-1252, the
# names Wine stores in UTF-8.
game="Spiele Ä/Morrowind"
mkdir -p "$game/Data Files"
printf '[Game Files]\r\nGameFile0=Kr\xe4uter.esp\r\nGameFile1=Better Loot.esp\r\n' >"$game/Morrowind.ini"
cp "$examples/game/Data Files/Wild Creatures.esp" "$game/Data Files/Kräuter.esp"
cp "$examples/game/Data Files/Better Loot.esp" "$game/Data Files/"

failed=0
# Runs one command with each tool in its own copy of the folder's masters and
# compares what they print, their status and every file they leave.
same() {
    local what=$1
    shift
    for side in linux windows; do
        rm -rf "$side" && mkdir "$side"
        cp "$examples/Example Master.esp" "$side/master.esp"
        local status=0
        if [ $side = linux ]; then
            (cd "$side" && "$linux" "$@" >out 2>err) || status=$?
        else
            (cd "$side" && "$wine" "$windows" "$@" >out 2>err </dev/null) || status=$?
        fi
        echo $status >"$side/status"
    done
    if ! diff -r linux windows >/dev/null; then
        echo "FAILED: $what: the Windows tool's output differs from the Linux tool's:"
        diff -r linux windows | head -20 || true
        failed=1
    fi
}

same "dump" dump master.esp
same "show" show master.esp ex_loot_common
same "show of a missing list" show master.esp no_such_list
same "plugins of the example game" plugins --game "$examples/game"
same "plugins of a Windows-1252 game" plugins --game "../$game"
same "merge" merge master.esp "$examples/game/Data Files/Better Loot.esp" "$examples/game/Data Files/Wild Creatures.esp"
same "merge --create" merge --create new.esp "$examples/game/Data Files/Wild Creatures.esp"
same "merge-all of the example game" merge-all --game "$examples/game" master.esp
same "merge-all of a Windows-1252 game" merge-all --ini "../$game/Morrowind.ini" master.esp
# A dump must print something for the comparison to mean anything.
[ -s linux/out ] || { echo "FAILED: the Linux tool printed nothing"; failed=1; }
exit $failed
