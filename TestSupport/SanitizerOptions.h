#pragma once

// The sanitizers' settings of the test programs in a build with PALLESK_SANITIZE or PALLESK_SANITIZE_THREAD,
// read by the runtime before main (ASAN_OPTIONS, UBSAN_OPTIONS and TSAN_OPTIONS given by hand still come
// after them). Undefined behaviour already stops the program (-fno-sanitize-recover); its report carries the
// stack. The findings inside system libraries are named in the suppression files of sanitizers/ (the folder's
// path given by the build): address.supp, leak.supp and thread.supp. Included once per program, by its main.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <cstdlib>
#endif

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:"
           "suppressions=" PALLESK_SANITIZER_SUPPRESSIONS "/address.supp";
}
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options()
{
    return "suppressions=" PALLESK_SANITIZER_SUPPRESSIONS "/leak.supp";
}
extern "C" __attribute__((used, visibility("default"))) const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
// The programs a test starts (the application, the helpers) read the same settings, unless given by hand.
[[maybe_unused]] static const bool palleskSanitizerSettingsExported = [] {
    setenv("ASAN_OPTIONS", __asan_default_options(), 0);
    setenv("LSAN_OPTIONS", __lsan_default_options(), 0);
    setenv("UBSAN_OPTIONS", __ubsan_default_options(), 0);
    return true;
}();
#elif defined(__SANITIZE_THREAD__)
// The first data race stops the test with both stacks. Qt and the system's libraries are not built with the
// sanitizer: what they read and write themselves is not checked (ignore_noninstrumented_modules), as their
// own locks are invisible to it; what remains to suppress is named in sanitizers/thread.supp.
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:"
           "suppressions=" PALLESK_SANITIZER_SUPPRESSIONS "/thread.supp";
}
[[maybe_unused]] static const bool palleskSanitizerSettingsExported = [] {
    setenv("TSAN_OPTIONS", __tsan_default_options(), 0);
    return true;
}();
#endif
