#!/usr/bin/env bash
# Says whether this machine runs 32-bit x86 programs natively, which Wine's 32-bit half needs.
# Silent with status 0 when it does; otherwise one line with the cause and the remedy on
# standard output, and status 1. It runs a 32-bit program rather than guessing from the
# architecture's name: some x86-64 kernels boot with 32-bit emulation off.
set -uo pipefail

# Under qemu user emulation a 32-bit program runs, but Wine takes minutes to start.
for handler in /proc/sys/fs/binfmt_misc/*i386* /proc/sys/fs/binfmt_misc/*i486* /proc/sys/fs/binfmt_misc/*i686*; do
  if [ -f "$handler" ] && grep -qx enabled "$handler" 2>/dev/null; then
    echo "32-bit x86 programs run here only under qemu user emulation ($(basename "$handler")), far too slow for Wine; boot the kernel with ia32_emulation=on"
    exit 1
  fi
done

probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
# The smallest 32-bit ELF program: exit(42) through int 0x80.
printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$probe"
chmod +x "$probe"
"$probe" 2>/dev/null
status=$?
[ "$status" -eq 42 ] && exit 0

cause="the kernel does not run 32-bit x86 programs"
if [ -r /proc/config.gz ] && zgrep -q '^# CONFIG_IA32_EMULATION is not set' /proc/config.gz 2>/dev/null; then
  cause="the kernel was built without 32-bit x86 support"
elif dmesg 2>/dev/null | grep -qi '32-bit emulation disabled'; then
  cause="the kernel booted with 32-bit emulation disabled"
fi
echo "$cause (a 32-bit test program failed with status $status), so Wine cannot run here; boot the kernel with ia32_emulation=on"
exit 1
