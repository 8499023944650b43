#pragma once

#include <QPushButton>
#include <QUrl>

#include <functional>

namespace Pallesk {

// A link of the settings pages: its title (after its symbol, when it has one) and an arrow pointing out at
// the trailing end; clicking opens the destination in the default browser.
class LinkRow : public QPushButton {
    Q_OBJECT
public:
    LinkRow(const QString& title, const QString& symbolName, QUrl destination, QWidget* parent = nullptr);

    [[nodiscard]] const QUrl& destination() const { return m_destination; }

    // How every link opens its address (QDesktopServices by default); tests replace it.
    static std::function<void(const QUrl&)>& opener();

private:
    QUrl m_destination;
};

} // namespace Pallesk
