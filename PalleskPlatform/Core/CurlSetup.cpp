/*
 * Starts libcurl for the process and gives an easy handle the shared transfer options. The flag
 * passed to applyCommonOptions becomes the progress callback's client data; once it is set, the
 * callback returns 1, which makes libcurl abort the transfer.
 */
#include "CurlSetup.h"

#include "Error.h"

#include <curl/curl.h>

#include <mutex>

namespace Pallesk {

namespace {

int progressCallback(void* clientData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<CurlSetup::CancellationFlag*>(clientData);
    return flag && flag->isSet.load() ? 1 : 0;
}

} // namespace

void CurlSetup::initialise()
{
    static std::once_flag once;
    // Static like the once_flag: the start is tried one time only, and after a failure each later
    // call throws again from this stored code.
    static CURLcode outcome = CURLE_OK;
    std::call_once(once, [] { outcome = curl_global_init(CURL_GLOBAL_ALL); });
    if (outcome != CURLE_OK)
        throw GenericError(QStringLiteral("The network library couldn’t be started."),
                           QString::fromUtf8(curl_easy_strerror(outcome)));
}

void CurlSetup::applyCommonOptions(CURL* handle, const char* protocols, CancellationFlag* flag)
{
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Never verbose, and no debug callback: headers and URLs carry secrets.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    // libcurl calls the progress function only while NOPROGRESS is 0, so cancellation depends on
    // this line.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, flag);
    curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L);
}

} // namespace Pallesk
