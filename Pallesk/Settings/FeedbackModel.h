#pragma once

#include "FeedbackKind.h"
#include "ServiceApiClient.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// The feedback form's state: the kind, the message and the optional e-mail address as typed, and where the
// sending stands. A message can be sent when, trimmed of white space at both ends, it holds 1 to 5,000
// user-perceived characters; it goes out as typed, the e-mail trimmed (none when blank). A failure leaves
// everything typed in place with the error's text; a message sent is cleared when the form is shown again.
// The model lives as long as the process, so an unsent message survives closing the window. Main thread
// only; the request runs on a worker. The message and the address are never logged.
class FeedbackModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { editing, sending, sent };
    static constexpr int maximumMessageLength = 5000;

    // client: the web-service client each send uses (made at each send).
    explicit FeedbackModel(std::function<ServiceApiClient()> client = {}, QObject* parent = nullptr);

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const std::optional<QString>& failureMessage() const { return m_failureMessage; }
    [[nodiscard]] FeedbackKind kind() const { return m_kind; }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const QString& email() const { return m_email; }

    void setKind(FeedbackKind kind);
    void setMessage(const QString& message);
    void setEmail(const QString& email);

    [[nodiscard]] bool canSend() const;
    [[nodiscard]] bool hasEmail() const;
    // Sends when it can and nothing is being sent.
    void send();
    // After a message was sent: back to an empty Bug message (the e-mail stays). Otherwise nothing.
    void reset();

Q_SIGNALS:
    // Any property changed.
    void changed();

private:
    std::function<ServiceApiClient()> m_client;
    Phase m_phase = Phase::editing;
    std::optional<QString> m_failureMessage;
    FeedbackKind m_kind = FeedbackKind::bug;
    QString m_message;
    QString m_email;
};

} // namespace Pallesk
