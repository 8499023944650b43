/*
 * Gets ssh's login questions answered, from the keyring or by a sheet. answer() runs on a worker
 * thread: it looks up the keyring account, and if nothing is remembered calls ask(), which posts
 * the sheet to the main thread and blocks on a future until the sheet replies. parse() alone
 * interprets the prompt text, and its result decides the keyring account, the sheet's wording and
 * whether the answer may be remembered. The two threads meet in a PendingReply, which accepts the
 * first reply and ignores later ones.
 */
#include "SSHLoginPrompter.h"

#include "Jobs.h"
#include "Keyring.h"
#include "MainThread.h"
#include "PlatformWords.h"
#include "SSHDestination.h"
#include "Sheets.h"
#include "TextTrimming.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <future>
#include <mutex>

namespace Pallesk {

namespace {

// What the text of a prompt says, and whether it names what the answer is for (a login or a key file).
struct ParsedPrompt {
    SSHPromptKind kind;
    bool namesItsSubject = false;
};

// Gives the first capture group; a pattern that does not compile and a text that does not match
// both give none.
std::optional<QString> firstCapture(const QString& pattern, const QString& text)
{
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
        return std::nullopt;
    const auto match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString lastPathComponent(const QString& path)
{
    // "/home/ann/.ssh/id_work" gives "id_work"; a path ending in a slash has an empty last section
    // and is returned whole.
    const QString name = path.section(QLatin1Char('/'), -1);
    return name.isEmpty() ? path : name;
}

ParsedPrompt parse(const QString& text, const QString& serverName)
{
    // Tested before "password", so a key whose path contains that word, such as
    // '/keys/password_old', is still asked for as a passphrase.
    if (text.contains(QLatin1String("passphrase"), Qt::CaseInsensitive)) {
        // Two wordings are understood: "Enter passphrase for key '/home/ann/.ssh/id_work':" with a
        // quoted path, and "Enter passphrase for /home/ann/.ssh/id_work:", where an absolute path
        // runs up to the closing colon. Both give "id_work".
        auto key = firstCapture(QStringLiteral("for key '(.+?)'"), text);
        if (!key)
            key = firstCapture(QStringLiteral("for (\\/.+?):\\s*$"), text);
        if (key)
            return {{SSHPromptKind::Kind::passphrase, lastPathComponent(*key)}, true};
        return {{SSHPromptKind::Kind::passphrase, std::nullopt}, false};
    }
    if (text.contains(QLatin1String("password"), Qt::CaseInsensitive)) {
        // "ann@nas's password:" matches here and "(ann@nas) Password:" matches the second pattern;
        // both give "ann@nas". A bare "Password:" matches neither, so the server's name is shown
        // and the subject counts as unnamed.
        auto login = firstCapture(QStringLiteral("^([^\\s()]+)'s password"), text);
        if (!login)
            login = firstCapture(QStringLiteral("^\\(([^)\\s]+)\\) [Pp]assword"), text);
        if (login)
            return {{SSHPromptKind::Kind::password, *login}, true};
        return {{SSHPromptKind::Kind::password, serverName}, false};
    }
    return {{SSHPromptKind::Kind::other, std::nullopt}, false};
}

// The waiting side of one question: set once, by the sheet's answer or by the sheet going away unanswered.
class PendingReply {
public:
    template <typename T> void set(T value)
    {
        // A clicked button sets the reply, and the destruction of the dialog tries again
        // afterwards. A second set_value() on the same promise would throw, so call_once drops it.
        std::call_once(m_once, [&] { m_promise.set_value(std::move(value)); });
    }
    // A promise hands out its future once, so this can be called a single time for each reply.
    [[nodiscard]] auto future() { return m_promise.get_future(); }

private:
    std::once_flag m_once;
    // None means cancelled or closed; otherwise the pair holds the typed text and whether to
    // remember it.
    std::promise<std::optional<std::pair<QString, bool>>> m_promise;
};

} // namespace

SSHLoginPrompter::SSHLoginPrompter(QString serverName, QString providerID, QPointer<QWidget> window)
    : m_serverName(std::move(serverName)), m_providerID(std::move(providerID)), m_window(std::move(window))
{}

SSHPromptKind SSHLoginPrompter::parsePrompt(const QString& text, const QString& serverName)
{
    return parse(text, serverName).kind;
}

std::optional<QString> SSHLoginPrompter::keyringAccount(const QString& promptText) const
{
    const ParsedPrompt parsed = parse(promptText, m_serverName);
    if (parsed.kind.kind == SSHPromptKind::Kind::other)
        return std::nullopt;
    if (parsed.namesItsSubject)
        return promptText;
    // A bare "Password:" can read the same from different servers, so the provider's id keeps
    // their answers apart.
    return m_providerID + QLatin1Char('\n') + promptText;
}

QString SSHLoginPrompter::messageText(const SSHPromptKind& kind, const QString& serverName)
{
    switch (kind.kind) {
    case SSHPromptKind::Kind::password:
        // parse() gives a password prompt a name in each case; the fallback serves a kind built by
        // another caller.
        return QStringLiteral("Enter the password for “%1”").arg(kind.name.value_or(serverName));
    case SSHPromptKind::Kind::passphrase:
        if (kind.name)
            return QStringLiteral("Enter the passphrase for the key “%1”").arg(*kind.name);
        return QStringLiteral("Enter the passphrase for your SSH key");
    case SSHPromptKind::Kind::other:
        break;
    }
    return QStringLiteral("“%1” asks for more information").arg(serverName);
}

QString SSHLoginPrompter::informativeText(const SSHPrompt& prompt, const SSHPromptKind& kind,
                                          const QString& serverName)
{
    // Tested before the kind, so a repeated question shows this line even where ssh's own text
    // would otherwise appear.
    if (prompt.isRepeated)
        return QStringLiteral("That didn’t work. Try again.");
    if (kind.kind == SSHPromptKind::Kind::other)
        return prompt.text.trimmed();
    return QStringLiteral("Pallesk is logging in to “%1”.").arg(serverName);
}

std::optional<QString> SSHLoginPrompter::answer(const SSHPrompt& prompt) const
{
    // ask() waits for a sheet that the main thread has to run; waiting on that same thread would
    // never end.
    if (MainThread::isCurrent()) {
        qCritical("SSHLoginPrompter::answer must not run on the main thread");
        return std::nullopt;
    }
    const auto account = keyringAccount(prompt.text);
    if (account) {
        // The catch covers both the removal and the lookup: if either fails, the user is asked as
        // if nothing had been remembered.
        try {
            if (prompt.isRepeated) {
                // The remembered answer was refused: forget it before asking.
                Keyring::remove(SSHDestination::keyringService, *account);
            } else if (auto remembered = Keyring::find(SSHDestination::keyringService, *account)) {
                return remembered;
            }
        } catch (const Error&) {
            // An unreadable keyring counts as holding nothing.
        }
    }
    const auto reply = ask(prompt);
    if (!reply)
        return std::nullopt;
    // Stored before ssh has tried the answer. If ssh refuses it, the prompt comes back as repeated
    // and answer() removes the entry again.
    if (reply->remember)
        savePassword(reply->answer, prompt.text);
    return reply->answer;
}

void SSHLoginPrompter::savePassword(const QString& answer, const QString& promptText) const
{
    const auto account = keyringAccount(promptText);
    if (!account)
        return;
    // Trimmed for the label alone; the account keeps the prompt text untouched, because a later
    // lookup must match it exactly.
    const QString label =
        QStringLiteral("Pallesk: ") + trimmingWhitespaces(promptText, TrimmedWhitespace::spacesAndTabs);
    try {
        Keyring::store(SSHDestination::keyringService, *account, answer, label);
    } catch (const Error&) {
        // Not kept: the answer is asked for again next time.
    }
}

std::optional<SSHLoginPrompter::Reply> SSHLoginPrompter::ask(const SSHPrompt& prompt) const
{
    auto* application = QCoreApplication::instance();
    if (!application)
        return std::nullopt;
    // Shared by the posted job and both dialog callbacks, since the destroyed signal can fire
    // after this function has returned.
    auto pending = std::make_shared<PendingReply>();
    auto future = pending->future();
    // This prompter outlives the call: answer() waits until the sheet has answered.
    Jobs::deliver(application, [this, pending, prompt, serverName = m_serverName] {
        const SSHPromptKind kind = parsePrompt(prompt.text, serverName);
        auto* accessory = new QWidget;
        auto* layout = new QVBoxLayout(accessory);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* field = new QLineEdit(accessory);
        field->setEchoMode(QLineEdit::Password);
        field->setFixedSize(260, 22);
        layout->addWidget(field, 0, Qt::AlignLeft);
        // Stays null for other questions, which are never kept; the button callback then reports
        // false for remembering.
        QCheckBox* remember = nullptr;
        if (kind.kind != SSHPromptKind::Kind::other) {
            remember =
                new QCheckBox(QStringLiteral("Remember in ") + PlatformWords::keyringTitle(), accessory);
            remember->setChecked(true);
            layout->addWidget(remember, 0, Qt::AlignLeft);
        }
        Sheets::Alert alert;
        alert.style = Sheets::Alert::Style::informational;
        alert.messageText = messageText(kind, serverName);
        alert.informativeText = informativeText(prompt, kind, serverName);
        alert.buttons = {QStringLiteral("Log In"), QStringLiteral("Cancel")};
        alert.defaultButton = 0;
        alert.cancelButton = 1;
        // The window is looked up here, on the main thread, and is null if it closed while the job
        // was waiting.
        QDialog* dialog = Sheets::showAccessoryAlert(
            m_window.data(), alert, accessory, [pending, field, remember](int button) {
                // 0 is the index of "Log In" in alert.buttons; another button counts as
                // cancelling.
                if (button != 0) {
                    pending->set(std::nullopt);
                    return;
                }
                pending->set(std::make_optional(
                    std::make_pair(field->text(), remember != nullptr && remember->isChecked())));
            });
        // A sheet that goes away with its window answers nothing.
        QObject::connect(dialog, &QObject::destroyed, [pending] { pending->set(std::nullopt); });
        field->setFocus();
    });
    // Blocks the worker thread until a button or the end of the dialog sets the reply.
    const auto result = future.get();
    if (!result)
        return std::nullopt;
    return Reply{result->first, result->second};
}

std::optional<SSHPrompting> SSHLoginPrompter::prompting(std::shared_ptr<const SSHLoginPrompter> prompter,
                                                        const QString& askpassExecutable)
{
    if (!prompter || askpassExecutable.isEmpty())
        return std::nullopt;
    // The function holds a share of the prompter, so it stays alive while answer() is waiting for
    // a sheet that uses it.
    return SSHPrompting{askpassExecutable, [prompter = std::move(prompter)](const SSHPrompt& prompt) {
                            return prompter->answer(prompt);
                        }};
}

} // namespace Pallesk
