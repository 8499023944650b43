#pragma once

#include <QList>
#include <QString>

namespace Pallesk {

// One label/value row of an inspector section.
struct SectionRow {
    QString label;
    QString value;
    friend bool operator==(const SectionRow&, const SectionRow&) = default;
};

// A titled section of rows, before it becomes a view.
struct InspectorSection {
    QString title;
    QList<SectionRow> rows;
    friend bool operator==(const InspectorSection&, const InspectorSection&) = default;
};

} // namespace Pallesk
