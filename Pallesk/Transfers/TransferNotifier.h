#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// Where the queue announces ended jobs: desktop notifications and push messages. The transfer windows and
// notifications decide whether anything is shown or sent; until a notifier is installed the queue announces
// nothing. Both calls return at once and report nothing.
class TransferNotifier {
public:
    virtual ~TransferNotifier() = default;

    virtual void notify(const QString& title, const QString& body, bool isFailure,
                        std::optional<double> durationInSeconds) = 0;
    virtual void sendPush(const QString& title, const QString& body, bool isFailure,
                          std::optional<double> durationInSeconds) = 0;
};

} // namespace Pallesk
