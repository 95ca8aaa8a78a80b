/*
 * Implements CallWatchingStack in assembly: arguments go onto a 16-byte aligned stack and ebx, esi
 * and edi get known patterns; afterwards, esp's rise and any altered pattern fill report.
 */
#include "stack_watch.h"

// The slot at ebp-16 keeps the argument base, and esp is reset from ebp, so bytes the callee
// popped cannot derail the return.
asm(R"(
  .text
  .globl _CallWatchingStack
_CallWatchingStack:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  subl $4, %esp
  movl 12(%ebp), %esi
  movl 16(%ebp), %ecx
  leal 0(,%ecx,4), %edx
  movl %esp, %eax
  subl %edx, %eax
  andl $-16, %eax
  movl %eax, -16(%ebp)
  movl %eax, %esp
  xorl %edx, %edx
1:
  cmpl %ecx, %edx
  jae 2f
  movl (%esi,%edx,4), %eax
  movl %eax, (%esp,%edx,4)
  incl %edx
  jmp 1b
2:
  movl 8(%ebp), %eax
  movl $0x0B0B0B0B, %ebx
  movl $0x05050505, %esi
  movl $0x0D0D0D0D, %edi
  call *%eax
  movl %esp, %ecx
  subl -16(%ebp), %ecx
  movl 20(%ebp), %edx
  movl %ecx, (%edx)
  xorl %ecx, %ecx
  cmpl $0x0B0B0B0B, %ebx
  je 3f
  orl $1, %ecx
3:
  cmpl $0x05050505, %esi
  je 4f
  orl $2, %ecx
4:
  cmpl $0x0D0D0D0D, %edi
  je 5f
  orl $4, %ecx
5:
  movl %ecx, 4(%edx)
  leal -12(%ebp), %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");
