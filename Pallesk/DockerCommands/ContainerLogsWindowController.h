#pragma once

#include "DockerLogLine.h"
#include "FileItem.h"
#include "Responder.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Pallesk {

class DockerContainerLogs;
class DockerFileSystemProvider;

// The logs of one container in a window of its own, kept current: the last 1000 lines when it opens, then
// whatever the container wrote since, read again 2 seconds after each read ended. Each read runs on a worker;
// its result comes back queued and is dropped once the window closed. A read that fails shows the error in
// the status line and no read follows. The text holds at most 10,000 lines (the oldest go first); standard
// error is red; timestamps ("ContainerLogsShowTimestamps") show in UTC before each line. Ctrl+F opens a
// find bar. One window per container (the key is the provider's id and the container's path); the frame is
// kept under "ContainerLogs". Main thread only.
class ContainerLogsWindowController : public QWidget, public Responder {
    Q_OBJECT
public:
    static constexpr int maximumLineCount = 10000;
    static constexpr int refreshIntervalMilliseconds = 2000;
    static inline const QString showTimestampsKey = QStringLiteral("ContainerLogsShowTimestamps");
    static inline const QString autosaveName = QStringLiteral("ContainerLogs");

    // Brings the container's window forward, creating it (and starting its reads) on first use.
    static ContainerLogsWindowController* show(const FileItem& container,
                                               const std::shared_ptr<DockerFileSystemProvider>& provider);
    // The open window of the key; null when none is open.
    [[nodiscard]] static ContainerLogsWindowController* openWindow(const QString& key);
    [[nodiscard]] static int openWindowCount();
    [[nodiscard]] static QString key(const DockerFileSystemProvider& provider, const QString& containerPath);

    ContainerLogsWindowController(const FileItem& container,
                                  std::shared_ptr<DockerFileSystemProvider> provider);
    ~ContainerLogsWindowController() override;

    // Appends read lines: to the text when the cap holds, dropping the oldest beyond it; follows the end
    // when the view was at the bottom; updates the status line.
    void appendLines(const QList<DockerLogLine>& newLines);
    // Empties the window; the reader keeps its place, so only later lines appear.
    void clearLogs();
    void setShowsTimestamps(bool shows);
    // Opens the find bar with the focus in its field.
    void showFilter();

    [[nodiscard]] const QList<DockerLogLine>& lines() const { return m_lines; }
    [[nodiscard]] bool isRefreshing() const { return m_isRefreshing; }
    // Reads started so far (tests).
    [[nodiscard]] int readCount() const { return m_readCount; }
    [[nodiscard]] QPlainTextEdit* textView() const { return m_textView; }
    [[nodiscard]] QLabel* statusLabel() const { return m_statusLabel; }
    [[nodiscard]] QCheckBox* timestampsCheckbox() const { return m_timestampsCheckbox; }
    [[nodiscard]] QPushButton* clearButton() const { return m_clearButton; }
    [[nodiscard]] QLineEdit* findField() const { return m_findField; }

    // The line as the window shows it, without colours: the stamp and two spaces when asked for, the text.
    [[nodiscard]] static QString renderedText(const DockerLogLine& line, bool showsTimestamps);

    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildInterface();
    void buildFindBar(QWidget* bar);
    void restoreFrame();
    void saveFrame();
    void readOnce();
    void showError(const std::exception_ptr& error);
    void updateStatus();
    void renderAll();
    // Inserts the lines at the end of the text (after a line break when the text holds lines).
    void insertLines(const QList<DockerLogLine>& lines);
    [[nodiscard]] bool isAtBottom() const;
    void scrollToEnd();
    void find(bool backwards);

    QString m_containerName;
    QString m_containerPath;
    std::shared_ptr<DockerFileSystemProvider> m_provider;
    std::shared_ptr<DockerContainerLogs> m_reader;
    QList<DockerLogLine> m_lines;
    bool m_showsTimestamps = false;
    bool m_isRefreshing = false;
    bool m_isClosed = false;
    int m_readCount = 0;
    QTimer m_nextRead;
    QTimer m_saving;
    bool m_isRestoring = false;
    QPlainTextEdit* m_textView = nullptr;
    QLabel* m_statusLabel = nullptr;
    QCheckBox* m_timestampsCheckbox = nullptr;
    QPushButton* m_clearButton = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_findField = nullptr;
};

} // namespace Pallesk
