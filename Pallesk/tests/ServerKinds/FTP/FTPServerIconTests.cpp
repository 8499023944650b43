// The FTP badge of saved servers, drawn offscreen and written to the build's artefact folder.
#include "ServerIcon.h"
#include "ServerIconPictures.h"
#include "SystemColors.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

TEST(FTPServerIconBadge, ItHasItsTextOnItsColour)
{
    struct Case {
        const char* kind;
        QRgb color;
        const char* description;
    };
    const Case cases[]{{"ftp", SystemColors::purple, "FTP"}};
    for (const auto& entry : cases) {
        const QPixmap badge = ServerIcon::kindBadgeImage(entry.kind, 15);
        keepArtefact(badge, QStringLiteral("badge-") + QString::fromLatin1(entry.description));
        EXPECT_EQ(badge.deviceIndependentSize().height(), 15) << entry.description;
        // Never narrower than 1.45 × the height, rounded.
        EXPECT_GE(badge.deviceIndependentSize().width(), 22) << entry.description;
        const int area = badge.width() * badge.height();
        EXPECT_GT(pixelsOf(badge, QColor::fromRgba(entry.color)), area / 2) << entry.description;
        EXPECT_GT(pixelsOf(badge, Qt::white), 4) << entry.description << " shows no text";
        // The corners are rounded off.
        EXPECT_EQ(badge.toImage().pixelColor(0, 0).alpha(), 0) << entry.description;
        EXPECT_EQ(ServerIcon::kindBadgeDescription(entry.kind), QString::fromLatin1(entry.description));
    }
}

} // namespace
