/*
 * Supplies the fixed wording for places, programs and services of the desktop, one function per
 * phrase, plus the system's name read from os-release. The phrases take no parameters and are not
 * built from each other, so a renamed term has to be changed in each sentence that contains it.
 * systemName alone does work at run time, and it keeps its answer.
 */
#include "PlatformWords.h"

#include <QFile>

namespace Pallesk::PlatformWords {

// One table of the words that differ from desktop to desktop, in their Linux form.
QString thisComputer()
{
    return QStringLiteral("This Computer");
}

QString fileManager()
{
    return QStringLiteral("Files");
}

QString showInFileManager()
{
    // Spells out the word that fileManager returns, so the two change together.
    return QStringLiteral("Show in Files");
}

QString keyring()
{
    return QStringLiteral("keyring");
}

QString keyringTitle()
{
    return QStringLiteral("Keyring");
}

QString byThisComputer()
{
    return QStringLiteral("by this computer");
}

QString thisSystem()
{
    // Lower case for use inside a sentence, unlike the title form in thisComputer.
    return QStringLiteral("this computer");
}

QString desktopAsksForPassword()
{
    return QStringLiteral("The desktop asks for the password, and can remember it in your keyring.");
}

QString search()
{
    return QStringLiteral("search");
}

QString preview()
{
    return QStringLiteral("Preview");
}

QString terminal()
{
    return QStringLiteral("Terminal");
}

QString systemSettings()
{
    return QStringLiteral("the desktop settings");
}

QString notificationCenter()
{
    return QStringLiteral("the notification list");
}

QString notificationsUnavailable()
{
    return QString::fromUtf8(
        "Notifications from Pallesk can’t be shown: no notification service is running on "
        "this desktop.");
}

QString trash()
{
    return QStringLiteral("Trash");
}

QString videos()
{
    return QStringLiteral("Videos");
}

QString searchEverythingTooltip()
{
    return QStringLiteral("Search every file on this computer’s disks");
}

QString ntfsReadOnlyExplanation()
{
    return QStringLiteral(
        "This NTFS disk is mounted read-only, so its files can be opened and copied but not "
        "changed. To make changes here, mount it with an NTFS driver that can write, such as "
        "ntfs3 or ntfs-3g.");
}

QString onThisComputer()
{
    return QStringLiteral("on this computer");
}

// The text starts with a comma, so it is joined directly to a summary, with no space or separator
// between them.
QString searchedByNameOnlyNote()
{
    // No index of file contents exists here: searches read names and attributes only.
    return QStringLiteral(", by name only: file contents aren’t indexed on this computer");
}

QString permissionDeniedSuggestion()
{
    return QStringLiteral(
        "If this is a protected folder, check that your user account has access to it, or ask "
        "its owner to grant you access.");
}

QString gitNotInstalled()
{
    return QStringLiteral("Git isn’t installed. Install the “git” package.");
}

QString statusItemArea()
{
    return QStringLiteral("system tray");
}

QString statusMenuAlternateNote()
{
    return QStringLiteral("Hold Alt in the menu to open in the other.");
}

QString systemName()
{
    // Worked out in the first call and kept for the life of the process, so a later change of the
    // file is not seen.
    static const QString name = [] {
        // The second path is tried when the first cannot be opened or yields no name.
        for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
            QFile file(QString::fromLatin1(path));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : file.readAll().split('\n')) {
                // Matching from the start of the line leaves "PRETTY_NAME=" out.
                if (!line.startsWith("NAME="))
                    continue;
                QByteArray value = line.mid(5).trimmed();
                // Cuts one character from both ends, so a quoted "Debian GNU/Linux" loses its
                // quotes. The size check leaves a lone quote character alone.
                if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')))
                    value = value.mid(1, value.size() - 2);
                if (!value.isEmpty())
                    return QString::fromUtf8(value);
            }
        }
        return QStringLiteral("Linux");
    }();
    return name;
}

} // namespace Pallesk::PlatformWords
