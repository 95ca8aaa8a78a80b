# Code that runs inside the plug-in, which is built without the C runtime, its start-up code
# or libgcc: nothing may need unwinding, type data or the stack protector's guard.
function(velbrin_without_runtime target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti
                                           -fno-asynchronous-unwind-tables -fno-stack-protector)
endfunction()
