#pragma once

// The sanitizers' settings of the test programs in a build with PALLESK_SANITIZE, read by the runtime before
// main (ASAN_OPTIONS and UBSAN_OPTIONS given by hand still come after them). Undefined behaviour already
// stops the program (-fno-sanitize-recover); its report carries the stack. Included once per program, by
// its test main.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1";
}
extern "C" __attribute__((used, visibility("default"))) const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif
