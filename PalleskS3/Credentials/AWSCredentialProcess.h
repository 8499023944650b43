#pragma once

#include "AWSCredentials.h"

#include <QByteArray>

#include <chrono>

namespace Pallesk {

// The AWS CLI credential-process contract: a shell command line that prints its keys as JSON
// ({"Version": 1, "AccessKeyId", "SecretAccessKey", "SessionToken", "Expiration"}) on standard output.
namespace AWSCredentialProcess {

// How long a command may run before it is killed and the fetch fails, as long as an STS request may take.
constexpr std::chrono::seconds timeLimit{60};

// What a finished command left.
struct CommandResult {
    int exitStatus = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs one command line as "/bin/sh -c" with standard input on the null device, the program's environment and
// "/opt/homebrew/bin" and "/usr/local/bin" after its PATH, both streams drained together. Throws the start
// error, S3Error credentialProcessFailed when the time limit kills it, CancellationError when the current
// job is cancelled. Its output is never logged.
[[nodiscard]] CommandResult runShellCommand(const QString& commandLine,
                                            std::chrono::milliseconds limit = timeLimit);

// The keys of a finished command, or S3Error credentialProcessFailed: its error output (or its status) when
// it failed, the format sentence when its output is not the contract's JSON or its expiry is unreadable.
[[nodiscard]] AWSCredentials credentialsFromOutput(int exitStatus, const QByteArray& standardOutput,
                                                   const QByteArray& standardError);

} // namespace AWSCredentialProcess

} // namespace Pallesk
