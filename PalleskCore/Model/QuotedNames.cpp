/*
 * Builds the quoted name lists that go into sentences.
 */
#include "QuotedNames.h"

namespace Pallesk::QuotedNames {

QString quoted(const QString& name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

QString list(const QStringList& names, qsizetype limit)
{
    QStringList shown;
    for (qsizetype index = 0; index < names.size() && index < limit; ++index)
        shown.append(quoted(names.at(index)));
    // Twelve names with a limit of 10 show ten and then " and 2 more"; exactly ten are listed in
    // full.
    if (names.size() > limit)
        return shown.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(names.size() - limit);
    if (shown.size() < 2)
        return shown.join(QString());
    // Taken off first, so that commas join only the names before it.
    const QString last = shown.takeLast();
    return shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace Pallesk::QuotedNames
