/*
 * Converts a set of batch rename rules to and from JSON and tells whether its replacement text
 * needs file metadata. fromJson reads the required members through typed helpers that give nothing
 * for an absent or wrongly typed value, and builds the rules only if all of them came through.
 * Enum values travel as strings, so a changed spelling would make objects that are already stored
 * unreadable.
 */
#include "BatchRenameRules.h"

#include "RenameTokens.h"

#include <QJsonValue>

#include <cmath>

namespace Pallesk {
namespace {

std::optional<QString> stringMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<bool> boolMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

// A JSON number that is a whole 64-bit integer (QJsonValue keeps whole numbers as 64-bit integers when it
// can; a fraction or a number beyond the range is no integer).
std::optional<qint64> integerMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    // Whole numbers held as 64-bit integers leave here unrounded. A double has only 53 bits of
    // precision, so 9007199254740993 would come back as 9007199254740992.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // 2.5 truncates to 2 and is refused. The bound lies just under 2^63 (about 9.223e18), so the
    // cast below cannot overflow.
    if (std::trunc(number) != number || std::abs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(number);
}

} // namespace

bool BatchRenameRules::readsMetadata() const
{
    // Only the replacement text is expanded for tokens; a bracketed word in the find text is
    // searched for as it stands.
    return RenameTokens::readsMetadata(replacementText);
}

QString BatchRenameRules::rawValue(NumberPosition position)
{
    switch (position) {
    case NumberPosition::none:
        return QStringLiteral("none");
    case NumberPosition::beforeName:
        return QStringLiteral("beforeName");
    case NumberPosition::afterName:
        return QStringLiteral("afterName");
    }
    return {};
}

std::optional<BatchRenameRules::NumberPosition> BatchRenameRules::numberPositionFromRaw(const QString& raw)
{
    // Compares against rawValue, so both directions share one spelling. A new position needs a
    // case there and an entry in this list, or its stored form could not be read back.
    for (NumberPosition position :
         {NumberPosition::none, NumberPosition::beforeName, NumberPosition::afterName})
        if (raw == rawValue(position))
            return position;
    return std::nullopt;
}

QJsonObject BatchRenameRules::toJson() const
{
    QJsonObject object{
        {QStringLiteral("findText"), findText},
        {QStringLiteral("replacementText"), replacementText},
        {QStringLiteral("ignoresCase"), ignoresCase},
        {QStringLiteral("usesRegularExpression"), usesRegularExpression},
        {QStringLiteral("numberPosition"), rawValue(numberPosition)},
        {QStringLiteral("startNumber"), startNumber},
        {QStringLiteral("digitCount"), digitCount},
        {QStringLiteral("numberSeparator"), numberSeparator},
        {QStringLiteral("includesExtension"), includesExtension},
    };
    if (caseChange)
        object.insert(QStringLiteral("caseChange"), NameCases::rawValue(*caseChange));
    return object;
}

std::optional<BatchRenameRules> BatchRenameRules::fromJson(const QJsonObject& object)
{
    const auto findText = stringMember(object, "findText");
    const auto replacementText = stringMember(object, "replacementText");
    const auto ignoresCase = boolMember(object, "ignoresCase");
    const auto usesRegularExpression = boolMember(object, "usesRegularExpression");
    const auto position = stringMember(object, "numberPosition");
    const auto numberPosition = position ? numberPositionFromRaw(*position) : std::nullopt;
    const auto startNumber = integerMember(object, "startNumber");
    const auto digitCount = integerMember(object, "digitCount");
    const auto numberSeparator = stringMember(object, "numberSeparator");
    const auto includesExtension = boolMember(object, "includesExtension");
    if (!findText || !replacementText || !ignoresCase || !usesRegularExpression || !numberPosition ||
        !startNumber || !digitCount || !numberSeparator || !includesExtension)
        return std::nullopt;
    // Aggregate initialisation goes by position, so this order must follow the member declarations
    // of the struct. caseChange starts out empty and is filled in below.
    BatchRenameRules rules{*findText,        *replacementText,  *ignoresCase, *usesRegularExpression,
                           std::nullopt,     *numberPosition,   *startNumber, *digitCount,
                           *numberSeparator, *includesExtension};
    const QJsonValue caseValue = object.value(QStringLiteral("caseChange"));
    // Absent and null both mean no case change, but a number or an unknown style name rejects the
    // whole object rather than silently dropping the case step.
    if (!caseValue.isUndefined() && !caseValue.isNull()) {
        const auto style =
            caseValue.isString() ? NameCases::fromRawValue(caseValue.toString()) : std::nullopt;
        if (!style)
            return std::nullopt;
        rules.caseChange = style;
    }
    return rules;
}

} // namespace Pallesk
