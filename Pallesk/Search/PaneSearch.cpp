/*
 * Turns the bar's text, scope and criteria into either a name filter on the loaded items or a
 * FileSearch whose results replace them. Changes arrive through updateFilter(),
 * searchCriteriaDidChange() or showSearch() and meet in runSearch(), which filters at once or arms
 * m_delay; the timer then calls startFileSearch(), and updates come back through
 * searchDidUpdate(). A non-null m_fileSearch means that the pane lists results, so leaving a
 * search needs the folder listed again, while leaving a filter needs only a rebuild from the
 * loaded items. The static functions work from their arguments and change no state.
 */
#include "PaneSearch.h"

#include "Defaults.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "PlatformWords.h"
#include "ProviderPath.h"
#include "TextTrimming.h"

#include <QDir>
#include <QLocale>
#include <QStringList>

namespace Pallesk {

namespace {

QString grouped(qint64 number)
{
    return QLocale().toString(number);
}

} // namespace

PaneSearch::PaneSearch(Host& host, QObject* parent) : PaneSearch(host, Defaults::standard(), parent) {}

PaneSearch::PaneSearch(Host& host, Defaults& defaults, QObject* parent)
    : QObject(parent), m_host(host), m_defaults(defaults)
{
    m_delay.setSingleShot(true);
    // A coarse timer may be off by 5 percent, which is 15 ms on a delay of 300.
    m_delay.setTimerType(Qt::PreciseTimer);
    connect(&m_delay, &QTimer::timeout, this, [this] { startFileSearch(m_pendingQuery); });
}

PaneSearch::~PaneSearch() = default;

std::chrono::milliseconds PaneSearch::startDelay(const FileSystemProvider& provider)
{
    return std::chrono::milliseconds(provider.isLocal() ? 300 : 600);
}

bool PaneSearch::canSearchSubfolders(const FileSystemProvider& provider)
{
    // Tested first, since the isLocal() check below would turn this provider away with the other
    // local ones.
    if (dynamic_cast<const LocalFileSystemProvider*>(&provider))
        return true;
    if (provider.isLocal())
        return false;
    return !provider.listsManagedObjects();
}

bool PaneSearch::canSearchSubfolders() const
{
    const auto provider = m_host.provider();
    return provider && canSearchSubfolders(*provider);
}

bool PaneSearch::isThisComputersProvider() const
{
    // dynamic_cast of a null pointer gives null, so a pane without a provider counts as not
    // showing this computer.
    return dynamic_cast<const LocalFileSystemProvider*>(m_host.provider().get()) != nullptr;
}

QString PaneSearch::trimmedFilterQuery() const
{
    return trimmingWhitespaces(m_host.filterQuery());
}

void PaneSearch::openBar(Scope scope)
{
    const FileSearchQuery saved = FileSearchQuery::loadSavedOptions(m_defaults);
    m_host.resetBar(scope, saved.searchesContents);
    m_host.configureBarScopes(canSearchSubfolders(), isThisComputersProvider());
    m_host.setBarShown(true);
}

void PaneSearch::showSearch()
{
    if (!canSearchSubfolders())
        return;
    const FileSearchQuery saved = FileSearchQuery::loadSavedOptions(m_defaults);
    // A saved whole-computer scope is used only where the pane shows this computer; with another
    // provider it becomes subfolders.
    const Scope scope = saved.scope == FileSearchQuery::Scope::thisMac && isThisComputersProvider()
                            ? Scope::thisMac
                            : Scope::subfolders;
    // Only a hidden bar is reset, so criteria already set in a visible one survive the command.
    if (!m_host.isBarShown())
        openBar(scope);
    else
        m_host.setBarScope(scope);
    runSearch();
    m_host.focusFilterField();
}

void PaneSearch::updateFilter()
{
    const QString text = trimmedFilterQuery();
    if (!m_host.isBarShown()) {
        if (text.isEmpty()) {
            m_host.reloadItems(true);
            return;
        }
        // Typing into the field with the bar hidden starts as a plain filter of the shown folder,
        // whatever scope was saved.
        openBar(Scope::thisFolder);
        runSearch();
        return;
    }
    if (text.isEmpty())
        closeSearch();
    else
        runSearch();
}

void PaneSearch::searchCriteriaDidChange()
{
    const Scope scope = m_host.barScope();
    // Saved options change only from searches of this computer; filtering a folder or searching a
    // server leaves them as they were.
    if (scope != Scope::thisFolder && isThisComputersProvider()) {
        FileSearchQuery options;
        options.scope =
            scope == Scope::thisMac ? FileSearchQuery::Scope::thisMac : FileSearchQuery::Scope::folder;
        options.searchesContents = m_host.barCriteria().searchesContents;
        FileSearchQuery::saveOptions(m_defaults, options);
    }
    runSearch();
}

void PaneSearch::runSearch()
{
    const Scope scope = m_host.barScope();
    // Read before stopFileSearch(), which resets m_fileSearch: if results were listed, they have
    // replaced the folder's own items, and reloadFolder() must list those again.
    const bool hadSearch = m_fileSearch != nullptr;
    if (scope == Scope::thisFolder) {
        m_host.setFilterText(trimmedFilterQuery());
        stopFileSearch();
        if (hadSearch)
            m_host.reloadFolder();
        else
            m_host.reloadItems(true);
        return;
    }

    // The name filter must be off here, or it would also hide results that match by contents only.
    m_host.setFilterText(QString());
    FileSearchQuery query = m_host.barCriteria();
    query.text = trimmedFilterQuery();
    query.scope = scope == Scope::thisMac ? FileSearchQuery::Scope::thisMac : FileSearchQuery::Scope::folder;
    if (query.isEmpty()) {
        stopFileSearch();
        if (hadSearch)
            m_host.reloadFolder();
        return;
    }
    // Only the last change within the delay starts a search; one already running goes on until then.
    m_delay.stop();
    // The query is fixed now, but startFileSearch() reads the path and provider when the timer
    // fires, which is why navigation has to call stopFileSearch().
    m_pendingQuery = query;
    const auto provider = m_host.provider();
    m_delay.start(provider ? startDelay(*provider) : std::chrono::milliseconds(300));
}

void PaneSearch::startFileSearch(const FileSearchQuery& query)
{
    if (m_fileSearch)
        m_fileSearch->stop();
    // The new search is stored before updateColumns(), because the pane then asks
    // isShowingSearchResults(). The old rows are cleared, with their selection, before start(), so
    // that they do not mix with the new results.
    m_fileSearch = std::make_unique<FileSearch>(query, m_host.currentPath(), m_host.provider());
    m_fileSearch->onUpdate = [this](const FileSearch::Results& results) { searchDidUpdate(results); };
    m_host.setLoadedItems({});
    m_host.setNoResultsMessage(std::nullopt);
    m_host.setSpinnerRunning(true);
    m_host.updateColumns();
    m_host.reloadItems(false);
    m_fileSearch->start();
}

void PaneSearch::searchDidUpdate(const FileSearch::Results& results)
{
    // reloadItems() rebuilds from the loaded items, so they are set first; the selection is kept
    // because updates can arrive while the user is already working in the list.
    m_host.setLoadedItems(results.items);
    m_host.setSpinnerRunning(!results.isFinished);
    m_host.reloadItems(true);
    updateNoResultsLabel(results);
}

void PaneSearch::stopFileSearch()
{
    // A pending start is dropped even when no search exists yet; otherwise it would fire after the
    // bar closed or the folder changed.
    m_delay.stop();
    if (m_fileSearch) {
        m_fileSearch->stop();
        m_fileSearch.reset();
    }
    m_host.setNoResultsMessage(std::nullopt);
    m_host.setSpinnerRunning(false);
    m_host.updateColumns();
}

void PaneSearch::closeSearch()
{
    if (!m_host.isBarShown())
        return;
    const bool hadSearch = m_fileSearch != nullptr;
    stopFileSearch();
    m_host.setFilterText(QString());
    m_host.setBarShown(false);
    if (hadSearch)
        m_host.reloadFolder();
    else
        m_host.reloadItems(true);
}

void PaneSearch::refreshResults()
{
    if (m_fileSearch)
        m_fileSearch->refreshResults();
}

bool PaneSearch::isShowingSearchResults() const
{
    return m_host.showsTaggedItemsRoot() || m_fileSearch != nullptr;
}

std::optional<QString> PaneSearch::searchStatusText() const
{
    if (!m_fileSearch)
        return std::nullopt;
    return statusText(m_fileSearch->results(), m_fileSearch->query(), m_host.displayedItemCount());
}

QString PaneSearch::statusText(const std::optional<FileSearch::Results>& results,
                               const FileSearchQuery& query, qsizetype displayedCount)
{
    if (!results)
        return QStringLiteral("Searching…");
    const QString shown = grouped(displayedCount);
    const QString examined =
        results->examinedCount
            ? QStringLiteral(" of ") + grouped(*results->examinedCount) + QStringLiteral(" items")
            : QString();
    const QString note = results->method == FileSearch::Method::scan && query.searchesContents
                             ? PlatformWords::searchedByNameOnlyNote()
                             : QString();
    if (!results->isFinished)
        return QStringLiteral("Searching… ") + shown + QStringLiteral(" found") + examined;
    // With nothing shown, a failure falls through to the counts below, and noResultsMessage()
    // gives the reason if there are no results.
    if (results->failureMessage && displayedCount > 0)
        return shown + QStringLiteral(" found before the search stopped");
    if (results->isTruncated)
        return QStringLiteral("Showing the first ") + shown + note;
    // With English digit grouping, 3 shown of 1200 examined reads "3 found of 1,200 items".
    return shown + QStringLiteral(" found") + examined + note;
}

QString PaneSearch::folderLabel() const
{
    if (const auto server = m_host.connectingServerName())
        return *server;
    return m_host.folderName(m_host.currentPath());
}

void PaneSearch::updateNoResultsLabel(const FileSearch::Results& results)
{
    m_host.setNoResultsMessage(m_fileSearch ? noResultsMessage(results, m_fileSearch->query(),
                                                               isThisComputersProvider(), folderLabel())
                                            : std::nullopt);
}

std::optional<QString> PaneSearch::noResultsMessage(const FileSearch::Results& results,
                                                    const FileSearchQuery& query,
                                                    bool isThisComputersProvider, const QString& folderLabel)
{
    if (!results.isFinished || !results.items.isEmpty())
        return std::nullopt;
    if (results.failureMessage)
        return QStringLiteral("The search couldn’t finish.\n") + *results.failureMessage;
    const bool wholeComputer = query.scope == FileSearchQuery::Scope::thisMac;
    const QString place = wholeComputer ? PlatformWords::onThisComputer()
                                        : QStringLiteral("in “") + folderLabel + QStringLiteral("”");
    const QString text = query.text.trimmed();
    QString message =
        text.isEmpty()
            ? QStringLiteral("Nothing ") + place + QStringLiteral(" matches these criteria.")
            : QStringLiteral("Nothing ") + place + QStringLiteral(" matches “") + text + QStringLiteral("”.");
    QStringList suggestions;
    // Example: the text "abc" searched by name in the folder "Docs" of this computer gives both
    // suggestions, joined by ", or "; with criteria only and no text, the contents one is left
    // out.
    if (isThisComputersProvider) {
        if (!wholeComputer)
            suggestions.append(QStringLiteral("search ") + PlatformWords::thisComputer());
        if (!query.searchesContents && !text.isEmpty())
            suggestions.append(QStringLiteral("match Name & Contents"));
    }
    if (!suggestions.isEmpty())
        message += QStringLiteral("\nTry to ") + suggestions.join(QStringLiteral(", or ")) +
                   QStringLiteral(" instead.");
    return message;
}

QString PaneSearch::searchResultLocation(const FileItem& item) const
{
    const auto provider = m_host.provider();
    return resultLocation(item, m_fileSearch ? std::optional(m_fileSearch->query().scope) : std::nullopt,
                          m_host.currentPath(), folderLabel(), provider && provider->isLocal(),
                          QDir::homePath());
}

QString PaneSearch::resultLocation(const FileItem& item, std::optional<FileSearchQuery::Scope> searchScope,
                                   const QString& currentPath, const QString& folderLabel,
                                   bool isLocalProvider, const QString& homePath)
{
    const auto parent = ProviderPath::parent(item.path);
    if (!parent)
        return {};
    // With currentPath "/a" and the label "Docs", an item "/a/b/c.txt" has the parent "/a/b" and
    // shows "Docs/b". The added slash keeps "/ab" from passing as a folder inside "/a".
    if (searchScope == FileSearchQuery::Scope::folder) {
        if (*parent == currentPath)
            return folderLabel;
        if (parent->startsWith(currentPath + u'/'))
            return folderLabel + u'/' + parent->mid(currentPath.size() + 1);
    }
    return isLocalProvider ? LocalPath::homeAbbreviated(*parent, homePath) : *parent;
}

} // namespace Pallesk
