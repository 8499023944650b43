/*
 * Builds a flat button out of child labels and hands its address to a replaceable function when
 * clicked.
 */
#include "LinkRow.h"

#include "SymbolIcons.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace Pallesk {

namespace {

constexpr int symbolSide = 16;

QLabel* symbolLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcons::icon(name).pixmap(symbolSide, symbolSide));
    // Mouse events over the label go to the button, as if it drew the symbol itself.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// All rows share this one function and read it at each click, so replacing it also affects rows
// already made.
std::function<void(const QUrl&)>& LinkRow::opener()
{
    static std::function<void(const QUrl&)> open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

LinkRow::LinkRow(const QString& title, const QString& symbolName, QUrl destination, QWidget* parent)
    : QPushButton(parent), m_destination(std::move(destination))
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setToolTip(m_destination.toString().toHtmlEscaped());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(6);
    if (!symbolName.isEmpty())
        layout->addWidget(symbolLabel(symbolName, this));
    auto* text = new QLabel(title, this);
    text->setTextFormat(Qt::PlainText);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    text->setPalette(palette);
    layout->addWidget(text);
    layout->addStretch();
    layout->addWidget(symbolLabel(QStringLiteral("arrow.up.right"), this));
    // A push button works out its size from its own text and icon, both absent here, so the
    // minimums come from the layout once all the labels are in it.
    setMinimumHeight(layout->sizeHint().height());
    setMinimumWidth(layout->sizeHint().width());
    connect(this, &QPushButton::clicked, this, [this] {
        // Calling an empty function would throw; with this check the click does nothing.
        if (opener())
            opener()(m_destination);
    });
}

} // namespace Pallesk
