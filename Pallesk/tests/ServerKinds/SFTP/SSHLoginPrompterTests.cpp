// The login prompter against a real keyring (run under run-with-keyring.sh) and a real sshd.
#include "Jobs.h"
#include "Keyring.h"
#include "PlatformWords.h"
#include "PresentModules.h"
#include "SFTPServerKind.h"
#include "SSHAskpassClient.h"
#include "SSHDestination.h"
#include "SSHLoginPrompter.h"
#include "SSHTestSupport.h"
#include "SavedServer.h"
#include "ServerConnector.h"
#include "TemporaryFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

using Kind = SSHPromptKind::Kind;

// The connector names the running program as ssh's prompt program, as the application does: started so by
// ssh, this test program only relays the prompt, before any test runs.
const bool isPromptProgram = [] {
    // This runs while statics are set up, before main has its arguments, so they are read from
    // /proc. The kernel ends each argument with a NUL: "a\0b\0" splits into "a", "b" and an empty
    // last part, which goes on to SSHAskpassClient::run as well.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    QStringList arguments;
    for (const auto& part : QByteArray::fromStdString(line).split('\0'))
        arguments.append(QString::fromLocal8Bit(part));
    // An empty result means the program was not started to relay a prompt, and the tests go on. A
    // value is the exit status to end with.
    if (const auto status = SSHAskpassClient::run(arguments, SSHAskpassClient::processEnvironment())) {
        // std::_Exit doesn't flush stdio, so an answer still in the buffer would be lost without
        // this.
        std::fflush(stdout);
        std::_Exit(*status);
    }
    return false;
}();

// Looks through the children of each top-level widget and then at the widget itself, so it finds
// both a sheet on a window and a dialog without a parent. Hidden dialogs are passed over. Null
// means that nothing is asked at the moment. Call it on the main thread only, as it touches
// widgets.
QDialog* shownSheet()
{
    for (auto* widget : QApplication::topLevelWidgets()) {
        for (auto* dialog : widget->findChildren<QDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// A missing label gives a marker text instead of a null dereference, so the comparison in the test
// fails with something readable.
QString labelText(QDialog* sheet, const char* name)
{
    auto* label = sheet->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label>");
}

// What one sheet showed.
struct ShownSheet {
    QString message;
    QString informative;
    // The check box's title; empty without one.
    QString rememberTitle;
    // Window modal for a sheet on a window, application modal when the prompter was given none.
    Qt::WindowModality modality = Qt::NonModal;
};

// How the test answers a sheet: the text typed, whether the box stays ticked, and the button.
struct SheetAnswer {
    // The defaults make the short form work: {{password}} is one answer that types the password,
    // leaves the box ticked and presses Log In.
    QString text;
    bool remember = true;
    QString button = QStringLiteral("Log In");
};

// Runs work off the main thread (as the prompt bridge does) and answers each sheet that appears meanwhile
// with the next of answers, recording what it showed.
template <typename Work>
auto runAnsweringSheets(Work work, QList<SheetAnswer> answers, QList<ShownSheet>* shown)
{
    // The work blocks until its sheet is answered, and the sheet is answered by the loop below. A
    // deferred launch would never become ready here, so the policy is named.
    auto result = std::async(std::launch::async, std::move(work));
    // A wait of zero only polls. A real wait would stop the main thread's events, and no sheet
    // could appear.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QDialog* sheet = shownSheet();
        if (!sheet)
            continue;
        auto* remember = sheet->findChild<QCheckBox*>();
        QDir().mkpath(QStringLiteral(PALLESK_ARTEFACTS_DIR));
        // The number is the count of sheets recorded so far, so the first picture is 0. A test
        // that clears shown starts at 0 again and overwrites its earlier pictures.
        sheet->grab().save(
            QStringLiteral(PALLESK_ARTEFACTS_DIR "/ssh-login-sheet-%1.png").arg(shown->size()));
        // Recorded before the click, since the sheet may be gone after it.
        shown->append({labelText(sheet, "messageText"), labelText(sheet, "informativeText"),
                       remember ? remember->text() : QString(), sheet->windowModality()});
        // When the answers run out, a further sheet is cancelled, so an unexpected question fails
        // the test's checks instead of leaving the work waiting.
        const SheetAnswer answer =
            answers.isEmpty() ? SheetAnswer{{}, false, QStringLiteral("Cancel")} : answers.takeFirst();
        // The user must be able to type at once, without clicking into the field.
        EXPECT_EQ(sheet->focusWidget(), sheet->findChild<QLineEdit*>());
        sheet->findChild<QLineEdit*>()->setText(answer.text);
        if (remember)
            remember->setChecked(answer.remember);
        // Buttons are found by their text. If none matches, the sheet stays open, and the next
        // round records it again and gives it the next answer.
        for (auto* button : sheet->findChildren<QPushButton*>()) {
            if (button->text() == answer.button)
                button->click();
        }
        // Lets what the click queued run before the loop looks for a sheet again.
        QApplication::processEvents();
    }
    // Hands on the work's value, or rethrows what it threw.
    return result.get();
}

// Asks the keyring directly, past the prompter. No value means no item, which is not the same as
// an item holding an empty text.
std::optional<QString> stored(const QString& account)
{
    return Keyring::find(SSHDestination::keyringService, account);
}

// Every test gets a new window and an empty record, but nothing here resets the keyring: an item
// that one test stores is still there for a later test in the same run. The accounts are prompt
// texts, so tests that log in with the same account share an item.
class SSHLoginPrompterTest : public ::testing::Test {
protected:
    QWidget window;
    QList<ShownSheet> shown;

    void SetUp() override { window.show(); }

    // The display name is for the texts. The provider ID keeps apart the keyring items of prompts
    // that name no login. Each call makes a new prompter, so an answer known to a second one can
    // only have come from the keyring.
    std::shared_ptr<SSHLoginPrompter> prompterFor(const SSHDestination& destination, QWidget* on)
    {
        return std::make_shared<SSHLoginPrompter>(destination.displayName(), destination.providerID(), on);
    }

    // Puts the question to the prompter without any ssh. Capturing by reference is fine, because
    // runAnsweringSheets returns only after the work has ended.
    std::optional<QString> answer(const SSHLoginPrompter& prompter, const SSHPrompt& prompt,
                                  QList<SheetAnswer> answers)
    {
        return runAnsweringSheets([&] { return prompter.answer(prompt); }, std::move(answers), &shown);
    }

    // Connects through the prompter with the test prompt program; the error text, or empty on success.
    QString connect(const SSHDestination& destination, const std::shared_ptr<SSHLoginPrompter>& prompter,
                    QList<SheetAnswer> answers)
    {
        // The worker uses the address of this object, so it has to live until runAnsweringSheets
        // has returned.
        const auto prompting = SSHLoginPrompter::prompting(prompter, QStringLiteral(PALLESK_ASKPASS_PROGRAM));
        return runAnsweringSheets(
            [&]() -> QString {
                // An Error becomes its text, so tests can compare it. Any other exception passes
                // through the future and fails the test.
                try {
                    (void)SFTPFileSystemProvider::connect(destination, &*prompting);
                    // The provider was dropped at once: only the login matters here.
                    return {};
                } catch (const Error& error) {
                    return error.description();
                }
            },
            std::move(answers), &shown);
    }
};

} // namespace

// Checks the texts and the keyring accounts alone, with no window, ssh or keyring item.
TEST(SSHLoginPrompterTexts, PromptsAreClassifiedAndTitledByTheirText)
{
    const QString server = QStringLiteral("me@example.org:2222");
    struct Case {
        const char* text;
        Kind kind;
        // What the kind names; null for nothing.
        const char* name;
        const char* message;
        // True when the prompt itself names the login or the key file, so that its text alone is
        // the keyring account. Otherwise the account starts with the provider ID.
        bool keptUnderItsText;
    };
    // A bare "Password: " names no login, so the name falls back to the server. A key's path is
    // cut to its file name: /home/me/.ssh/id_rsa gives id_rsa. Without a path there is no name,
    // and the message speaks of "your SSH key". Upper and lower case make no difference to the
    // kind.
    const Case cases[]{
        {"tester@127.0.0.1's password: ", Kind::password, "tester@127.0.0.1",
         "Enter the password for “tester@127.0.0.1”", true},
        {"(tester@127.0.0.1) Password: ", Kind::password, "tester@127.0.0.1",
         "Enter the password for “tester@127.0.0.1”", true},
        {"(tester@127.0.0.1) password:", Kind::password, "tester@127.0.0.1",
         "Enter the password for “tester@127.0.0.1”", true},
        {"Password: ", Kind::password, "me@example.org:2222", "Enter the password for “me@example.org:2222”",
         false},
        {"Enter passphrase for key '/home/me/.ssh/id_ed25519': ", Kind::passphrase, "id_ed25519",
         "Enter the passphrase for the key “id_ed25519”", true},
        {"Enter passphrase for /home/me/.ssh/id_rsa: ", Kind::passphrase, "id_rsa",
         "Enter the passphrase for the key “id_rsa”", true},
        {"Enter PASSPHRASE: ", Kind::passphrase, nullptr, "Enter the passphrase for your SSH key", false},
        {"Verification code: ", Kind::other, nullptr, "“me@example.org:2222” asks for more information",
         false},
    };
    const SSHLoginPrompter prompter(server, QStringLiteral("sftp://") + server, nullptr);
    for (const auto& entry : cases) {
        const QString text = QString::fromUtf8(entry.text);
        const auto kind = SSHLoginPrompter::parsePrompt(text, server);
        EXPECT_EQ(kind.kind, entry.kind) << entry.text;
        EXPECT_EQ(kind.name, entry.name ? std::make_optional(QString::fromUtf8(entry.name)) : std::nullopt)
            << entry.text;
        EXPECT_EQ(SSHLoginPrompter::messageText(kind, server), QString::fromUtf8(entry.message))
            << entry.text;
        const auto account = prompter.keyringAccount(text);
        if (entry.kind == Kind::other)
            EXPECT_FALSE(account) << entry.text;
        else if (entry.keptUnderItsText)
            EXPECT_EQ(account, text) << entry.text;
        else
            EXPECT_EQ(account, "sftp://" + server + "\n" + text) << entry.text;
    }
    // A question of another kind is shown in its own words, with the blanks and line breaks around
    // it removed.
    const SSHPrompt code{QStringLiteral("\n  Your code, please:  \n"), false};
    EXPECT_EQ(SSHLoginPrompter::informativeText(code, {Kind::other, {}}, server), "Your code, please:");
    EXPECT_EQ(SSHLoginPrompter::informativeText({"Password: ", false}, {Kind::password, server}, server),
              "Pallesk is logging in to “me@example.org:2222”.");
    // The flag marks a prompt that follows a refused answer, and its text replaces the usual one.
    EXPECT_EQ(SSHLoginPrompter::informativeText({"Password: ", true}, {Kind::password, server}, server),
              "That didn’t work. Try again.");
}

TEST_F(SSHLoginPrompterTest, ThePasswordIsAskedOnceThenComesFromTheKeyringAndIsForgottenWhenRefused)
{
    trustTestServer();
    const auto destination = passwordDestination();
    const QString password = QString::fromLatin1(passwordAccount.password);

    // The box stays ticked by default, which is what puts the password into the keyring for the
    // next login.
    EXPECT_EQ(connect(destination, prompterFor(destination, &window), {{password}}), QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "Enter the password for “palleskpw@127.0.0.1”");
    EXPECT_EQ(shown[0].informative, "Pallesk is logging in to “" + destination.displayName() + "”.");
    EXPECT_EQ(shown[0].rememberTitle, "Remember in " + PlatformWords::keyringTitle());
    EXPECT_EQ(shown[0].modality, Qt::WindowModal);
    // The account is ssh's prompt to the letter, with the blank at its end. Without that blank the
    // lookup would find nothing.
    const QString promptText = "palleskpw@127.0.0.1's password: ";
    EXPECT_EQ(stored(promptText), password);

    shown.clear();
    // With no answers given, a sheet would be cancelled and the login would fail, so success shows
    // that the keyring answered.
    EXPECT_EQ(connect(destination, prompterFor(destination, &window), {}), QString());
    EXPECT_TRUE(shown.isEmpty());

    // A remembered answer that the server refuses is forgotten, and the user is asked again.
    Keyring::store(SSHDestination::keyringService, promptText, QStringLiteral("outdated"), "Pallesk: test");
    // The box is unticked this time. The keyring can only be empty afterwards if the outdated item
    // was removed and the new password was not stored in its place.
    EXPECT_EQ(connect(destination, prompterFor(destination, &window), {{password, false}}), QString());
    ASSERT_EQ(shown.size(), 1);
    // The remembered password used up the first attempt, so the first sheet the user sees already
    // speaks of a failure.
    EXPECT_EQ(shown[0].informative, "That didn’t work. Try again.");
    EXPECT_FALSE(stored(promptText));
}

TEST_F(SSHLoginPrompterTest, APassphrasePromptNamesTheKeyFile)
{
    trustTestServer();
    auto destination = keyDestination();
    // ssh cuts a key's path in its prompt to 100 bytes: a short path keeps the whole name, wherever the
    // server's folder is.
    QTemporaryDir keys(QDir::tempPath() + QStringLiteral("/pallesk-key-XXXXXX"));
    ASSERT_TRUE(keys.isValid());
    // The folder's name is random, so the prompt and its account are new, and no earlier item can
    // answer in place of the sheet.
    destination.identityFile = keys.filePath(QStringLiteral("client_key_passphrase"));
    ASSERT_TRUE(QFile::copy(sshServer().filePath(QStringLiteral("client_key_passphrase")),
                            *destination.identityFile));
    // ssh ignores a private key that others can read, and QFile::copy takes over the permissions
    // of the source.
    QFile::setPermissions(*destination.identityFile, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(
        connect(destination, prompterFor(destination, &window), {{QString::fromLatin1(testKeyPassphrase)}}),
        QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "Enter the passphrase for the key “client_key_passphrase”");
    // The sheet shows only the file name, but the account holds the whole path, so keys of the
    // same name in different folders don't share a passphrase.
    const QString promptText = "Enter passphrase for key '" + *destination.identityFile + "': ";
    EXPECT_EQ(stored(promptText), QString::fromLatin1(testKeyPassphrase));
    // The item as another reader of the keyring sees it: labelled with the prompt, its end blank trimmed.
    const QString item = QString::fromUtf8(
        runProgram(QStringLiteral("secret-tool"),
                   {"search", "--all", "service", SSHDestination::keyringService, "account", promptText}));
    // The line break in the expected text pins the end of the label: a blank left before it would
    // fail the check.
    EXPECT_TRUE(item.contains("label = Pallesk: " + promptText.trimmed() + "\n")) << item.toStdString();
}

TEST_F(SSHLoginPrompterTest, CancellingFailsTheLoginAndKeepsNothing)
{
    trustTestServer();
    const auto destination = passwordDestination();
    // A text is typed and the box is ticked, so the Cancel button alone decides that nothing is
    // stored.
    EXPECT_EQ(connect(destination, prompterFor(destination, &window),
                      {{QStringLiteral("typed"), true, QStringLiteral("Cancel")}}),
              QStringLiteral("Couldn’t log in to “127.0.0.1”."));
    EXPECT_FALSE(stored("palleskpw@127.0.0.1's password: "));
}

TEST_F(SSHLoginPrompterTest, AnAnswerToAPromptNamingNoLoginStaysWithItsServer)
{
    const SSHLoginPrompter first(QStringLiteral("first.example"), QStringLiteral("sftp://first.example"),
                                 &window);
    const SSHLoginPrompter second(QStringLiteral("second.example"), QStringLiteral("sftp://second.example"),
                                  nullptr);
    const SSHPrompt prompt{QStringLiteral("Password: "), false};

    // An empty answer is an answer, and is kept when the box is ticked.
    EXPECT_EQ(answer(first, prompt, {{QString()}}), QString());
    // This compares with an item that holds an empty text. A missing item would be no value at all
    // and would fail here.
    EXPECT_EQ(stored("sftp://first.example\nPassword: "), QString());
    // Stored under the bare prompt, the answer would also be given to any other server that asks
    // with the same words.
    EXPECT_FALSE(stored(QStringLiteral("Password: ")));

    shown.clear();
    // The prompt is the same to the letter as the one just answered for the first server, yet this
    // one has to ask.
    EXPECT_EQ(answer(second, prompt, {{QStringLiteral("other secret"), false}}),
              QStringLiteral("other secret"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "Enter the password for “second.example”");
    // Without a window the question comes as a box of its own.
    EXPECT_EQ(shown[0].modality, Qt::ApplicationModal);
    EXPECT_FALSE(stored("sftp://second.example\nPassword: "));

    shown.clear();
    // No answers are given, so a sheet would be cancelled and give no value. The empty text can
    // only be the stored one.
    EXPECT_EQ(answer(first, prompt, {}), QString());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SSHLoginPrompterTest, OtherQuestionsAreNeverKept)
{
    const SSHLoginPrompter prompter(QStringLiteral("box"), QStringLiteral("sftp://box"), &window);
    const SSHPrompt prompt{QStringLiteral("Verification code: "), false};
    // The answer asks to remember, but the sheet has no check box to tick.
    EXPECT_EQ(answer(prompter, prompt, {{QStringLiteral("123456")}}), QStringLiteral("123456"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].rememberTitle.isEmpty());
    EXPECT_EQ(shown[0].informative, "Verification code:");
    // The second code differs from the first, so giving back a kept one would show.
    EXPECT_EQ(answer(prompter, prompt, {{QStringLiteral("654321")}}), QStringLiteral("654321"));
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(SSHLoginPrompterTest, ASheetWhoseWindowClosesAnswersNothing)
{
    auto doomed = std::make_unique<QWidget>();
    doomed->show();
    const SSHLoginPrompter prompter(QStringLiteral("box"), QStringLiteral("sftp://box"), doomed.get());
    // Started by hand, because runAnsweringSheets would answer the sheet, and here it must stay
    // open.
    auto result = std::async(std::launch::async, [&] { return prompter.answer({"Password: ", false}); });
    while (!shownSheet())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Destroys the window on the main thread while the worker still waits for an answer.
    doomed.reset();
    // get blocks the main thread without running events, so destroying the window must be enough
    // to release the worker. If that needed another event, the test would hang here.
    EXPECT_EQ(result.get(), std::nullopt);
}

TEST_F(SSHLoginPrompterTest, TheInstalledPrompterAnswersTheConnectorsSSHQuestions)
{
    registerPresentModules();
    trustTestServer();
    // From here on the test passes no prompter: the connector has to find the installed one
    // itself.
    SFTPServerKind().installLoginPrompts();
    SavedServer server;
    server.id = QUuid::createUuid();
    server.destination = passwordDestination();
    const QString password = QString::fromLatin1(passwordAccount.password);

    const auto connectSaved = [&](QList<SheetAnswer> answers) {
        return runAnsweringSheets(
            [&]() -> QString {
                // The worker's frame owns the promise and stays until it is fulfilled, so the
                // callbacks may hold it by reference.
                std::promise<QString> outcome;
                // The connector is started through qApp and not on the worker, while the main
                // thread keeps running events and answering sheets in runAnsweringSheets.
                Jobs::deliver(qApp, [&] {
                    (void)ServerConnector::connect(
                        server, &window, true, qApp, [&](JobResult<ServerConnection>& result) {
                            outcome.set_value(result.hasValue() ? QString() : result.errorText());
                        });
                });
                return outcome.get_future().get();
            },
            std::move(answers), &shown);
    };
    EXPECT_EQ(connectSaved({{password}}), QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "Enter the password for “palleskpw@127.0.0.1”");
    EXPECT_EQ(shown[0].modality, Qt::WindowModal);
    // The item lies under the same account as with a prompter made by hand, so both ways share it.
    EXPECT_EQ(stored("palleskpw@127.0.0.1's password: "), password);
}
