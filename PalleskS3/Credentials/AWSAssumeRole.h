#pragma once

#include "AWSCredentials.h"
#include "AWSRequest.h"
#include "AWSRoleSettings.h"
#include "AWSServiceEndpoints.h"

namespace Pallesk {

// The STS AssumeRole exchange: the signed form POST to the region's STS endpoint, and its answer read into
// keys.
namespace AWSAssumeRole {

struct SignedRequest {
    AWSRequest request;
    QByteArray body;
};

// The request signed with the base keys at date; S3Error assumeRoleFailed when the region gives no address.
[[nodiscard]] SignedRequest request(const AWSRoleSettings& settings, const AWSCredentials& baseKeys,
                                    const AWSServiceEndpoints& endpoints, const QDateTime& date);
// The form body: the fields percent-encoded with the unreserved set, in their order.
[[nodiscard]] QByteArray formBody(const AWSRoleSettings& settings);
// The keys of an answer (status 0 when it was not HTTP), or S3Error assumeRoleFailed with STS's message.
[[nodiscard]] AWSCredentials credentialsFromAnswer(const QString& roleARN, int status,
                                                   const QByteArray& body);

} // namespace AWSAssumeRole

} // namespace Pallesk
