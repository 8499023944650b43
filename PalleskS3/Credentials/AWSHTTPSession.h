#pragma once

#include "AWSRequest.h"

#include <QByteArray>

#include <memory>

namespace Pallesk {

// One answer of the AWS services that the credential sources talk to. status is 0 when the answer was not HTTP.
struct AWSHTTPResponse {
    int status = 0;
    QByteArray body;
};

// The HTTP session through which STS, single sign-on OIDC and portal requests go. send blocks (never on the
// main thread), throws the transport's error unchanged, and ends with CancellationError when the current job
// is cancelled. Request headers and bodies carry secrets: an implementation never logs them.
class AWSHTTPSession {
public:
    virtual ~AWSHTTPSession() = default;

    [[nodiscard]] virtual AWSHTTPResponse send(const AWSRequest& request, const QByteArray& body,
                                               int timeoutSeconds) = 0;
};

} // namespace Pallesk
