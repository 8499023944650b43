#pragma once

#include "BatchRenamePlan.h"
#include "Command.h"
#include "PaneCommandSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace Pallesk {

class PaneCommandHost;

// Batch Rename… (the sheet over the selection, or every shown item) and the Change Case styles (the
// selection, no sheet), registered for every pane. Both probe off the main thread whether the shown
// folder's names ignore case before they build a plan, and end in applyPlan: the moves run one after the
// other on the pool (RenameMoves), one undo step takes back everything moved, the new names are selected
// after the reload and the folder's change is announced, also after a failure.
class BatchRenameCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit BatchRenameCommands(PaneCommandHost& host, QObject* parent = nullptr);

    static void registerCommandSet();
    [[nodiscard]] static const QStringList& commandIDs();
    [[nodiscard]] bool handles(const QString& id) const override;
    // A writable pane of plain files that may hold files, no search results, and shown items (Batch
    // Rename) or a selection (Change Case).
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;

    void showBatchRename();
    void changeCase(NameCase style);
    // Starts the plan's moves and returns at once.
    void applyPlan(const BatchRenamePlan& plan, const QString& actionName);

    // The sheet of the last Batch Rename, while it is open (for tests).
    [[nodiscard]] QWidget* openSheet() const { return m_sheet; }

private:
    // What names the shown folder takes: whether they ignore case, and what its file system refuses.
    struct NameRules {
        bool namesAreCaseInsensitive = false;
        QString refusedCharacters;
    };
    using PlanWork = std::function<void(const QList<FileItem>& items, const QSet<QString>& otherNames,
                                        const NameRules& rules)>;
    // Reads the name rules of the shown folder off the main thread, then calls work with the items.
    void withNameRules(const QList<FileItem>& items, PlanWork work);

    PaneCommandHost& m_host;
    QPointer<QWidget> m_sheet;
};

} // namespace Pallesk
