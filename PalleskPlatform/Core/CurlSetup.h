#pragma once

#include <atomic>

typedef void CURL;

namespace Pallesk {

// The rules every libcurl transfer of the program follows, whatever its protocol (HTTP, FTP): one
// global initialisation for the process, signals never used, never verbose (nothing a transfer carries, such
// as an Authorization header, reaches a log), only the protocols the caller names, and cancellation through
// the progress callback.
namespace CurlSetup {

// Initialises libcurl once for the process; throws when that fails.
void initialise();

// A flag that ends a transfer at libcurl's next progress call once it is set (from any thread).
struct CancellationFlag {
    std::atomic<bool> isSet{false};
};

// Applies the common rules to a handle: protocols is libcurl's list ("http,https"), also for redirections;
// the flag outlives the transfer.
void applyCommonOptions(CURL* handle, const char* protocols, CancellationFlag* flag);

} // namespace CurlSetup

} // namespace Pallesk
