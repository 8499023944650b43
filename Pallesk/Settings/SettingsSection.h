#pragma once

#include <QString>

class QFormLayout;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace Pallesk {

// The pieces the settings pages are made of: a titled group box holding a form, and the footnote in
// secondary text under its controls.
namespace SettingsSection {

struct Section {
    QGroupBox* box = nullptr;
    QFormLayout* form = nullptr;
};

// A group box with that title (none when empty) added to layout, with a form inside.
[[nodiscard]] Section add(QVBoxLayout* layout, const QString& title);
// A plain-text footnote in secondary text, wrapping, as the form's last row.
QLabel* addFootnote(const Section& section, const QString& text);
[[nodiscard]] QLabel* secondaryLabel(const QString& text, QWidget* parent = nullptr);

} // namespace SettingsSection

} // namespace Pallesk
