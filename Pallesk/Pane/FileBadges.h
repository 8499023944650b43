#pragma once

#include "FileItemStatus.h"
#include "GitFileState.h"

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QSize>
#include <QString>

#include <optional>

namespace Pallesk {

// The small badges that the file views show after a name: the cloud download state and the Git state of an
// item. Each badge has a symbol, a text (the tooltip and the words of accessibility labels) and a colour.
namespace FileBadges {

// A badge in a cell: the image, its tooltip, whether it is hidden. What applyCloudStatusBadge and
// applyGitStateBadge fill in; a cell draws the image where the badge sits and shows the tooltip over it.
struct BadgeView {
    QIcon image;
    QSize size;
    QString toolTip;
    bool isHidden = true;
};

struct CloudStatusBadge {
    QString symbolName;
    QString description;
    // notDownloaded takes the secondary text colour, downloading the accent colour.
    bool usesAccent = false;
};
// Point size of the cloud badge.
inline constexpr int cloudBadgeSide = 11;
// The badge of a cloud state; absent for downloaded items and items without a cloud state.
[[nodiscard]] std::optional<CloudStatusBadge> cloudStatusBadge(std::optional<FileCloudStatus> status);
// The cloud badge drawn in paletteColor, else in the text colour of palette; null without a badge.
[[nodiscard]] QIcon cloudStatusImage(std::optional<FileCloudStatus> status,
                                     std::optional<QColor> paletteColor, const QPalette& palette);
// The badge image tinted as the state asks (secondary text or accent colour), its description as tooltip;
// hidden without a badge.
void applyCloudStatusBadge(std::optional<FileCloudStatus> status, BadgeView& view, const QPalette& palette);

struct GitStateBadge {
    QString symbolName;
    QString label;
    QColor color;
};
// The badge of a Git state ("Modified", "Added to Git", ...); absent for no state.
[[nodiscard]] std::optional<GitStateBadge> gitStateBadge(std::optional<GitFileState> state);
// The size of a state's badge image: a 6-point dot for a folder holding changes, 13 points otherwise.
[[nodiscard]] QSize gitStateImageSize(GitFileState state);
// The badge image: a letter on a square (a warning triangle for a conflict, a dot for a folder holding
// changes) in the badge's own colours, or, given a tint, the shape in the tint with the mark in the accent
// colour of palette; null for no state.
[[nodiscard]] QIcon gitStateImage(std::optional<GitFileState> state, std::optional<QColor> tint,
                                  const QPalette& palette);
// The untinted badge image with the state's label as tooltip; hidden for no state.
void applyGitStateBadge(std::optional<GitFileState> state, BadgeView& view, const QPalette& palette);

// The secondary text colour of palette (the colour of the not-downloaded cloud badge).
[[nodiscard]] QColor secondaryTextColor(const QPalette& palette);

} // namespace FileBadges

} // namespace Pallesk
