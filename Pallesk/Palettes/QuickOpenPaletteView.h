#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"
#include "FileTypeResolver.h"
#include "FuzzyMatch.h"
#include "Jobs.h"
#include "PaletteView.h"
#include "QuickOpenItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

class FolderIndexContents;
class SpotlightFolderSearch;

// The quick-open palette. An empty field offers up to five recent folders; typed text ranks the items by
// fuzzy match (score plus the item's bonus, then kind, then title; ten at most) and, from two characters on,
// adds up to five folders of this computer that the folder search finds under "Other Folders" (those under
// home first, each path level costing a little, none inside a hidden folder and none already offered).
// Text that looks like a path ("/", "~", "~/", "./", "../") lists the typed folder of the path provider
// (one listing per folder, on a worker; a listing that lands after the text left path mode changes
// nothing), filters its entries by the typed name, completes it with Tab (the entries' common prefix in the
// first one's case; a beep with none), and goes to the typed path once the provider knows it (a file: its
// folder, with the file selected; nothing there: a note under the rows). Main thread only.
class QuickOpenPaletteView : public PaletteView {
    Q_OBJECT
public:
    struct Inputs {
        QList<QuickOpenItem> recentFolders;
        QList<QuickOpenItem> items;
        std::function<QuickOpenItem(const QString& path)> makeFolderItem;
        // None: typed paths are matched as text.
        FileSystemProviderPtr pathProvider;
        QString currentPath;
        // The index the folder search asks; none: no folders are searched.
        std::shared_ptr<FolderIndexContents> folderIndex;
    };

    struct Row {
        enum class Type { header, item, goToPath, pathEntry, note };
        Type type = Type::note;
        QString text;
        QuickOpenItem item;
        QList<qint64> matchedOffsets;
        FileItem entry;
        int typedNameLength = 0;
    };

    static constexpr int recentFolderRows = 5;
    static constexpr int rankedRows = 10;
    static constexpr int foundFolderRows = 5;
    static constexpr int entryRows = 10;

    explicit QuickOpenPaletteView(Inputs inputs, QWidget* parent = nullptr);
    ~QuickOpenPaletteView() override;

    std::function<void(const QuickOpenItem& item)> onPerform;
    std::function<void(const QString& folderPath, const std::optional<QString>& pathToSelect)> onGoToPath;
    std::function<void()> onClose;

    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }
    [[nodiscard]] const QList<QuickOpenItem>& items() const { return m_inputs.items; }
    [[nodiscard]] const QList<QuickOpenItem>& recentFolders() const { return m_inputs.recentFolders; }
    [[nodiscard]] bool hasPathProvider() const { return bool(m_inputs.pathProvider); }
    // Puts text in the field with the cursor at its end and updates the rows.
    void setText(const QString& text);
    [[nodiscard]] bool isPathMode() const;
    // The absolute path of typed text in the path provider; none without one.
    [[nodiscard]] std::optional<QString> resolvedPath(const QString& text) const;

    // New lists (the recent folders checked for existence meanwhile); the rows follow unless the field
    // holds a path.
    void setSources(QList<QuickOpenItem> recentFolders, QList<QuickOpenItem> items);

    void stopWork() override;

    // The folder search's answer for text (public for tests that answer in its place).
    void foldersFound(const QString& text, const QStringList& paths);

protected:
    void updateRows() override;
    void chooseRow(int index) override;
    void cancel() override;
    void completeText() override;
    void endEditing() override;

private:
    [[nodiscard]] QString trimmedText() const;
    [[nodiscard]] QList<Row> rowsForText(const QString& text) const;
    [[nodiscard]] QList<std::pair<QuickOpenItem, QList<qint64>>>
    rankFoundFolders(const QString& text, const QStringList& paths) const;
    [[nodiscard]] QList<Row> pathRows() const;
    void showRows(const QList<Row>& rows, std::optional<int> keep);
    void showPathRows(std::optional<int> keep);
    void listTypedFolder();
    [[nodiscard]] QList<FileItem> matchingEntries(const QString& parentText, const QString& typedName) const;
    void visitPath(const QString& path);
    [[nodiscard]] PaletteRowView* makeRowView(const Row& row);
    [[nodiscard]] QIcon entryIcon(const FileItem& entry);

    Inputs m_inputs;
    std::unique_ptr<SpotlightFolderSearch> m_spotlightSearch;
    QList<Row> m_rows;
    QList<std::pair<QuickOpenItem, QList<qint64>>> m_foundFolders;
    std::optional<QString> m_requestedFolderPath;
    std::optional<QString> m_listedFolderPath;
    QList<FileItem> m_listedEntries;
    JobHandle m_listingTask;
    quint64 m_listingGeneration = 0;
    JobHandle m_goTask;
    quint64 m_goGeneration = 0;
    std::optional<QString> m_pathProblem;
    FileTypeResolver m_icons;
};

} // namespace Pallesk
