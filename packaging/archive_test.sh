#!/usr/bin/env bash
# The release as a user gets it: the checksums match, each archive unpacks into an empty folder
# with exactly the files it lists, and what is in it works with nothing else beside it: the
# Linux velbrin-cli runs its built-in sample, the plug-in from the zip is a clean DLL that loads
# and passes the test host's cases in the emulator and, where Wine runs, drives the Windows
# velbrin-cli through the built-in sample.
#
#   archive_test.sh RELEASE_DIR VERSION [EMULATOR_TEST_HOST]
set -euo pipefail
release=$(realpath "$1")
version=$2
testhost=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

zip=velbrin-$version-windows-x86.zip
tgz=velbrin-cli-$version-linux-x86_64.tar.gz
for archive in "$zip" "$tgz"; do
  [ -f "$release/$archive" ] || fail "$archive was not made"
done

(cd "$release" && sha256sum --check --strict --quiet SHA256SUMS) || fail "SHA256SUMS does not match"
listed=$(awk '{print $2}' "$release/SHA256SUMS" | sort | tr '\n' ' ')
[ "$listed" = "$(printf '%s\n' "$tgz" "$zip" | sort | tr '\n' ' ')" ] ||
  fail "SHA256SUMS lists '$listed'"
ok "checksums"

# Unpacks $1 into a new empty folder; prints the one folder it holds.
unpack() {
  local into="$work/$2"
  mkdir "$into"
  (cd "$into" && cmake -E tar xf "$release/$1")
  local top
  top=$(find "$into" -mindepth 1 -maxdepth 1)
  [ "$(wc -l <<<"$top")" -eq 1 ] && [ -d "$top" ] || fail "$1 does not hold one folder"
  echo "$top"
}

# Exactly these files, nothing else.
holds_exactly() {
  local folder=$1 what=$2
  shift 2
  local got want
  got=$(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | sort)
  want=$(printf '%s\n' "$@" | sort)
  [ "$got" = "$want" ] || fail "$what holds:"$'\n'"$got"$'\n'"want:"$'\n'"$want"
}

# --- Windows zip
win=$(unpack "$zip" windows)
holds_exactly "$win" "$zip" Velbrin.qvf velbrin-cli.exe README-en.txt README-ja.txt \
  LICENSE.txt CHANGELOG.txt
for text in README-en.txt README-ja.txt LICENSE.txt CHANGELOG.txt; do
  [ "$(head -c 3 "$win/$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "$text does not start with a UTF-8 byte-order mark"
  iconv -f UTF-8 -t UTF-8 "$win/$text" >/dev/null || fail "$text is not UTF-8"
  lines=$(grep -c '' "$win/$text")
  [ "$(grep -c $'\r$' "$win/$text")" -eq "$lines" ] || fail "$text has lines not ended by CRLF"
done
grep -q "Velbrin $version" "$win/README-en.txt" || fail "README-en.txt does not name $version"
grep -q "Velbrin $version" "$win/README-ja.txt" || fail "README-ja.txt does not name $version"
grep -q "すべてのフレームを初期値にする" "$win/README-ja.txt" || fail "README-ja.txt lacks the button"
ok "zip contents and texts"

bash "$here/host/check_pe.sh" "$win/Velbrin.qvf" >/dev/null || fail "Velbrin.qvf from the zip"
ok "Velbrin.qvf is the plug-in DLL"

if [ -n "$testhost" ]; then
  "$testhost" "$win/Velbrin.qvf" >"$work/testhost.log" 2>&1 ||
    { cat "$work/testhost.log"; fail "the test host's cases on Velbrin.qvf from the zip"; }
  ok "the test host's cases pass on Velbrin.qvf from the zip (emulator)"
fi

if why=$("$here/tools/can-run-32bit.sh"); then
  (cd "$win" && "$here/tools/wine-run.sh" ./velbrin-cli.exe --plugin Velbrin.qvf -q \
    -o "$work/windows-sample.y4m") || fail "velbrin-cli.exe from the zip on its sample"
  head -c 10 "$work/windows-sample.y4m" | grep -q '^YUV4MPEG2' ||
    fail "velbrin-cli.exe wrote no clip"
  ok "velbrin-cli.exe from the zip runs the sample with Velbrin.qvf beside it (Wine)"
else
  echo "skipped: velbrin-cli.exe from the zip under Wine: $why"
fi

# --- Linux tar.gz
lin=$(unpack "$tgz" linux)
holds_exactly "$lin" "$tgz" velbrin-cli README.txt LICENSE.txt CHANGELOG.txt
[ -x "$lin/velbrin-cli" ] || fail "velbrin-cli in $tgz is not executable"
grep -q "velbrin-cli $version" "$lin/README.txt" || fail "README.txt does not name $version"
(cd "$work" && "$lin/velbrin-cli" -q -o linux-sample.y4m --sheet linux-sheet.png) ||
  fail "velbrin-cli from $tgz on its sample"
head -c 10 "$work/linux-sample.y4m" | grep -q '^YUV4MPEG2' || fail "velbrin-cli wrote no clip"
[ "$(head -c 4 "$work/linux-sheet.png" | tail -c 3)" = PNG ] || fail "velbrin-cli wrote no sheet"
ok "velbrin-cli from the tar.gz runs the sample"
