#pragma once

// The Connect to Server sheet offscreen with a keyring of its own: the keyring helpers and the fixture shared
// by the sheet's tests of every kind.
#include "ConnectToServerViewController.h"
#include "PresentModules.h"
#include "SavedServerKinds.h"
#include "SavedServerStore.h"
#include "ScriptedQuestions.h"
#include "TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>

namespace Pallesk::Testing {

inline const QString rightPassword = QString::fromLatin1(passwordAccount.password);
inline const QString user = QString::fromLatin1(passwordAccount.name);

inline std::optional<QString> storedSecret(const QString& service, const QString& account)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {"lookup", "service", service, "account", account});
    EXPECT_TRUE(tool.waitForFinished(10000));
    if (tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Every item under a service, as secret-tool lists them.
inline QString itemsOf(const QString& service)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {"search", "--all", "service", service});
    EXPECT_TRUE(tool.waitForFinished(10000));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

class ConnectToServerTest : public ::testing::Test {
public:
    Testing::ScriptedQuestionsScope scope;
    QWidget window;
    QString awsFolder = QDir::homePath() + QStringLiteral("/.aws");
    std::atomic<int> evaluations = 0;
    QPointer<ConnectToServerViewController> sheet;

    void SetUp() override
    {
        registerPresentModules();
        window.resize(600, 700);
        window.show();
        for (const auto& server : SavedServerStore::shared().servers())
            SavedServerStore::shared().remove(server);
    }

    void TearDown() override { delete sheet.data(); }

    ConnectToServerViewController::Services services()
    {
        auto services = ConnectToServerViewController::Services::standard();
        services.resolveDelay = std::chrono::milliseconds(100);
        services.awsConfigPath = awsFolder + QStringLiteral("/config");
        services.awsCredentialsPath = awsFolder + QStringLiteral("/credentials");
        // The SFTP preview's evaluation: the host of the form's stored form with ".lan" added.
        services.effectiveOptions = [this](const ServerDestination& form) {
            ++evaluations;
            const QString host = form.toJson().value(form.kind()).toObject().value("host").toString();
            return QHash<QString, QString>{{"user", "resolved"}, {"hostname", host + ".lan"}};
        };
        return services;
    }

    ConnectToServerViewController* open(std::optional<SavedServer> server = std::nullopt,
                                        bool duplicate = false)
    {
        sheet = duplicate ? ConnectToServerViewController::duplicating(*server, &window, services())
                          : new ConnectToServerViewController(server, &window, services());
        sheet->present();
        return sheet;
    }

    template <class T> T* child(const char* name) const
    {
        auto* found = sheet->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(name); }
    QComboBox* popUp(const char* name) const { return child<QComboBox>(name); }
    QString error() const
    {
        auto* label = child<QLabel>("errorLabel");
        return label->isVisibleTo(sheet) ? label->text() : QString();
    }
    // The tab of the kind stored under key; -1 when this build has none.
    int tabOf(const char* key) const
    {
        const auto kind = SavedServerKinds::find(QString::fromLatin1(key));
        EXPECT_TRUE(kind) << key;
        auto* tabs = child<QTabBar>("kindControl");
        for (int index = 0; kind && index < tabs->count(); ++index) {
            if (tabs->tabText(index) == kind->displayName())
                return index;
        }
        return -1;
    }
    void chooseKind(const char* key) const { child<QTabBar>("kindControl")->setCurrentIndex(tabOf(key)); }
    void chooseItem(const char* name, const QString& title) const
    {
        auto* box = popUp(name);
        box->setCurrentIndex(box->findText(title));
        Q_EMIT box->activated(box->currentIndex());
    }
    void type(const char* name, const QString& text) const
    {
        auto* edit = field(name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    bool shows(const char* name) const
    {
        return sheet->findChild<QWidget*>(QString::fromLatin1(name))->isVisibleTo(sheet);
    }
    // Presses Connect or Save, waiting for Save's keyring work.
    // One refused entry of a form: what the user fills in, and the sentence the sheet answers with.
    struct FormCheck {
        const char* kind;
        std::function<void(ConnectToServerTest&)> fill;
        const char* message;
    };
    // Opens the sheet and runs the checks in turn: each shows its sentence and keeps the form, connecting
    // nothing and saving nothing.
    void expectEachCheckRefuses(std::initializer_list<FormCheck> checks)
    {
        open();
        for (const auto& c : checks) {
            chooseKind(c.kind);
            c.fill(*this);
            press();
            EXPECT_EQ(error(), QString::fromUtf8(c.message)) << c.message;
            ASSERT_TRUE(sheet);
            EXPECT_FALSE(sheet->isConnecting());
        }
        EXPECT_TRUE(SavedServerStore::shared().servers().isEmpty());
    }
    void press() const
    {
        child<QPushButton>("connectButton")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isSaving(); }, 20000));
        QApplication::processEvents();
        settle();
    }
    // Lets a closed sheet go away.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void waitWhileConnecting() const
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isConnecting(); }, 60000));
        QApplication::processEvents();
        settle();
    }

    void writeAWSFiles(const QString& config, const QString& credentials) const
    {
        QDir().mkpath(awsFolder);
        QFile configFile(awsFolder + QStringLiteral("/config"));
        ASSERT_TRUE(configFile.open(QIODevice::WriteOnly));
        configFile.write(config.toUtf8());
        QFile credentialsFile(awsFolder + QStringLiteral("/credentials"));
        ASSERT_TRUE(credentialsFile.open(QIODevice::WriteOnly));
        credentialsFile.write(credentials.toUtf8());
    }
};

} // namespace Pallesk::Testing
