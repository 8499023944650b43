/*
 * Checks the keyring wrapper from both sides: secret-tool must be able to read what Keyring
 * stores, and Keyring must find what secret-tool stores. The two helpers run that program as a
 * child process and hand its output back as text. Each test uses an account with a fresh UUID, so
 * an item left by an earlier run can't match, and removes its item again at the end.
 */
#include "Keyring.h"

#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Pallesk;

// These cases run under run-with-keyring.sh, against a real gnome-keyring in a D-Bus session of their own.

namespace {

// What secret-tool, which reads the keyring on its own, finds for the item.
QString secretToolLookup(const QString& service, const QString& account)
{
    // The output comes back untrimmed, so the comparison with the stored password is exact.
    QProcess process;
    process.start("secret-tool", {"lookup", "service", service, "account", account});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString secretToolLabel(const QString& service, const QString& account)
{
    QProcess process;
    process.start("secret-tool", {"search", "service", service, "account", account});
    process.waitForFinished(10000);
    // Both streams are searched, so the label is found whichever of them carries it.
    const auto lines = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
                           .split(QLatin1Char('\n'));
    for (const auto& line : lines) {
        // mid(8) drops the eight characters of the prefix: "label = made elsewhere" gives "made
        // elsewhere".
        if (line.startsWith(QLatin1String("label = ")))
            return line.mid(8);
    }
    return {};
}

} // namespace

TEST(Keyring, StoresFindsUpdatesAndRemovesAGenericPassword)
{
    const QString service = QStringLiteral("com.wexfold.Pallesk.webdav");
    const QString account = QStringLiteral("me@dav.example/%1").arg(QUuid::createUuid().toString());
    const QString other = QStringLiteral("com.wexfold.Pallesk.ftp");

    EXPECT_EQ(Keyring::find(service, account), std::nullopt);
    // The "ä" takes two bytes in UTF-8, so the lookups below also fail if the secret is stored in
    // another encoding.
    Keyring::store(service, account, QStringLiteral("pässword 1"),
                   QStringLiteral("Pallesk WebDAV dav.example"));
    EXPECT_EQ(Keyring::find(service, account), QStringLiteral("pässword 1"));
    EXPECT_EQ(secretToolLookup(service, account), QStringLiteral("pässword 1"));
    EXPECT_EQ(Keyring::find(other, account), std::nullopt) << "the service is part of the item's identity";

    // An update changes the secret only; the label stays the one the item was made with.
    Keyring::store(service, account, QStringLiteral("second"), QStringLiteral("another label"));
    EXPECT_EQ(Keyring::find(service, account), QStringLiteral("second"));
    EXPECT_EQ(secretToolLabel(service, account), QStringLiteral("Pallesk WebDAV dav.example"));

    EXPECT_TRUE(Keyring::remove(service, account));
    EXPECT_EQ(Keyring::find(service, account), std::nullopt);
    EXPECT_EQ(secretToolLookup(service, account), QString());
    // Nothing is left to remove, which is reported as false and not as an error.
    EXPECT_FALSE(Keyring::remove(service, account));
}

TEST(Keyring, FindsItemsThatOtherProgramsMadeWithTheSameAttributes)
{
    const QString service = QStringLiteral("com.wexfold.Pallesk.s3");
    const QString account = QUuid::createUuid().toString();
    QProcess process;
    process.start("secret-tool", {"store", "--label=made elsewhere", "service", service, "account", account});
    process.waitForStarted();
    process.write("from secret-tool");
    // secret-tool reads the secret up to the end of its input; with the channel left open it would
    // keep waiting and the wait below would time out.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(Keyring::find(service, account), QStringLiteral("from secret-tool"));
    EXPECT_TRUE(Keyring::remove(service, account));
}
