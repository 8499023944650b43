/*
 * Turns a file's cloud state or Git state into a small badge with an image, a tooltip text and a
 * colour. A lookup function for each kind (cloudStatusBadge, gitStateBadge) decides whether there
 * is a badge at all, and an empty optional from it makes the image functions return a null icon
 * and the apply functions leave the view hidden. Cloud images are tinted symbols from SymbolIcons,
 * while Git images are painted here by drawGitBadge. Nothing is kept between calls, so the result
 * depends on the arguments and the fixed colours.
 */
#include "FileBadges.h"

#include "SymbolIcons.h"
#include "SystemColors.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Pallesk::FileBadges {

namespace {

const QColor systemOrange(SystemColors::orange);
const QColor systemGreen(SystemColors::green);
const QColor systemBlue(SystemColors::blue);
const QColor systemRed(SystemColors::red);

// The mark drawn on a badge's shape: the letter of the symbol name ("m.square.fill") or "!".
QString markOf(GitFileState state)
{
    // containsChanges ends in an empty string, but drawGitBadge returns after its dot and does not
    // ask for that mark.
    switch (state) {
    case GitFileState::modified:
        return QStringLiteral("m");
    case GitFileState::added:
        return QStringLiteral("a");
    case GitFileState::renamed:
        return QStringLiteral("r");
    case GitFileState::deleted:
        return QStringLiteral("d");
    case GitFileState::untracked:
        return QStringLiteral("u");
    case GitFileState::conflicted:
        return QStringLiteral("!");
    case GitFileState::containsChanges:
        break;
    }
    return {};
}

QPixmap drawGitBadge(GitFileState state, const QColor& shape, const QColor& mark, qreal devicePixelRatio)
{
    const QSize size = gitStateImageSize(state);
    // The pixmap is sized in device pixels and then told its ratio, so the painter keeps working
    // in points: at ratio 2 a 13-point badge has 26 by 26 pixels, yet bounds stays 13 by 13.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shape);
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    if (state == GitFileState::containsChanges) {
        painter.drawEllipse(bounds);
        return pixmap;
    }
    QRectF markArea = bounds;
    if (state == GitFileState::conflicted) {
        QPainterPath triangle;
        triangle.moveTo(bounds.center().x(), bounds.top() + 0.5);
        triangle.lineTo(bounds.right(), bounds.bottom() - 0.5);
        triangle.lineTo(bounds.left(), bounds.bottom() - 0.5);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        // The triangle is narrow at the top, so the mark is centred in the lower part: with 13
        // points the area starts at 3.9 and is 9.1 high.
        markArea.setTop(bounds.top() + bounds.height() * 0.3);
    } else {
        painter.drawRoundedRect(bounds, bounds.width() * 0.22, bounds.height() * 0.22);
    }
    QFont font;
    // A pixel size here counts in the painter's points, so it scales with the ratio: 13 * 0.72 =
    // 9.36, cut to 9.
    font.setPixelSize(int(bounds.height() * 0.72));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    // The shape was filled without an outline; text is drawn with the pen, so without this line no
    // mark would appear.
    painter.setPen(mark);
    painter.drawText(markArea, Qt::AlignCenter, markOf(state));
    return pixmap;
}

} // namespace

QColor secondaryTextColor(const QPalette& palette)
{
    QColor color = palette.color(QPalette::Text);
    // This replaces the alpha of the palette's colour; it does not multiply it.
    color.setAlphaF(0.55);
    return color;
}

std::optional<CloudStatusBadge> cloudStatusBadge(std::optional<FileCloudStatus> status)
{
    // An empty optional compares unequal to both states, so a missing state falls through to no
    // badge without a check of its own.
    if (status == FileCloudStatus::notDownloaded)
        return CloudStatusBadge{QStringLiteral("icloud.and.arrow.down"), QStringLiteral("In the cloud only"),
                                false};
    if (status == FileCloudStatus::downloading)
        return CloudStatusBadge{QStringLiteral("arrow.down.circle"), QStringLiteral("Downloading"), true};
    return std::nullopt;
}

QIcon cloudStatusImage(std::optional<FileCloudStatus> status, std::optional<QColor> paletteColor,
                       const QPalette& palette)
{
    const auto badge = cloudStatusBadge(status);
    if (!badge)
        return {};
    return SymbolIcons::tintedIcon(badge->symbolName, paletteColor.value_or(palette.color(QPalette::Text)),
                                   cloudBadgeSide);
}

void applyCloudStatusBadge(std::optional<FileCloudStatus> status, BadgeView& view, const QPalette& palette)
{
    // Starting from a default view clears an earlier badge's image and tooltip, and leaves
    // isHidden true for the early return.
    view = BadgeView();
    const auto badge = cloudStatusBadge(status);
    if (!badge)
        return;
    // The Active group is named so that the accent stays the same when the window loses focus.
    const QColor tint = badge->usesAccent ? palette.color(QPalette::Active, QPalette::Highlight)
                                          : secondaryTextColor(palette);
    view.image = cloudStatusImage(status, tint, palette);
    view.size = QSize(cloudBadgeSide, cloudBadgeSide);
    view.toolTip = badge->description;
    // If no icon came back for the symbol the badge stays hidden, even though its size and tooltip
    // are already set.
    view.isHidden = view.image.isNull();
}

std::optional<GitStateBadge> gitStateBadge(std::optional<GitFileState> state)
{
    if (!state)
        return std::nullopt;
    switch (*state) {
    case GitFileState::modified:
        return GitStateBadge{QStringLiteral("m.square.fill"), QStringLiteral("Modified"), systemOrange};
    case GitFileState::added:
        return GitStateBadge{QStringLiteral("a.square.fill"), QStringLiteral("Added to Git"), systemGreen};
    case GitFileState::renamed:
        return GitStateBadge{QStringLiteral("r.square.fill"), QStringLiteral("Renamed"), systemBlue};
    case GitFileState::deleted:
        return GitStateBadge{QStringLiteral("d.square.fill"), QStringLiteral("Deleted"), systemRed};
    case GitFileState::untracked:
        return GitStateBadge{QStringLiteral("u.square.fill"), QStringLiteral("Not in Git yet"), systemGreen};
    case GitFileState::conflicted:
        return GitStateBadge{QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Conflict"),
                             systemRed};
    case GitFileState::containsChanges:
        return GitStateBadge{QStringLiteral("circle.fill"), QStringLiteral("Has changes inside"),
                             systemOrange};
    }
    // Reached only by a value outside the enumerators, since each case above returns. The switch
    // has no default, which lets compilers warn when a new state is not handled.
    return std::nullopt;
}

QSize gitStateImageSize(GitFileState state)
{
    return state == GitFileState::containsChanges ? QSize(6, 6) : QSize(13, 13);
}

QIcon gitStateImage(std::optional<GitFileState> state, std::optional<QColor> tint, const QPalette& palette)
{
    const auto badge = gitStateBadge(state);
    if (!badge)
        return {};
    // A tinted badge swaps its colours: the shape takes the tint, the mark the accent colour.
    const QColor shape = tint.value_or(badge->color);
    const QColor mark = tint ? palette.color(QPalette::Active, QPalette::Highlight) : QColor(Qt::white);
    QIcon icon;
    // The icon holds the badge at 13 and 26 pixels (6 and 12 for the dot), so QIcon can pick a
    // sharp one on normal and high-density screens.
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(drawGitBadge(*state, shape, mark, ratio));
    return icon;
}

void applyGitStateBadge(std::optional<GitFileState> state, BadgeView& view, const QPalette& palette)
{
    view = BadgeView();
    const auto badge = gitStateBadge(state);
    if (!badge)
        return;
    view.image = gitStateImage(state, std::nullopt, palette);
    // A badge exists only for a state that is set, so state can be dereferenced after the check
    // above.
    view.size = gitStateImageSize(*state);
    view.toolTip = badge->label;
    view.isHidden = false;
}

} // namespace Pallesk::FileBadges
