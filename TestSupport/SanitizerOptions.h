#pragma once

// The sanitizers' settings of the test programs in a build with PALLESK_SANITIZE or PALLESK_SANITIZE_THREAD,
// read by the runtime before main (ASAN_OPTIONS, UBSAN_OPTIONS and TSAN_OPTIONS given by hand still come
// after them). Undefined behaviour already stops the program (-fno-sanitize-recover); its report carries the
// stack. The findings inside system libraries are named in the suppression files of sanitizers/ (the folder's
// path given by the build): address.supp, leak.supp and thread.supp. Included once per program, by its main.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <cstdlib>
#include <string>

// The programs a test starts (the application, the helpers) read the same settings: these, then the ones
// given by hand.
inline void palleskExportSanitizerSettings(const char* variable, const char* defaults)
{
    std::string settings = defaults;
    if (const char* byHand = getenv(variable); byHand && *byHand)
        settings.append(":").append(byHand);
    setenv(variable, settings.c_str(), 1);
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// Allocations get the quick unwinder's stacks, which follow frame pointers: Qt and the system's libraries
// keep none, so the stack of what they allocate ends at their first frame. A suite whose leak suppressions
// need frames further up (pallesk_add_test's WHOLE_ALLOCATION_STACKS) sets fast_unwind_on_malloc=0 by hand,
// at two to three times the cost of each allocation.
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
[[maybe_unused]] static const bool palleskSanitizerSettingsExported = [] {
    palleskExportSanitizerSettings("ASAN_OPTIONS", __asan_default_options());
    palleskExportSanitizerSettings("LSAN_OPTIONS", __lsan_default_options());
    palleskExportSanitizerSettings("UBSAN_OPTIONS", __ubsan_default_options());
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
    palleskExportSanitizerSettings("TSAN_OPTIONS", __tsan_default_options());
    return true;
}();
#endif
