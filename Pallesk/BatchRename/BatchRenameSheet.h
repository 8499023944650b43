#pragma once

#include "BatchRenamePlan.h"
#include "FileMetadataReader.h"
#include "Jobs.h"

#include <QDialog>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace Pallesk {

class BatchRenamePreviewModel;
class Defaults;

// The batch rename sheet: find and replace, case, numbering and extension rules over the given items, with a
// preview and a summary that follow every edit. Nothing on disk changes here: Rename closes the sheet and
// hands the plan to onRename. Once the replacement uses a token of file details (and the items are this
// computer's), the details are read once off the main thread; Rename waits for them. Closing cancels the
// read and drops its result. Presets are kept in the given defaults. Window-modal; main thread only.
class BatchRenameSheet : public QDialog {
    Q_OBJECT
public:
    BatchRenameSheet(QList<FileItem> items, QSet<QString> otherNamesInFolder, bool namesAreCaseInsensitive,
                     bool canReadMetadata, QWidget* parent = nullptr, Defaults* defaults = nullptr);
    ~BatchRenameSheet() override;

    std::function<void(const BatchRenamePlan&)> onRename;
    // What the folder's file system refuses in names besides "/" and NUL (none until set); a new name that
    // holds one is invalid.
    void setRefusedNameCharacters(const QString& characters);
    // How details are read (the real reader unless a test sets another before the first read).
    FileMetadataReader::ItemReader readItem;

    [[nodiscard]] BatchRenameRules currentRules() const;
    void showRules(const BatchRenameRules& rules);
    [[nodiscard]] const std::optional<BatchRenamePlan>& plan() const { return m_plan; }
    [[nodiscard]] bool isReadingDetails() const;

    // The controls, by role (tests and screen readers find them by object name too).
    QLineEdit* findField = nullptr;
    QLineEdit* replacementField = nullptr;
    QToolButton* tokenButton = nullptr;
    QToolButton* presetsButton = nullptr;
    QCheckBox* ignoresCaseBox = nullptr;
    QCheckBox* regularExpressionBox = nullptr;
    QToolButton* caseButton = nullptr;
    QToolButton* numberPositionButton = nullptr;
    QLineEdit* startNumberField = nullptr;
    QToolButton* digitCountButton = nullptr;
    QLineEdit* separatorField = nullptr;
    QCheckBox* includesExtensionBox = nullptr;
    QTableView* previewTable = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* summaryLabel = nullptr;
    QPushButton* renameButton = nullptr;

    // Reads the start text: trimmed; empty or unreadable → 1; below 0 → 0.
    [[nodiscard]] static qint64 startNumberOf(const QString& text);

    void insertToken(const QString& text);
    void applyPreset(const QString& name);
    void savePreset(const QString& name);
    void deletePreset(const QString& name);
    void rebuildPresetsMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    QToolButton* makeChoiceButton(const QStringList& titles, const QList<QVariant>& values);
    void choose(QToolButton* button, int index);
    void updatePlan();
    void updateSummary();
    void readDetailsIfNeeded();
    [[nodiscard]] bool detailsPending(const BatchRenameRules& rules) const;
    void rename();
    void askForPresetName();

    QList<FileItem> m_items;
    QSet<QString> m_otherNames;
    bool m_caseInsensitive = false;
    QString m_refusedCharacters;
    bool m_canReadMetadata = false;
    Defaults* m_defaults = nullptr;
    std::optional<BatchRenamePlan> m_plan;
    std::optional<QHash<QString, FileMetadata>> m_metadata;
    std::optional<JobHandle> m_metadataTask;
    BatchRenamePreviewModel* m_model = nullptr;
};

} // namespace Pallesk
