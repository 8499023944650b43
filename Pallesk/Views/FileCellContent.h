#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace Pallesk {

// What an icon item or a column cell shows for one file, as the pane prepares it: the name, the thumbnail or
// type icon, and the badges after the name (tag dots, Git state, cloud state).
struct FileCellContent {
    QString name;
    QIcon icon;
    // Tag dots, drawn before the name; null without tags.
    QPixmap tagDots;
    // Git state badge and its label; the badge of a folder with changes sits higher on the line.
    QIcon gitBadge;
    QString gitLabel;
    bool gitBadgeRaised = false;
    // Cloud state badge and its label ("In the cloud only", "Downloading").
    QIcon cloudBadge;
    QString cloudLabel;
    // Hidden items and items still arriving from a transfer are drawn at half opacity.
    bool isDimmed = false;
    // A folder that the column view can open (its cells show a chevron).
    bool isOpenableFolder = false;

    // The name, the Git label and the cloud label that are present, joined with ", ".
    [[nodiscard]] QString accessibilityLabel() const
    {
        QStringList parts{name};
        if (!gitLabel.isEmpty())
            parts << gitLabel;
        if (!cloudLabel.isEmpty())
            parts << cloudLabel;
        return parts.join(QStringLiteral(", "));
    }
};

} // namespace Pallesk
