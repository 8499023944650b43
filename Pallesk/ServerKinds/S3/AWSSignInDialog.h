#pragma once

#include "AWSSSOSettings.h"
#include "AWSSSOTokenStore.h"
#include "JobResult.h"
#include "Jobs.h"

#include <QPushButton>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace Pallesk {

// A borderless button that looks and points like a link.
class LinkButton : public QPushButton {
    Q_OBJECT
public:
    LinkButton(const QString& title, std::function<void()> onClick, QWidget* parent = nullptr);

    std::function<void()> onClick;
};

// What the sign-in reaches outside the program; tests replace them.
struct AWSSignInServices {
    // Opens a page in the user's browser; default: the desktop's handler.
    std::function<void(const QUrl&)> openURL;
    // Where the token is kept and how the sign-on service is reached; default: the AWS tools' cache folder
    // with the standard service addresses.
    std::optional<AWSSSOTokenStore> tokenStore;
};

// The browser sign-in of a single sign-on profile: registers with the sign-on service (off the main thread),
// opens the sign-in page in the browser (https pages only), and shows a sheet with the code that the page
// must show on window (else the active window; without any, it only waits) until the user approves in the
// browser, when the sheet closes by itself. done gets true once signed in, false when the user pressed
// Cancel (which stops the polling), or the error of the registration or the approval (a denied or expired
// code); on the main thread, unless receiver is gone first. Cancelling the handle closes the sheet and ends
// with a cancellation.
JobHandle signInWithAWSSSO(QWidget* window, const AWSSSOSettings& settings, QObject* receiver,
                           std::function<void(JobResult<bool>&)> done, AWSSignInServices services = {});

// The sentence under the sheet's title: the host of the start URL, or the whole text when it has none.
[[nodiscard]] QString awsSignInInformativeText(const QString& startURL);

} // namespace Pallesk
