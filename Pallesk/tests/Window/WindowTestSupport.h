#pragma once

#include "FileSystemProvider.h"
#include "FileViewMode.h"
#include "PaneTerminal.h"
#include "PaneViewController.h"

#include <QList>
#include <QMessageBox>
#include <QSet>
#include <QString>
#include <QWidget>

#include <atomic>

namespace Pallesk::Testing {

// A provider of somewhere that is not this computer, with nothing in it: every item is a folder, and changes
// succeed without doing anything. It counts its disconnections.
class EmptyRemoteProvider : public FileSystemProvider {
public:
    EmptyRemoteProvider(QString id, QString displayName)
        : m_id(std::move(id)), m_displayName(std::move(displayName))
    {}
    QString id() const override { return m_id; }
    QString displayName() const override { return m_displayName; }
    QString rootPath() const override { return QStringLiteral("/"); }
    bool isLocal() const override { return false; }
    bool supportsTrash() const override { return false; }
    QList<FileItem> contentsOfFolder(const QString&) override { return {}; }
    FileItem item(const QString& path) override
    {
        return FileItem(path, path, true, false, false, false, {}, {}, {}, {}, {}, {}, {}, {});
    }
    FileDetails details(const QString&) override { return {}; }
    void createFolder(const QString&) override {}
    void copyItem(const QString&, const QString&, const CopyProgressCallback&) override {}
    void moveItem(const QString&, const QString&, const CopyProgressCallback&) override {}
    QString moveToTrash(const QString& path) override { return path; }
    void deleteItem(const QString&) override {}
    FileChunkStream readContents(const QString&) override { return nullptr; }
    FileWriterPtr makeWriter(const QString&) override { return nullptr; }
    void disconnect() override { ++disconnections; }

    using FileSystemProvider::copyItem;
    using FileSystemProvider::moveItem;

    std::atomic<int> disconnections = 0;

private:
    QString m_id;
    QString m_displayName;
};

// A pane of this computer at path.
PaneViewController* makeLocalPane(const QString& path, FileViewMode mode = FileViewMode::list);
// The current paths of the panes, in tab order.
QStringList currentPaths(const QList<PaneViewController*>& panes);

// Lets tests choose which panes count as running a terminal command and which show their terminal (the toggle
// flips that); removed again at the end of scope.
class RunningTerminals {
public:
    RunningTerminals();
    ~RunningTerminals();
    RunningTerminals(const RunningTerminals&) = delete;
    RunningTerminals& operator=(const RunningTerminals&) = delete;

    QSet<const PaneViewController*> panes;
    QSet<const PaneViewController*> shown;
};

// The visible message box shown on window (a sheet), or null.
QMessageBox* shownAlert(QWidget* window);
// Clicks the button with that title in the box.
void answer(QMessageBox* box, const QString& buttonTitle);
// Runs the event loop for a moment.
void settle(int rounds = 5);

// Presses or releases the left button at point of widget (a shown one) through its window, as the window
// system's events come: unlike QTest's widget overloads, QGuiApplication::mouseButtons() then holds the
// button from the press to the release.
void pressLeftButton(QWidget* widget, QPoint point);
void releaseLeftButton(QWidget* widget, QPoint point);

} // namespace Pallesk::Testing
