// One reload of a window's sidebar with 30 favourites (25 folders, 5 server folders), 10 saved servers and
// 10 volumes, shown on the offscreen platform: from the request to the outline showing every row, the disk's
// facts gathered on the worker included. Run by bench/sidebar.sh; the goal is under 5 ms.

#include "Defaults.h"
#include "SSHDestination.h"
#include "SavedServerStore.h"
#include "SidebarFavoriteStore.h"
#include "SidebarViewController.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

using namespace Pallesk;

namespace {

QList<MountedVolume> tenVolumes()
{
    QList<MountedVolume> volumes;
    for (int index = 0; index < 10; ++index) {
        MountedVolume volume;
        volume.rootPath = index == 0 ? QStringLiteral("/") : QStringLiteral("/media/me/Disk %1").arg(index);
        volume.name = index == 0 ? QStringLiteral("This Computer") : QStringLiteral("Disk %1").arg(index);
        volume.isInternal = index == 0;
        volume.isRemovable = index % 2 == 1;
        volume.isEjectable = index != 0;
        volume.isLocal = index != 9;
        volumes.append(volume);
    }
    return volumes;
}

void sidebarReload(benchmark::State& state)
{
    QTemporaryDir folder;
    QList<SidebarFavorite> favorites;
    for (int index = 0; index < 10; ++index) {
        SavedServer server;
        server.id = QUuid::createUuid();
        server.name = QStringLiteral("Server %1").arg(index);
        server.destination = SSHDestination{QStringLiteral("host%1.example").arg(index), "me", {}, {}};
        SavedServerStore::shared().addIfNew(server);
        if (index < 5)
            favorites.append(
                SidebarFavorite::serverFolder(server.id, QStringLiteral("/var/www/site%1").arg(index)));
    }
    for (int index = 0; index < 25; ++index) {
        const QString path = folder.filePath(QStringLiteral("Folder %1").arg(index));
        QDir().mkpath(path);
        favorites.append(SidebarFavorite::folder(path));
    }
    SidebarFavoriteStore::shared().setFavorites(favorites);

    QWidget window;
    SidebarViewController::Services services;
    services.listVolumes = [] { return tenVolumes(); };
    auto* sidebar = new SidebarViewController(services, &window);
    window.resize(240, 1200);
    sidebar->resize(240, 1200);
    window.show();
    bool reloaded = false;
    QObject::connect(sidebar, &SidebarViewController::sectionsReloaded, [&] { reloaded = true; });
    for (auto _ : state) {
        reloaded = false;
        sidebar->reloadSections();
        while (!reloaded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The outline lays its rows out as it would for the screen.
        sidebar->outlineView()->doItemsLayout();
    }
    int rows = 0;
    for (const auto& section : sidebar->sections())
        rows += int(section.locations.size());
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(sidebarReload)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of a home of its own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
