/*
 * Builds the group boxes and secondary labels of the settings pages, with Qt's parent relations
 * owning the widgets.
 */
#include "SettingsSection.h"

#include "TransferViewStyle.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace Pallesk::SettingsSection {

Section add(QVBoxLayout* layout, const QString& title)
{
    auto* box = new QGroupBox(title);
    // Passing box makes the form its layout, so the box owns it.
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addWidget(box);
    return {box, form};
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Text such as "<b>" is shown literally instead of being detected as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Changes a copy of the label's palette, so only the text color differs.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, TransferViewStyle::secondaryTextColor(palette));
    label->setPalette(palette);
    return label;
}

QLabel* addFootnote(const Section& section, const QString& text)
{
    // The box is the parent from the start, and the form then places the label across both
    // columns.
    auto* label = secondaryLabel(text, section.box);
    section.form->addRow(label);
    return label;
}

} // namespace Pallesk::SettingsSection
