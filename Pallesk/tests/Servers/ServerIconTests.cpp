// The pictures of saved servers, drawn offscreen; each is also written to the build's artefact folder to be
// looked at.
#include "GoMenuController.h"
#include "LocalFileSystemProvider.h"
#include "SMBDestination.h"
#include "SavedServerKinds.h"
#include "SavedServerStore.h"
#include "ServerIcon.h"
#include "ServerIconPictures.h"
#include "SystemColors.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// The scheme of the test provider's URLs; the fixture registers it as belonging to the smb kind.
const QString testScheme = QStringLiteral("pallesk-icon-test");

// An empty remote provider of which only two things matter here: its ID, which can equal that of a
// saved server, and its URL scheme, which leads to a kind.
class ServerProvider : public Testing::EmptyRemoteProvider {
public:
    explicit ServerProvider(QString id) : EmptyRemoteProvider(std::move(id), QStringLiteral("Box")) {}
    std::optional<QUrl> url(const QString& path) const override
    {
        return QUrl(testScheme + QStringLiteral("://box") + path);
    }
};

// A saved SMB server on <host>; the provider connected for it is ServerProvider(providerID()).
SavedServer savedServer(const QString& host, std::optional<ServerIcon> icon)
{
    SavedServer server{QUuid::createUuid(), QStringLiteral("Box"), SMBDestination{host, {}, {}}};
    server.icon = std::move(icon);
    return server;
}

// Replaces the whole content of the shared store, including servers that other code put there.
void setSavedServers(const QList<SavedServer>& servers)
{
    auto& store = SavedServerStore::shared();
    // Loops over a copy of the list, because each removal changes the store's own list.
    for (const auto& saved : QList<SavedServer>(store.servers()))
        store.remove(saved);
    for (const auto& server : servers)
        store.addIfNew(server);
}

class ServerIconTest : public ::testing::Test {
protected:
    // Ties the test scheme to smb, so that a provider whose ID matches no saved server can still
    // be traced to a kind.
    void SetUp() override { ServerModules::add({testScheme, QStringLiteral("smb"), {}}); }
    void TearDown() override
    {
        ServerModules::remove(testScheme);
        // The shared store outlives the test, so it is emptied for the next one.
        setSavedServers({});
    }
};

} // namespace

TEST(ServerIconBadges, EachKindHasItsTextOnItsColour)
{
    struct Case {
        const char* kind;
        QRgb color;
        const char* description;
    };
    const Case cases[]{{"sftp", SystemColors::green, "SFTP"},
                       {"s3", SystemColors::orange, "S3"},
                       {"smb", SystemColors::teal, "SMB"},
                       {"webdav", SystemColors::blue, "WebDAV"}};
    // The kinds of this build (each kind's folder of tests checks the badge of a kind added later).
    for (const auto& entry : cases) {
        // A build may lack some kinds; their rows are passed over.
        if (!SavedServerKinds::find(QString::fromLatin1(entry.kind)))
            continue;
        const QPixmap badge = ServerIcon::kindBadgeImage(entry.kind, 15);
        keepArtefact(badge, QStringLiteral("badge-") + QString::fromLatin1(entry.description));
        EXPECT_EQ(badge.deviceIndependentSize().height(), 15) << entry.description;
        // Never narrower than 1.45 × the height, rounded.
        EXPECT_GE(badge.deviceIndependentSize().width(), 22) << entry.description;
        // Counted in device pixels, as pixelsOf() does, unlike the device-independent sizes
        // checked above.
        const int area = badge.width() * badge.height();
        // More than half the picture must be the kind's colour, so it has to be the background and
        // not just the lettering.
        EXPECT_GT(pixelsOf(badge, QColor::fromRgba(entry.color)), area / 2) << entry.description;
        // Blended edge pixels of the letters do not count as white, hence the low threshold.
        EXPECT_GT(pixelsOf(badge, Qt::white), 4) << entry.description << " shows no text";
        // The corners are rounded off.
        EXPECT_EQ(badge.toImage().pixelColor(0, 0).alpha(), 0) << entry.description;
        EXPECT_EQ(ServerIcon::kindBadgeDescription(entry.kind), QString::fromLatin1(entry.description));
    }
    // The narrowest badge is 1.45 × the height; a longer text makes a wider badge of the same height.
    EXPECT_EQ(ServerIcon::kindBadgeImage("smb", 15).deviceIndependentSize().height(), 15);
    if (SavedServerKinds::find(QStringLiteral("s3"))) {
        // 15 × 1.45 is 21.75, rounded to 22: the short text "S3" is held at the minimum width.
        EXPECT_EQ(ServerIcon::kindBadgeImage("s3", 15).deviceIndependentSize(), QSizeF(22, 15));
        // Both badges have the same minimum at this height, 58, so the SMB one can be wider only
        // because its text needs the room.
        EXPECT_GT(ServerIcon::kindBadgeImage("smb", 40).deviceIndependentSize().width(),
                  ServerIcon::kindBadgeImage("s3", 40).deviceIndependentSize().width());
    }
}

TEST(ServerIconSymbols, TheSymbolIsDrawnInItsColourCentredInTheSquare)
{
    // Goes through the list the class itself offers, so a colour added there is covered too.
    for (const auto color : ServerIcon::allColors()) {
        const ServerIcon icon{QStringLiteral("server.rack"), color};
        const QPixmap picture = icon.image(15);
        keepArtefact(picture, QStringLiteral("symbol-") + ServerIcon::rawValue(color));
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(15, 15));
        // A symbol 15 points high has thin strokes, and their blended edges are not counted, so
        // few pixels of the full colour can be expected.
        EXPECT_GT(pixelsOf(picture, ServerIcon::systemColor(color)), 10)
            << ServerIcon::rawValue(color).toStdString();
    }
    // The accent has no fixed value but follows the highlight colour of the application's palette.
    EXPECT_EQ(ServerIcon::systemColor(ServerIcon::Color::accent),
              QApplication::palette().color(QPalette::Highlight));
    for (const auto& [color, rgb] : {std::pair{ServerIcon::Color::red, SystemColors::red},
                                     std::pair{ServerIcon::Color::mint, SystemColors::mint},
                                     std::pair{ServerIcon::Color::pink, SystemColors::pink},
                                     std::pair{ServerIcon::Color::gray, SystemColors::gray}})
        EXPECT_EQ(ServerIcon::systemColor(color), QColor::fromRgba(rgb))
            << ServerIcon::rawValue(color).toStdString();

    // The 12-point symbol sits in the middle: the outer rows and columns stay empty.
    const QImage image = ServerIcon{QStringLiteral("cpu"), ServerIcon::Color::red}.image(40).toImage();
    // The picture is square, so one index serves for rows and columns alike. At 40 points a
    // 12-point symbol leaves (40 − 12) / 2 = 14 points free on each side.
    for (int edge = 0; edge < image.width(); ++edge) {
        EXPECT_EQ(image.pixelColor(edge, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(0, edge).alpha(), 0);
        EXPECT_EQ(image.pixelColor(edge, image.height() - 1).alpha(), 0);
    }

    // An unknown symbol draws nothing: no picture at all, not the kind's badge.
    const ServerIcon unknown{QStringLiteral("no.such.symbol"), ServerIcon::Color::red};
    EXPECT_TRUE(unknown.image(15).isNull());
}

TEST_F(ServerIconTest, AProviderGetsItsServersIconElseItsKindsBadge)
{
    const ServerIcon icon{QStringLiteral("globe"), ServerIcon::Color::teal};
    const auto iconServer = savedServer(QStringLiteral("with-icon"), icon);
    const auto badgeServer = savedServer(QStringLiteral("badge"), {});
    // Has to come before the pictures are asked for, since the servers are looked up in the shared
    // store.
    setSavedServers({iconServer, badgeServer});

    // The provider is matched to its server by ID alone; its name and URL say nothing about which
    // server it is.
    const auto withIcon = ServerIcon::imageForProvider(ServerProvider(iconServer.providerID()), 15);
    ASSERT_TRUE(withIcon);
    // QPixmap has no comparison by content, so the pictures are compared as QImage.
    EXPECT_EQ(withIcon->toImage(), icon.image(15).toImage());

    // Expected both for a saved server without an icon and for a provider with no saved server.
    const QImage badge = ServerIcon::kindBadgeImage("smb", 15).toImage();
    const auto withoutIcon = ServerIcon::imageForProvider(ServerProvider(badgeServer.providerID()), 15);
    ASSERT_TRUE(withoutIcon);
    EXPECT_EQ(withoutIcon->toImage(), badge);
    // A provider whose server was deleted still shows its kind.
    const auto deleted = ServerIcon::imageForProvider(ServerProvider(QStringLiteral("deleted")), 15);
    // The ID "deleted" belongs to no saved server, so only the URL scheme registered in SetUp()
    // can lead to the SMB badge.
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->toImage(), badge);

    // This computer is no server.
    EXPECT_FALSE(ServerIcon::imageForProvider(LocalFileSystemProvider(), 15));
}

TEST_F(ServerIconTest, SavedServersShowTheirPictureInTheGoMenu)
{
    const ServerIcon icon{QStringLiteral("film"), ServerIcon::Color::indigo};
    const auto withIcon = savedServer(QStringLiteral("a"), icon);
    // Has no icon set, so the menu has to fall back to the badge. parse() returns an optional,
    // which holds a value for this host and share.
    const SavedServer share{
        QUuid::createUuid(), QStringLiteral("Share"),
        *SMBDestination::parse(QStringLiteral("nas"), QStringLiteral("share"), std::nullopt)};
    setSavedServers({withIcon, share});
    const auto servers = GoMenuController::shared().savedServers();
    // Stops here on a wrong count, as the lines below index both entries. They also rely on the
    // menu keeping the order in which the servers were added.
    ASSERT_EQ(servers.size(), 2);
    EXPECT_EQ(servers[0].icon.pixmap(15).toImage(), icon.image(15).toImage());
    const QPixmap badge = ServerIcon::kindBadgeImage("smb", 15);
    // The badge is wider than it is high, so it is asked for at its own size; a 15-point square
    // would shrink it and the pixels would differ.
    EXPECT_EQ(servers[1].icon.pixmap(badge.deviceIndependentSize().toSize()).toImage(), badge.toImage());
}
