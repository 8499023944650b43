/*
 * Backs the test pane with a real provider: its listing is kept sorted by name, and a selection is
 * held as row numbers into that listing, so a fresh listing has to drop it.
 */
#include "TestPaneHost.h"

#include <algorithm>

namespace Pallesk::Testing {

TestPaneHost::TestPaneHost(FileSystemProviderPtr provider, QString path)
    : m_provider(std::move(provider)), m_path(std::move(path))
{
    reload();
}

void TestPaneHost::reload()
{
    m_items = m_provider->contentsOfFolder(m_path);
    std::sort(m_items.begin(), m_items.end(),
              [](const FileItem& a, const FileItem& b) { return a.name < b.name; });
    m_selectedRows.clear();
}

void TestPaneHost::select(const QStringList& names)
{
    // Listing first empties the selection, so the rows appended below replace it. Names that are
    // not in the folder are skipped.
    reload();
    for (int row = 0; row < m_items.size(); ++row) {
        if (names.contains(m_items.at(row).name))
            m_selectedRows.append(row);
    }
}

void TestPaneHost::showInWindow()
{
    m_ownedWindow = std::make_unique<QWidget>();
    m_window = m_ownedWindow.get();
    // The file view is a child of the window and is destroyed with it.
    m_fileView = new QWidget(m_ownedWindow.get());
    m_ownedWindow->show();
}

} // namespace Pallesk::Testing
