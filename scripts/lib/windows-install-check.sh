#!/usr/bin/env bash
# A person's round trip with the Windows installer and the portable zip,
# under the wine prefix that wine_start (scripts/lib/windows.sh) set up:
#   windows-install-check.sh SETUP ZIP WORK
# The silent install puts the programs in Program Files; the installed
# program, started away from it, answers as the build did (WORK holds the
# reference transcript, baseline.txt) and keeps the person's files in the
# prefix's AppData; the silent uninstall removes the programs and keeps
# those files. The portable copy keeps its files in its own folder.
set -euo pipefail
source scripts/lib/emulation.sh
source scripts/lib/windows.sh
setup=$1 zip=$2 work=$3
fail() { echo "install check: $*"; exit 1; }

drive=$WINEPREFIX/drive_c
roaming=$drive/users/$(id -un)/AppData/Roaming/Velmora
local_data=$drive/users/$(id -un)/AppData/Local/Velmora
rm -rf "$roaming" "$local_data"

"${WINE[@]}" "$setup" /S /AllUsers || fail "the silent install failed"
installed=$drive/Program\ Files/Velmora
[ -f "$installed/bin/velmora-console.exe" ] || fail "nothing in $installed/bin after the install"
for f in share/velmora/Chat.mem share/velmora/velmora.ini manual.txt uninstall.exe; do
  [ -f "$installed/$f" ] || fail "$f was not installed"
done

# Talk to it from a folder of its own, as a person would from anywhere.
away=$work/away
mkdir -p "$away"
(cd "$away" && printf '%s\n' "$CONVERSATION_PHRASES" |
   "${WINE[@]}" "$installed/bin/velmora-console.exe" --console --seed "$CONVERSATION_SEED" > out.txt 2> err.txt) ||
  fail "the installed program failed: $(cat "$away/err.txt")"
[ -s "$away/err.txt" ] && fail "the installed program wrote on stderr: $(cat "$away/err.txt")"
cmp -s "$away/out.txt" "$work/baseline.txt" || { diff "$work/baseline.txt" "$away/out.txt" || true; fail "the installed program answered otherwise than the build"; }
# A lesson, so that the learned memory exists too.
(cd "$away" && printf '/teach on\nКак дела?\nbye\n' |
   "${WINE[@]}" "$installed/bin/velmora-console.exe" --console > teach.txt 2>&1) || fail "teaching failed"
[ -f "$roaming/velmora.ini" ] || fail "no settings in $roaming"
[ -s "$local_data/Chat.log" ] || fail "no log in $local_data"
[ -s "$local_data/User.mem" ] || fail "no learned memory in $local_data"
ls "$away" | grep -qv -e '^out.txt$' -e '^err.txt$' -e '^teach.txt$' && fail "the installed program wrote into the current folder: $(ls "$away")"

# The uninstaller copies itself away and goes on in the background: wait
# for it (a minute at most).
"${WINE[@]}" "$installed/uninstall.exe" /S /AllUsers || fail "the silent uninstall failed"
for _ in $(seq 1 120); do
  [ -e "$installed/bin/velmora-console.exe" ] || [ -e "$installed/uninstall.exe" ] || break
  sleep 0.5
done
[ -e "$installed/bin/velmora-console.exe" ] && fail "the uninstall left the program"
[ -e "$installed/share/velmora/Chat.mem" ] && fail "the uninstall left the shipped memory"
for kept in "$roaming/velmora.ini" "$local_data/Chat.log" "$local_data/User.mem"; do
  [ -f "$kept" ] || fail "the uninstall removed the person's $(basename "$kept")"
done
echo "install check: installed, talked to, uninstalled; the person's files stay in AppData"

# The portable copy: its settings beside it, its files in the current folder.
portable=$work/portable
rm -rf "$portable" && mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
folder=$(find "$portable" -mindepth 1 -maxdepth 1 -type d | head -n 1)
before=$(stat -c %Y "$local_data/Chat.log")
(cd "$folder" && printf '%s\n' "$CONVERSATION_PHRASES" |
   "${WINE[@]}" ./velmora-console.exe --console --seed "$CONVERSATION_SEED" > out.txt 2> err.txt) ||
  fail "the portable program failed: $(cat "$folder/err.txt")"
cmp -s "$folder/out.txt" "$work/baseline.txt" || fail "the portable program answered otherwise than the build"
[ -s "$folder/Chat.log" ] || fail "the portable program kept no log beside it"
[ "$(stat -c %Y "$local_data/Chat.log")" = "$before" ] || fail "the portable program wrote the installed log"
echo "install check: the portable copy keeps its files in its own folder"
