#pragma once

#include <QString>

namespace Pallesk {

// One message about an ended job: the desktop notification's title and body, and the push message's.
struct NotificationMessage {
    QString title;
    QString message;
    // The job failed: the push services' priority and tags, and a notification's sound, follow it.
    bool failed = false;

    friend bool operator==(const NotificationMessage&, const NotificationMessage&) = default;
};

} // namespace Pallesk
