#pragma once

#include "UpdateChecker.h"

#include <QObject>

#include <memory>

namespace Pallesk {

// The application's client of its update checker: creates the checker on first use (which starts its
// automatic checks), answers its questions, offers Check for Updates to the main menu and validates it, and
// lends the checker to the settings window for the automatic-check flag. Main thread only.
class AppUpdater : public QObject, public UpdateChecker::Delegate {
    Q_OBJECT
public:
    static AppUpdater& shared();

    // The checker, created and started at the first call.
    UpdateChecker& controller();

    // The Check for Updates command.
    void checkForUpdates();
    // Whether Check for Updates is enabled now.
    [[nodiscard]] bool canCheckForUpdates();

    // The checker's questions: a check may always run; the feed address is the checker's own.
    bool mayPerformUpdateCheck() override { return true; }
    std::optional<QString> feedURLString() override { return std::nullopt; }

private:
    explicit AppUpdater(QObject* parent = nullptr);

    std::unique_ptr<UpdateChecker> m_controller;
};

} // namespace Pallesk
