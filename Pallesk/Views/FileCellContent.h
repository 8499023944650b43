#pragma once

#include "FileItemStatus.h"
#include "FileTag.h"
#include "GitFileState.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// What an icon item or a column cell shows for one file, as the pane prepares it: the name, the thumbnail or
// type icon, and the states behind the badges after the name (tag dots, Git state, cloud state). The views
// draw the badges themselves, since their colours follow the selection.
struct FileCellContent {
    QString name;
    QIcon icon;
    QList<FileTag> tags;
    std::optional<GitFileState> gitState;
    std::optional<FileCloudStatus> cloudStatus;
    // Hidden items and items still arriving from a transfer are drawn at half opacity.
    bool isDimmed = false;
    // A folder that the column view can open (its cells show a chevron).
    bool isOpenableFolder = false;

    // The name, the Git state's label and the cloud state's text ("In the cloud only", "Downloading") that
    // are present, joined with ", ".
    [[nodiscard]] QString accessibilityLabel() const;
};

} // namespace Pallesk
