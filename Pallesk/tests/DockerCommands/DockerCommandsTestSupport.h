#pragma once

#include "DockerFileSystemProvider.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace Pallesk::Testing {

// The socket of the executable's dockerd (each case runs in a process of its own, with its own engine).
[[nodiscard]] QString dockerSocketPath();
// Runs Debian's docker client on the test engine; fails the case with its output unless it exits with 0.
QByteArray docker(const QStringList& arguments);
// Makes the engine tests' objects (PalleskDocker/tests/tools/make-fixture.sh): images pallesk/tiny:1 and
// pallesk/built:1, containers web (running), idle (created) and user (exited), volumes data1 and data2.
void makeDockerFixture();
// A provider over the test engine; null (and a failure) when it does not answer.
[[nodiscard]] std::shared_ptr<DockerFileSystemProvider> testDockerProvider(const QString& socketPath = {});

} // namespace Pallesk::Testing
