/*
 * Looks for a usable desktop entry first and an executable on PATH second, and launches whichever
 * command line it finds.
 */
#include "MakeMKVApplication.h"

#include <QStandardPaths>

namespace Pallesk::MakeMKVApplication {

std::optional<QList<QByteArray>> command(const DesktopApplications& applications)
{
    if (const auto entry = applications.entry(QStringLiteral("makemkv.desktop"));
        entry && applications.isUsable(*entry)) {
        // An entry that is unusable or yields no command line falls through to the PATH search
        // instead of ending the lookup.
        if (const auto lines = DesktopApplications::commandLines(*entry, {}); lines && !lines->isEmpty())
            return lines->first();
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("makemkv"));
    if (program.isEmpty())
        return std::nullopt;
    return QList<QByteArray>{program.toLocal8Bit()};
}

void open(const DesktopApplications& applications)
{
    if (const auto arguments = command(applications))
        DesktopApplications::launch(*arguments);
}

} // namespace Pallesk::MakeMKVApplication
