#pragma once

#include "FileItem.h"
#include "PaletteView.h"
#include "QuickSelectCommand.h"
#include "QuickSelectPattern.h"

#include <QIcon>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace Pallesk {

// The quick-select palette. An empty field offers the five plain selection commands and up to five recent
// patterns; a typed pattern shows the problem words it cannot read, "Nothing here matches.", or the three
// match commands with the count and up to eight of the pane's matching items. The highlighted match
// command is previewed through onPreview on every change of the rows or the highlight; a chosen command
// goes to onPerform, a chosen recent pattern fills the field. Escape calls onCancel, the end of editing
// onKeep. It never touches the pane: items and icons come through its closures. Main thread only.
class QuickSelectPaletteView : public PaletteView {
    Q_OBJECT
public:
    struct Row {
        enum class Type { header, command, recent, match, note };
        Type type = Type::note;
        QString text;
        QuickSelectCommand command = QuickSelectCommand::selectAll;
        FileItem item;
    };

    static constexpr int recentRows = 5;
    static constexpr int matchRows = 8;

    // What the pane's items hold of a pattern: how many match, and the first matchRows of them in order.
    struct Matches {
        qsizetype count = 0;
        QList<FileItem> first;
    };

    explicit QuickSelectPaletteView(QStringList recentTexts, QWidget* parent = nullptr);

    std::function<Matches(const QuickSelectPattern& pattern)> matchingItems;
    std::function<QIcon(const FileItem& item)> icon;
    std::function<void(std::optional<QuickSelectCommand> command, const QuickSelectPattern& pattern)>
        onPreview;
    std::function<void(QuickSelectCommand command, const QuickSelectPattern& pattern)> onPerform;
    std::function<void()> onKeep;
    std::function<void()> onCancel;

    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }

protected:
    void updateRows() override;
    void highlightDidChange() override;
    void chooseRow(int index) override;
    void cancel() override;
    void endEditing() override;

private:
    [[nodiscard]] QList<Row> makeRows(const QuickSelectPattern& pattern) const;
    [[nodiscard]] PaletteRowView* makeRowView(const Row& row) const;
    void previewHighlightedCommand();

    QStringList m_recentTexts;
    QList<Row> m_rows;
};

} // namespace Pallesk
