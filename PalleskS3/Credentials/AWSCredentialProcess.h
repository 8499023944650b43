#pragma once

#include "AWSCredentials.h"

#include <QByteArray>

namespace Pallesk {

// The AWS CLI credential-process contract: a shell command line that prints its keys as JSON
// ({"Version": 1, "AccessKeyId", "SecretAccessKey", "SessionToken", "Expiration"}) on standard output.
namespace AWSCredentialProcess {

// How long a command may run before it is killed and the fetch fails.
constexpr int timeLimitSeconds = 60;

// The keys of a finished command, or S3Error credentialProcessFailed: its error output (or its status) when it
// failed, the format sentence when its output is not the contract's JSON or its expiry is unreadable.
[[nodiscard]] AWSCredentials credentialsFromOutput(int exitStatus, const QByteArray& standardOutput,
                                                   const QByteArray& standardError);

} // namespace AWSCredentialProcess

} // namespace Pallesk
