/*
 * Points the home and XDG variables of this process, and of programs that later inherit its
 * environment, into the temporary folder; construct it before anything reads them.
 */
#include "PrivateHome.h"

#include <QFile>

namespace Pallesk::Testing {

PrivateHome::PrivateHome()
{
    const QString home = m_folder.path();
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.makeFolder(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder.makeFolder(QStringLiteral(".local/share"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_folder.makeFolder(QStringLiteral(".cache"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_folder.makeFolder(QStringLiteral(".local/state"))));
}

} // namespace Pallesk::Testing
