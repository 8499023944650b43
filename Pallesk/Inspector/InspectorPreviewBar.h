#pragma once

#include "TextFileEditor.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QToolButton;

namespace Pallesk {

class ElidingLabel;

// The bar under the inspector's preview of a file of this computer: the Preview/Hex switch (kept under
// "InspectorShowsHex" for every window), and for plain text Edit/Done, Revert and the status of the edits.
// Hidden until a file is previewed.
class InspectorPreviewBar : public QWidget {
    Q_OBJECT
public:
    explicit InspectorPreviewBar(QWidget* parent = nullptr);

    std::function<void()> onShowsHexChange;
    std::function<void()> onEdit;
    std::function<void()> onDone;
    std::function<void()> onRevert;

    // Whether the hex dump is chosen ("InspectorShowsHex", false when absent).
    [[nodiscard]] static bool showsHex();

    [[nodiscard]] bool isEditing() const { return m_isEditing; }
    void setEditing(bool editing);
    // Shows the bar for a file: Edit hidden unless it can be edited and the preview is chosen, disabled
    // when the file is too large.
    void showForFile(bool canEdit, bool isTooLarge);
    void showStatus(TextFileEditor::State state, const QString& failureMessage, bool canRevert);
    // A load error of the editor, in red.
    void showError(const QString& message);

    [[nodiscard]] QToolButton* previewButton() const { return m_previewButton; }
    [[nodiscard]] QToolButton* hexButton() const { return m_hexButton; }
    [[nodiscard]] QWidget* modeControl() const { return m_modeControl; }
    [[nodiscard]] ElidingLabel* statusLabel() const { return m_statusLabel; }
    [[nodiscard]] QToolButton* revertButton() const { return m_revertButton; }
    [[nodiscard]] QToolButton* editButton() const { return m_editButton; }

private:
    void changeMode();
    void setStatus(const QString& text, const QString& toolTip, bool isError);

    QWidget* m_modeControl;
    QButtonGroup* m_modeGroup;
    QToolButton* m_previewButton;
    QToolButton* m_hexButton;
    ElidingLabel* m_statusLabel;
    QToolButton* m_revertButton;
    QToolButton* m_editButton;
    bool m_isEditing = false;
};

} // namespace Pallesk
