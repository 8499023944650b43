#include "QuickOpenItem.h"

#include "LocalPath.h"

#include <QDir>

namespace Pallesk {

QString QuickOpenItem::tildeAbbreviated(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    if (home != QLatin1String("/") && path.startsWith(home + u'/'))
        return u'~' + LocalPath::displayText(path.mid(home.size()));
    return LocalPath::displayText(path);
}

} // namespace Pallesk
