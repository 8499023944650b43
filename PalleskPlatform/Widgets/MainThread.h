#pragma once

#include <QtGlobal>

namespace Pallesk {

// User-interface entry points run on the main thread only. check() logs a programmer error (with the
// place) when called elsewhere and answers false, so the caller can leave without touching its state.
namespace MainThread {

[[nodiscard]] bool isCurrent();
bool check(const char* where);

} // namespace MainThread

} // namespace Pallesk

#define PALLESK_REQUIRE_MAIN_THREAD(returnValue)                                                            \
    do {                                                                                                    \
        if (!::Pallesk::MainThread::check(Q_FUNC_INFO))                                                    \
            return returnValue;                                                                             \
    } while (false)
