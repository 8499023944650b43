#pragma once

#include "NotificationMessage.h"

#include <optional>

namespace Pallesk {

// Where the queue announces ended jobs: desktop notifications and push messages. The notifier decides
// whether anything is shown or sent; until one is installed the queue announces nothing. Both calls return at
// once and report nothing; the queue passes the job's duration in seconds (absent when it never ran).
class TransferNotifier {
public:
    virtual ~TransferNotifier() = default;

    virtual void notify(const NotificationMessage& message, std::optional<double> durationInSeconds) = 0;
    virtual void sendPush(const NotificationMessage& message, std::optional<double> durationInSeconds) = 0;
};

} // namespace Pallesk
