#pragma once

#include "AWSRequest.h"
#include "HttpResponse.h"

namespace Pallesk {

class HttpSession;

// How long an STS, OIDC or portal request may go without a byte moving.
constexpr std::chrono::seconds awsServiceTimeout{60};

// Sends a request to an AWS service that the credential sources talk to through the shared HTTP client,
// reading the whole answer. Transport errors (HttpError) and cancellation pass through unchanged.
[[nodiscard]] HttpResponse sendAWSServiceRequest(HttpSession& session, const AWSRequest& request,
                                                 const QByteArray& body);

} // namespace Pallesk
