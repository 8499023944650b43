#pragma once

#include "GitClient.h"
#include "TemporaryFolder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// Runs the installed git in folder (the test's environment: a private home, no system configuration, a fixed
// author and date); fails the test unless git exits with expectedStatus. Answers its output.
QByteArray git(const QString& folder, const QList<QByteArray>& arguments, int expectedStatus = 0);
// Writes contents to the file (parents made).
void writeFile(const QString& path, const QByteArray& contents);
[[nodiscard]] QByteArray readFile(const QString& path);
// An executable shell script at path with body after "#!/bin/sh".
void writeScript(const QString& path, const QByteArray& body);

// Tests of the Git client: a temporary folder, the test process's git environment, and the client's
// program reset after each test.
class GitClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void TearDown() override;

    // A new repository at name with one commit of file.txt ("base"), on main.
    QString makeRepository(const QString& name = QStringLiteral("repo"));
    // A script that logs each git run's arguments to the file "runs" and then runs git; the client uses it.
    void useLoggingGit();
    [[nodiscard]] QStringList loggedRuns() const;

    TemporaryFolder folder;
};

} // namespace Pallesk::Testing
