/* The trampoline behind kestrel_call_any_convention (i686, GNU as, AT&T syntax).
   Keeps the caller's stack pointer in EBP, which both conventions preserve, and restores it
   after the call, so it does not matter who popped the arguments. */

#define SYMBOL_JOIN2(prefix, name) prefix##name
#define SYMBOL_JOIN(prefix, name) SYMBOL_JOIN2(prefix, name)
#define SYMBOL(name) SYMBOL_JOIN(__USER_LABEL_PREFIX__, name)

    .text
    .globl SYMBOL(kestrel_call_any_convention)
    .p2align 4
SYMBOL(kestrel_call_any_convention):
    pushl %ebp
    movl %esp, %ebp
    pushl %esi                  /* callee-saved: used below as the argument pointer */
    movl 8(%ebp), %eax          /* function */
    movl 12(%ebp), %esi         /* arguments */
    movl 16(%ebp), %ecx         /* count */
1:  testl %ecx, %ecx            /* push the last argument first */
    jz 2f
    pushl -4(%esi,%ecx,4)
    decl %ecx
    jmp 1b
2:  call *%eax
    leal -4(%ebp), %esp         /* back to the saved ESI, whatever the callee popped */
    popl %esi
    popl %ebp
    ret
