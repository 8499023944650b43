#include "MainMenuItems.h"

#include "CommandRouter.h"
#include "KeyMapping.h"
#include "PaneCommandSet.h"
#include "PaneCommands.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace Pallesk {

namespace C = PaneCommands;

MainMenuItem MainMenuItem::separator(const QString& menu, int order)
{
    MainMenuItem item;
    item.menu = menu;
    item.order = order;
    return item;
}

namespace MainMenuItems {

namespace {

// Items of one menu numbered in steps of ten, so that a set can place its own between them.
class StandingItems {
public:
    explicit StandingItems(QString menu) : m_menu(std::move(menu)) {}

    StandingItems& item(const QString& title, const QString& id, QVariant represented = {},
                        QKeySequence shortcut = {})
    {
        m_items.append({m_menu, next(), title, id, std::move(represented), std::move(shortcut)});
        return *this;
    }
    StandingItems& separator()
    {
        m_items.append(MainMenuItem::separator(m_menu, next()));
        return *this;
    }
    [[nodiscard]] QList<MainMenuItem> items() const { return m_items; }

private:
    int next() { return int(m_items.size() + 1) * 10; }

    QString m_menu;
    QList<MainMenuItem> m_items;
};

QList<MainMenuItem> changeCaseItems()
{
    StandingItems items(MainMenus::changeCase);
    const std::pair<const char*, const char*> cases[] = {
        {"lowercase", "lowercase"},        {"UPPERCASE", "uppercase"},  {"Title Case", "titleCase"},
        {"Sentence case", "sentenceCase"}, {"camelCase", "camelCase"},  {"PascalCase", "pascalCase"},
        {"snake_case", "snakeCase"},       {"kebab-case", "kebabCase"},
    };
    for (const auto& [title, rawValue] : cases)
        items.item(QLatin1String(title), C::changeCase, QLatin1String(rawValue));
    return items.items();
}

QList<MainMenuItem> compressAsItems()
{
    StandingItems items(MainMenus::compressAs);
    const std::pair<const char*, const char*> formats[] = {
        {"Zip Archive", "zip"},
        {"Gzip Tarball (.tar.gz)", "tarGzip"},
        {"XZ Tarball (.tar.xz)", "tarXz"},
        {"Zstandard Tarball (.tar.zst)", "tarZstd"},
        {"7-Zip Archive (.7z)", "sevenZip"},
    };
    for (const auto& [title, rawValue] : formats)
        items.item(QLatin1String(title), C::compressAs, QLatin1String(rawValue));
    return items.items();
}

QList<MainMenuItem> archiveItems()
{
    KeyMapping::ModifierFlags commandOption;
    commandOption.command = true;
    commandOption.option = true;
    return StandingItems(MainMenus::archives)
        .item(QStringLiteral("Extract Here"), C::extractHere, {},
              KeyMapping::sequence(QStringLiteral("x"), commandOption))
        .item(QStringLiteral("Extract to Other Pane"), C::extractToOtherPane)
        .items();
}

QList<MainMenuItem> dockerItems()
{
    return StandingItems(MainMenus::docker)
        .item(QStringLiteral("Start"), C::startContainers)
        .item(QStringLiteral("Stop"), C::stopContainers)
        .item(QStringLiteral("Restart"), C::restartContainers)
        .separator()
        .item(QStringLiteral("Show Logs"), C::showContainerLogs)
        .item(QStringLiteral("Open Shell in Container"), C::openShellInContainer)
        .separator()
        .item(QStringLiteral("Clean Up Docker…"), C::cleanUpDocker)
        .item(QStringLiteral("Open Docker Desktop"), C::openDockerDesktop)
        .items();
}

QList<MainMenuItem> gitItems()
{
    return StandingItems(MainMenus::git)
        .item(QStringLiteral("Commit…"), C::commitGitChanges)
        .item(QStringLiteral("Pull"), C::pullGitChanges)
        .item(QStringLiteral("Push"), C::pushGitCommits)
        .separator()
        .item(QStringLiteral("Resolve Conflicts…"), C::resolveGitConflicts)
        .item(QStringLiteral("Show Repository Details"), C::showGitRepository)
        .items();
}

} // namespace

QList<MainMenuItem> standing(const QString& menu)
{
    if (menu == MainMenus::changeCase)
        return changeCaseItems();
    if (menu == MainMenus::compressAs)
        return compressAsItems();
    if (menu == MainMenus::archives)
        return archiveItems();
    if (menu == MainMenus::docker)
        return dockerItems();
    if (menu == MainMenus::git)
        return gitItems();
    return {};
}

QList<MainMenuItem> of(const QString& menu)
{
    QList<MainMenuItem> items;
    for (const auto& registration : PaneCommandSets::registered()) {
        for (const auto& item : registration.mainMenuItems) {
            if (item.menu == menu)
                items.append(item);
        }
    }
    if (items.isEmpty())
        return standing(menu);
    std::stable_sort(items.begin(), items.end(),
                     [](const MainMenuItem& a, const MainMenuItem& b) { return a.order < b.order; });
    return items;
}

void fill(QMenu* menu, const QList<MainMenuItem>& items)
{
    auto& router = CommandRouter::shared();
    for (const auto& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        auto* action = router.bind(menu->addAction(item.title), item.commandID, item.representedObject);
        if (!item.shortcut.isEmpty())
            action->setShortcut(item.shortcut);
    }
}

QMenu* makeMenu(const QString& title, const QString& menu, QWidget* parent)
{
    auto* made = new QMenu(title, parent);
    made->setToolTipsVisible(true);
    CommandRouter::shared().attachMenu(made);
    fill(made, of(menu));
    return made;
}

} // namespace MainMenuItems

} // namespace Pallesk
