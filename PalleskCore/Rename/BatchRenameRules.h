#pragma once

#include "NameCase.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace Pallesk {

// What the user set for a batch rename; also what a preset stores (JSON form below).
struct BatchRenameRules {
    enum class NumberPosition { none, beforeName, afterName };

    QString findText;
    QString replacementText;
    bool ignoresCase = false;
    bool usesRegularExpression = false;
    std::optional<NameCase> caseChange;
    NumberPosition numberPosition = NumberPosition::none;
    qint64 startNumber = 1;
    qint64 digitCount = 1;
    QString numberSeparator = QStringLiteral(" ");
    bool includesExtension = false;

    // The replacement text uses a token whose value is read from the file's contents.
    [[nodiscard]] bool readsMetadata() const;

    // Every member is written ("caseChange" only when set). Reading needs every member but "caseChange", each
    // of its type and listed values; anything else makes the object unreadable. Other members are ignored.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<BatchRenameRules> fromJson(const QJsonObject& object);

    [[nodiscard]] static QString rawValue(NumberPosition position);
    [[nodiscard]] static std::optional<NumberPosition> numberPositionFromRaw(const QString& raw);

    friend bool operator==(const BatchRenameRules&, const BatchRenameRules&) = default;
};

} // namespace Pallesk
