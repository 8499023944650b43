#pragma once

#include "FileViewMode.h"
#include "PaneTerminal.h"
#include "PaneViewController.h"

#include <QList>
#include <QMessageBox>
#include <QSet>
#include <QString>
#include <QWidget>

namespace Pallesk::Testing {

// A pane of this computer at path.
PaneViewController* makeLocalPane(const QString& path, FileViewMode mode = FileViewMode::list);
// The current paths of the panes, in tab order.
QStringList currentPaths(const QList<PaneViewController*>& panes);

// Lets tests choose which panes count as running a terminal command; removed again at the end of scope.
class RunningTerminals {
public:
    RunningTerminals();
    ~RunningTerminals();
    RunningTerminals(const RunningTerminals&) = delete;
    RunningTerminals& operator=(const RunningTerminals&) = delete;

    QSet<const PaneViewController*> panes;
};

// The visible message box shown on window (a sheet), or null.
QMessageBox* shownAlert(QWidget* window);
// Clicks the button with that title in the box.
void answer(QMessageBox* box, const QString& buttonTitle);
// Runs the event loop for a moment.
void settle(int rounds = 5);

} // namespace Pallesk::Testing
