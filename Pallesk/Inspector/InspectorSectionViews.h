#pragma once

#include "InspectorSection.h"

#include <QColor>
#include <QString>

class QWidget;

namespace Pallesk {

// The views of the inspector's sections: a bold title over a grid of small secondary labels and values that
// wrap at any character.
namespace InspectorSectionViews {

// The narrowest label column.
inline constexpr int minimumLabelWidth = 64;

[[nodiscard]] QWidget* makeSection(const InspectorSection& section);
// A note in the small font and the given colour, wrapping at any character.
[[nodiscard]] QWidget* makeNoteLabel(const QString& text, const QColor& color);
// The bold section title.
[[nodiscard]] QWidget* makeTitleLabel(const QString& title);

} // namespace InspectorSectionViews

} // namespace Pallesk
