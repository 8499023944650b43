#include "FallbackIconTheme.h"

#include <QIcon>
#include <QStringList>

namespace Pallesk::FallbackIconTheme {

namespace {

const QString searchPath = QStringLiteral(":/pallesk/icons");

} // namespace

void install()
{
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(searchPath)) {
        paths.append(searchPath);
        QIcon::setThemeSearchPaths(paths);
    }
    // The bundled theme inherits hicolor, so putting it in hicolor's place loses nothing.
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == u"hicolor")
        QIcon::setFallbackThemeName(QString::fromLatin1(name));
    // Qt looks in no theme at all when none is named (no desktop session, the offscreen platform).
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QString::fromLatin1(name));
}

} // namespace Pallesk::FallbackIconTheme
