/*
 * Runs the palette's field, rows and highlight, and leaves the content of the rows to virtual
 * hooks. Typing calls updateRows(), from which a subclass can hand new rows to reloadRowViews();
 * that picks the highlight and fits the palette to its rows. The field's keys arrive through
 * eventFilter() and handleKey(), the pointer through callbacks set on each row, and both meet in
 * highlightRow() and chooseRow(). m_highlightedIndex is an index into m_rowViews, so the two have
 * to change together. Escape and loss of focus set m_isClosing before their hook runs, so the
 * focus change that closing causes is not reported again.
 */
#include "PaletteView.h"

#include "PaletteRowView.h"
#include "SymbolIcons.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Pallesk {

PaletteView::PaletteView(const QString& symbolName, const QString& placeholder,
                         const QString& accessibleTitle, QWidget* parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setAccessibleName(accessibleTitle);
    setFocusPolicy(Qt::NoFocus);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 64));
    setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 12, 14, 12);
    header->setSpacing(8);
    m_symbol = new QLabel(this);
    m_symbol->setPixmap(
        SymbolIcons::tintedIcon(symbolName, palette().color(QPalette::PlaceholderText), 18).pixmap(18, 18));
    header->addWidget(m_symbol);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setPlaceholderText(placeholder);
    m_field->setAccessibleName(accessibleTitle);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(15);
    m_field->setFont(fieldFont);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    m_field->installEventFilter(this);
    header->addWidget(m_field, 1);
    column->addLayout(header);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setForegroundRole(QPalette::Mid);
    column->addWidget(separator);
    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(6, 6, 6, 6);
    m_rowsLayout->setSpacing(0);
    column->addWidget(m_rowsBox);

    // textEdited fires for the user's edits but not for setText(), so code that sets the text
    // itself has to call updateRows().
    connect(m_field, &QLineEdit::textEdited, this, [this] { updateRows(); });
    connect(qApp, &QApplication::focusChanged, this, &PaletteView::focusChanged);
}

PaletteView::~PaletteView() = default;

void PaletteView::beginEditing()
{
    if (window())
        m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
    updateRows();
}

void PaletteView::place(QWidget* host, QWidget* area, int topOffset)
{
    // setParent() hides a widget, hence the show() below; m_area and m_topOffset must be set
    // before reposition() reads them.
    setParent(host);
    m_area = area;
    m_topOffset = topOffset;
    area->installEventFilter(this);
    // The host is watched as well, because the palette's geometry is in the host's coordinates.
    if (area != host)
        host->installEventFilter(this);
    raise();
    show();
    reposition();
}

void PaletteView::reposition()
{
    QWidget* host = parentWidget();
    if (!m_area || !host)
        return;
    // The area is mapped into the host's coordinates, since it may be a deeper descendant. An area
    // 1000 px wide gives a width of 440 and a left offset of 280; one 400 px wide gives 400 - 24 =
    // 376 and an offset of 12.
    const QRect area(m_area->mapTo(host, QPoint(0, 0)), m_area->size());
    const int width = std::max(0, std::min(preferredWidth, area.width() - 2 * margin));
    const int top = area.top() + m_topOffset;
    // QRect::bottom() is top + height - 1, hence the + 1. With an area top of 0, a height of 300
    // and a topOffset of 40, at most 300 - 12 - 40 = 248 px remain; the inner max keeps a very low
    // area from giving a negative height.
    const int height = std::min(sizeHint().height(), std::max(0, area.bottom() + 1 - margin - top));
    setGeometry(area.left() + (area.width() - width) / 2, top, width, height);
    raise();
}

void PaletteView::reloadRowViews(const QList<PaletteRowView*>& rows, std::optional<int> keep)
{
    // The old rows leave the list before they go: removing the row under the pointer sends the pointer's
    // enter to its neighbour, which must find no way back to a list of rows being deleted.
    const QList<PaletteRowView*> old = std::exchange(m_rowViews, rows);
    // Every callback is cleared before the first delete, as a row still waiting for its turn can
    // receive the pointer meanwhile.
    for (auto* row : old) {
        row->onHover = nullptr;
        row->onClick = nullptr;
    }
    for (auto* row : old)
        delete row;
    for (int index = 0; index < int(rows.size()); ++index) {
        auto* row = rows.at(index);
        const QPointer<PaletteView> palette(this);
        // The captured index is the row's position in this very list, so a row cannot be reused at
        // another position without new callbacks.
        row->onHover = [palette, index] {
            if (palette)
                palette->highlightRow(index);
        };
        row->onClick = [palette, index] {
            if (palette)
                palette->chooseRow(index);
        };
        // The parent takes ownership of the row; it also has to be shown explicitly, since a child
        // added to a visible parent starts hidden.
        row->setParent(m_rowsBox);
        m_rowsLayout->addWidget(row);
        row->show();
    }
    auto choosable = [&](std::optional<int> index) {
        return index && *index >= 0 && *index < int(rows.size()) && rows.at(*index)->isChoosable();
    };
    // The index is set directly instead of through highlightRow(), which would call
    // highlightDidChange(). For header, item, item, note with keep = 3, the note is refused and
    // the search settles on 1; without a choosable row the index stays empty.
    m_highlightedIndex.reset();
    if (choosable(keep)) {
        m_highlightedIndex = keep;
    } else {
        for (int index = 0; index < int(rows.size()); ++index) {
            if (rows.at(index)->isChoosable()) {
                m_highlightedIndex = index;
                break;
            }
        }
    }
    applyHighlight();
    // The inner layout is brought up to date before the outer one, so that the sizeHint() read by
    // reposition() already counts the new rows.
    m_rowsLayout->activate();
    layout()->activate();
    reposition();
}

void PaletteView::highlightRow(int index)
{
    if (index < 0 || index >= int(m_rowViews.size()) || !m_rowViews.at(index)->isChoosable() ||
        m_highlightedIndex == index)
        return;
    m_highlightedIndex = index;
    applyHighlight();
    highlightDidChange();
}

void PaletteView::moveHighlight(int delta)
{
    // Steps are counted among choosable rows alone. With choosable rows 1, 2 and 4 and the
    // highlight on 2, a delta of 1 moves from position 1 to 2, which is row 4; a further step is
    // clamped to row 4 and highlightRow() ignores it.
    QList<int> choosable;
    for (int index = 0; index < int(m_rowViews.size()); ++index) {
        if (m_rowViews.at(index)->isChoosable())
            choosable.append(index);
    }
    if (!m_highlightedIndex || choosable.isEmpty())
        return;
    const qsizetype position = choosable.indexOf(*m_highlightedIndex);
    if (position < 0)
        return;
    const qsizetype next = std::clamp<qsizetype>(position + delta, 0, choosable.size() - 1);
    highlightRow(choosable.at(next));
}

void PaletteView::applyHighlight()
{
    // An empty m_highlightedIndex equals no index, so this also clears the highlight from all
    // rows.
    for (int index = 0; index < int(m_rowViews.size()); ++index)
        m_rowViews.at(index)->setHighlighted(m_highlightedIndex == index);
}

bool PaletteView::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
        moveHighlight(1);
        return true;
    case Qt::Key_Up:
        moveHighlight(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_highlightedIndex)
            chooseRow(*m_highlightedIndex);
        return true;
    case Qt::Key_Tab:
        completeText();
        return true;
    case Qt::Key_Escape:
        if (m_isClosing)
            return true;
        // Set before cancel(), because closing the palette can move the focus and so lead into
        // focusChanged().
        m_isClosing = true;
        cancel();
        return true;
    default:
        return false;
    }
}

bool PaletteView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Keypad Enter, and on macOS the arrow keys, carry KeypadModifier, so it is masked
            // out. Any other modifier leaves the key to the field, as with Shift+Tab or
            // Shift+Return.
            const bool plain = (key->modifiers() & ~(Qt::KeypadModifier)) == Qt::NoModifier;
            const bool ours = plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up ||
                                        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                        key->key() == Qt::Key_Tab || key->key() == Qt::Key_Escape);
            if (!ours)
                return false;
            if (event->type() == QEvent::ShortcutOverride) {
                // The field takes these keys before any shortcut of the window.
                event->accept();
                return true;
            }
            return handleKey(key->key());
        }
        return false;
    }
    if (watched == m_area || watched == parentWidget()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
            event->type() == QEvent::LayoutRequest)
            reposition();
    }
    return QFrame::eventFilter(watched, event);
}

void PaletteView::focusChanged(QWidget* old, QWidget* now)
{
    // now is null when the application loses focus altogether, which leaves the palette open.
    if (old != m_field || !now || m_isClosing)
        return;
    // A popup or a widget of the palette itself keeps the field editing.
    if (now->window()->windowType() == Qt::Popup || isAncestorOf(now))
        return;
    m_isClosing = true;
    endEditing();
}

void PaletteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the 1 px outline on pixel centres, so it is drawn sharp and
    // stays inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, palette().color(QPalette::Window));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(path);
}

void PaletteView::mousePressEvent(QMouseEvent* event)
{
    // Swallowed, so that the pane behind neither sees the click nor takes the focus.
    event->accept();
}

} // namespace Pallesk
