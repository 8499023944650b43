/*
 * Holds what the user typed and moves it through editing, sending and sent. The setters ignore an
 * unchanged value, so a view that writes back what it just read causes no further signal. A failed
 * send returns to editing, and reset is the way from sent back to editing.
 */
#include "FeedbackModel.h"

#include "Jobs.h"
#include "MainThread.h"

#include <QTextBoundaryFinder>

namespace Pallesk {

namespace {

int graphemeCount(const QString& text)
{
    // Counts boundaries, not QChars: an e followed by a combining accent is two QChars but counts
    // once. Empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

FeedbackModel::FeedbackModel(std::function<ServiceApiClient()> client, QObject* parent)
    : QObject(parent), m_client(std::move(client))
{
    if (!m_client)
        m_client = [] { return ServiceApiClient(); };
}

void FeedbackModel::setKind(FeedbackKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT changed();
}

void FeedbackModel::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT changed();
}

void FeedbackModel::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT changed();
}

bool FeedbackModel::canSend() const
{
    const QString trimmed = m_message.trimmed();
    return !trimmed.isEmpty() && graphemeCount(trimmed) <= maximumMessageLength;
}

bool FeedbackModel::hasEmail() const
{
    return !m_email.trimmed().isEmpty();
}

void FeedbackModel::send()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // The phase check drops a second send while the first is still running.
    if (!canSend() || m_phase != Phase::editing)
        return;
    m_phase = Phase::sending;
    m_failureMessage.reset();
    Q_EMIT changed();
    const std::optional<QString> email = hasEmail() ? std::optional(m_email.trimmed()) : std::nullopt;
    // The client is made and the values are copied here, before the job starts, so the worker
    // never reads the model's members.
    Jobs::run(
        this,
        [client = m_client(), kind = m_kind, message = m_message, email] {
            client.sendFeedback(kind, message, email);
        },
        [this](JobResult<void>& result) {
            if (result.hasValue()) {
                m_phase = Phase::sent;
            } else {
                m_phase = Phase::editing;
                m_failureMessage = result.errorText();
            }
            Q_EMIT changed();
        });
}

void FeedbackModel::reset()
{
    if (m_phase != Phase::sent)
        return;
    m_phase = Phase::editing;
    m_kind = FeedbackKind::bug;
    m_message.clear();
    Q_EMIT changed();
}

} // namespace Pallesk
