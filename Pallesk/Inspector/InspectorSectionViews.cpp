/*
 * Turns plain section data into widgets: makeSection puts the title from makeTitleLabel above a
 * grid with one line per row, while makeNoteLabel makes a wrapping note of its own. The widgets
 * are created without a parent being given, so the caller has to put them into a layout or delete
 * them.
 */
#include "InspectorSectionViews.h"

#include "TransferViewStyle.h"
#include "WrappingLabel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Pallesk::InspectorSectionViews {

QWidget* makeTitleLabel(const QString& title)
{
    auto* label = TransferViewStyle::makePlainLabel();
    label->setText(title);
    label->setFont(TransferViewStyle::systemFont(0, QFont::Bold));
    return label;
}

QWidget* makeSection(const InspectorSection& section)
{
    auto* view = new QWidget;
    view->setAccessibleName(section.title);
    auto* stack = new QVBoxLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(makeTitleLabel(section.title));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(10);
    const QFont font = TransferViewStyle::smallFont();
    const QFontMetrics metrics(font);
    // The column fits the widest label plus one pixel, measured in the font the labels get, but
    // never falls below the minimum: widths of 50 and 80 give 81, 50 alone gives 64.
    int labelWidth = minimumLabelWidth;
    for (const auto& row : section.rows)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(row.label) + 1);
    for (int index = 0; index < section.rows.size(); ++index) {
        auto* label = TransferViewStyle::makePlainLabel();
        label->setText(section.rows[index].label);
        label->setFont(font);
        TransferViewStyle::setTextColor(label, TransferViewStyle::secondaryTextColor(label->palette()));
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* value = new WrappingLabel(section.rows[index].value);
        value->setFont(font);
        // Aligned to the top, the label stays beside the first line of a value that wraps.
        grid->addWidget(label, index, 0, Qt::AlignTop);
        grid->addWidget(value, index, 1);
    }
    grid->setColumnMinimumWidth(0, labelWidth);
    // Spare width goes to the values.
    grid->setColumnStretch(1, 1);
    stack->addLayout(grid);
    return view;
}

QWidget* makeNoteLabel(const QString& text, const QColor& color)
{
    auto* label = new WrappingLabel(text);
    label->setFont(TransferViewStyle::smallFont());
    label->setTextColor(color);
    return label;
}

} // namespace Pallesk::InspectorSectionViews
