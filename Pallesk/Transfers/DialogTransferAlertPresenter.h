#pragma once

#include "TransferAlertPresenter.h"

class QWidget;

namespace Pallesk {

// Shows the queue's alerts as dialogs: window-modal on the front window (the active window, else the first
// visible main window), or application-modal when none is open. Never runs a nested event loop.
class DialogTransferAlertPresenter final : public TransferAlertPresenter {
public:
    std::function<void()> askConflict(const TransferConflictQuestion& question,
                                      ConflictAnswer answer) override;
    void showFailure(const QString& description, const std::optional<QString>& recoverySuggestion,
                     const std::optional<QString>& details) override;

    [[nodiscard]] static QWidget* frontWindow();
};

} // namespace Pallesk
