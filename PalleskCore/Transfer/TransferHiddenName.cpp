/*
 * Makes, recognises and undoes hidden names. make() builds the form that isHiddenName() matches,
 * shownName() cuts by its fixed lengths and withShownNames() finds inside longer text. The marker,
 * the tag length and both patterns must therefore change together.
 */
#include "TransferHiddenName.h"

#include "LocalPath.h"

#include <QRegularExpression>
#include <QUuid>

namespace Pallesk::TransferHiddenName {

namespace {
const QString marker = QStringLiteral(".pallesk-");

// Bytes of the name on disk (escaped bytes count one each).
qsizetype byteLength(const QString& text)
{
    return LocalPath::toBytes(text).size();
}

QString truncatedToBytes(QString text, qsizetype limit)
{
    while (!text.isEmpty() && byteLength(text) > limit) {
        const bool pair =
            text.size() >= 2 && text.back().isLowSurrogate() && text.at(text.size() - 2).isHighSurrogate();
        text.chop(pair ? 2 : 1);
    }
    return text;
}
} // namespace

QString make(const QString& name)
{
    // QUuid writes lower-case digits, which isHiddenName() would reject; the first eight come
    // before the first hyphen.
    const auto uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return make(name, uuid.left(8));
}

QString make(const QString& name, const QString& tag)
{
    // With an eight-character tag this is 1 + 9 + 8 = 18, leaving 237 bytes for the name.
    const auto fixedBytes = 1 + byteLength(marker) + byteLength(tag);
    return QStringLiteral(".") + truncatedToBytes(name, maximumNameBytes - fixedBytes) + marker + tag;
}

bool isHiddenName(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("\\A\\..+\\.pallesk-[0-9A-F]{8}\\z"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return form.match(name).hasMatch();
}

QString shownName(const QString& name)
{
    if (!isHiddenName(name))
        return name;
    // “.a.txt.pallesk-0A1B2C3D” has 23 characters, so 23 - 1 - 9 - 8 leaves the 5 of “a.txt”.
    return name.mid(1, name.size() - 1 - marker.size() - 8);
}

QString withShownNames(const QString& text)
{
    // Group 1 is put back, so the character before the name survives:
    // “/up/.a.txt.pallesk-0A1B2C3D” becomes “/up/a.txt”.
    static const QRegularExpression hidden(
        QStringLiteral("(^|[/'\"\\x{201C}\\x{2018}\\s])\\.([^/]+?)\\.pallesk-[0-9A-F]{8}"));
    QString shown = text;
    shown.replace(hidden, QStringLiteral("\\1\\2"));
    return shown;
}

} // namespace Pallesk::TransferHiddenName
