#!/usr/bin/env bash
# `cmake --install` of a build puts velbrin-cli and its manual page under the prefix, and
# nothing else; the installed program runs, and its manual names every option its --help
# names.
#
# Usage: install_test.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --component cli >/dev/null
found=$(cd "$prefix" && find . -type f | sort)
want=$'./bin/velbrin-cli\n./share/man/man1/velbrin-cli.1'
[ "$found" = "$want" ] || fail "installed: $found"
"$prefix/bin/velbrin-cli" --version | grep -qx 'velbrin-cli [0-9]*\.[0-9]*\.[0-9]*' ||
  fail "the installed program does not say its version"
page="$prefix/share/man/man1/velbrin-cli.1"
head -n 1 "$page" | grep -q '^\.TH VELBRIN-CLI 1 ' || fail "no manual page header"
options=$("$prefix/bin/velbrin-cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
for option in $options; do
  # roff's minus signs for the option's leading dashes; a hyphen inside it stays one.
  grep -qF "\\fB\\-\\-${option#--}\\fR" "$page" || fail "the manual page lacks $option"
done
if command -v man >/dev/null; then
  man -l "$page" 2>&1 >/dev/null | grep . && fail "man reports problems with the page"
fi
echo "2 passed, 0 failed"
