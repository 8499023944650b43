#include "PaletteRowView.h"

#include "ElidingLabel.h"
#include "FuzzyMatch.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace Pallesk {

namespace {

constexpr int imageSide = 16;

QColor secondaryColor(const QPalette& palette)
{
    return palette.color(QPalette::PlaceholderText);
}

// The title, drawn with a bold format on the matched characters and cut in the middle when it has no room.
class PaletteTitleView : public QWidget {
public:
    PaletteTitleView(const PaletteRowView& row, const QFont& font, QWidget* parent)
        : QWidget(parent), m_row(row), m_font(font)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setFont(font);
    }

    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        QFont bold = m_font;
        bold.setBold(true);
        return {QFontMetrics(bold).horizontalAdvance(m_row.title()) + 2, QFontMetrics(m_font).height()};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {20, QFontMetrics(m_font).height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto runs = shownRuns();
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const auto& [character, isBold] : runs) {
            if (isBold) {
                QTextLayout::FormatRange range;
                range.start = int(text.size());
                range.length = int(character.size());
                range.format.setFontWeight(QFont::Bold);
                formats.append(range);
            }
            text.append(character);
        }
        QTextLayout layout(text, m_font);
        layout.setFormats(formats);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(width() * 4);
        layout.endLayout();
        QPainter painter(this);
        painter.setPen(m_color);
        const qreal y = (height() - (line.isValid() ? line.height() : 0)) / 2;
        layout.draw(&painter, QPointF(0, y));
    }

private:
    // The runs that fit: all of them, or the first and last ones around an ellipsis.
    [[nodiscard]] QList<std::pair<QString, bool>> shownRuns() const
    {
        auto runs = m_row.titleRuns();
        QFont bold = m_font;
        bold.setBold(true);
        const QFontMetrics regular(m_font);
        const QFontMetrics strong(bold);
        auto advance = [&](const std::pair<QString, bool>& run) {
            return (run.second ? strong : regular).horizontalAdvance(run.first);
        };
        int total = 0;
        for (const auto& run : runs)
            total += advance(run);
        if (total <= width() || runs.size() < 3)
            return runs;
        const QString ellipsis = QStringLiteral("…");
        const int room = width() - regular.horizontalAdvance(ellipsis);
        QList<std::pair<QString, bool>> head;
        QList<std::pair<QString, bool>> tail;
        int used = 0;
        qsizetype front = 0;
        qsizetype back = runs.size() - 1;
        bool takeFront = true;
        while (front <= back) {
            const auto& run = takeFront ? runs.at(front) : runs.at(back);
            if (used + advance(run) > room)
                break;
            used += advance(run);
            if (takeFront)
                head.append(runs.at(front++));
            else
                tail.prepend(runs.at(back--));
            takeFront = !takeFront;
        }
        head.append({ellipsis, false});
        head.append(tail);
        return head;
    }

    const PaletteRowView& m_row;
    QFont m_font;
    QColor m_color;
};

} // namespace

PaletteRowView::PaletteRowView(Style style, const QString& title, QWidget* parent)
    : QWidget(parent), m_style(style), m_title(title)
{
    // Hover follows the pointer's own moves: rows rebuilt under a resting pointer take no highlight from
    // it, and a row's labels leave the pointer to the row.
    setMouseTracking(true);
}

PaletteRowView::PaletteRowView(const QString& title, const QList<qint64>& matchedOffsets, const QIcon& image,
                               const QString& detail, const QString& shortcut, bool isChoosable,
                               QWidget* parent)
    : PaletteRowView(Style::item, title, parent)
{
    m_isChoosable = isChoosable;
    m_matchedOffsets = QSet<qint64>(matchedOffsets.cbegin(), matchedOffsets.cend());
    // Laid out by layOutItem: the title gives way last but for the shortcut, the detail first.
    m_imageView = new QLabel(this);
    m_imageView->setFixedSize(imageSide, imageSide);
    // File icons keep their colours; the space stays when there is no image.
    m_imageView->setPixmap(image.pixmap(imageSide, imageSide));
    m_titleView = new PaletteTitleView(*this, QApplication::font(), this);
    m_detailLabel = new ElidingLabel(Qt::ElideLeft, this);
    m_detailLabel->setFullText(detail);
    m_detailLabel->setVisible(!detail.isEmpty());
    m_shortcutLabel = new QLabel(shortcut, this);
    m_shortcutLabel->setTextFormat(Qt::PlainText);
    m_shortcutLabel->setVisible(!shortcut.isEmpty());
    setMinimumHeight(26);
    QStringList parts{title};
    if (!detail.isEmpty())
        parts.append(detail);
    if (!shortcut.isEmpty())
        parts.append(shortcut);
    setAccessibleName(parts.join(QStringLiteral(", ")));
    applyColors();
    leavePointerToRow();
}

PaletteRowView* PaletteRowView::header(const QString& text)
{
    auto* row = new PaletteRowView(Style::header, text, nullptr);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    auto* titleView = new PaletteTitleView(*row, font, row);
    row->m_titleView = titleView;
    layout->addWidget(titleView, 1);
    row->setMinimumHeight(24);
    row->setAccessibleName(text);
    row->applyColors();
    row->leavePointerToRow();
    return row;
}

PaletteRowView* PaletteRowView::note(const QString& text)
{
    auto* row = new PaletteRowView(Style::note, text, nullptr);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* label = new ElidingLabel(Qt::ElideRight, row);
    label->setMaximumLines(2);
    label->setFullText(text);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->m_noteLabel = label;
    layout->addWidget(label, 1);
    row->setMinimumHeight(26);
    row->setAccessibleName(text);
    row->applyColors();
    row->leavePointerToRow();
    return row;
}

QString PaletteRowView::detail() const
{
    return m_detailLabel ? m_detailLabel->fullText() : QString();
}

QString PaletteRowView::shortcut() const
{
    return m_shortcutLabel ? m_shortcutLabel->text() : QString();
}

QList<std::pair<QString, bool>> PaletteRowView::titleRuns() const
{
    QList<std::pair<QString, bool>> runs;
    const QStringList characters = FuzzyMatch::characters(m_title);
    for (qsizetype index = 0; index < characters.size(); ++index)
        runs.append({characters.at(index), m_matchedOffsets.contains(index)});
    return runs;
}

void PaletteRowView::setHighlighted(bool isHighlighted)
{
    if (m_isHighlighted == isHighlighted)
        return;
    m_isHighlighted = isHighlighted;
    applyColors();
    update();
}

void PaletteRowView::applyColors()
{
    const QPalette& colors = palette();
    const QColor selected = colors.color(QPalette::HighlightedText);
    const QColor secondary = secondaryColor(colors);
    const QColor titleColor =
        m_isHighlighted ? selected : (m_style == Style::item ? colors.color(QPalette::Text) : secondary);
    const QColor otherColor = m_isHighlighted ? selected : secondary;
    if (auto* title = static_cast<PaletteTitleView*>(m_titleView))
        title->setColor(titleColor);
    auto recolor = [&](QWidget* label) {
        if (!label)
            return;
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, label == m_noteLabel ? titleColor : otherColor);
        label->setPalette(labelPalette);
    };
    recolor(m_detailLabel);
    recolor(m_shortcutLabel);
    recolor(m_noteLabel);
}

QSize PaletteRowView::sizeHint() const
{
    if (m_style != Style::item)
        return QWidget::sizeHint();
    int width = 8 + imageSide + 8 + m_titleView->sizeHint().width() + 8;
    if (!detail().isEmpty())
        width += 8 + m_detailLabel->fontMetrics().horizontalAdvance(detail()) + 2;
    if (!shortcut().isEmpty())
        width += 8 + m_shortcutLabel->sizeHint().width();
    return {width, 26};
}

void PaletteRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_style == Style::item)
        layOutItem();
}

void PaletteRowView::layOutItem()
{
    const int h = height();
    int left = 8;
    int right = width() - 8;
    m_imageView->setGeometry(left, (h - imageSide) / 2, imageSide, imageSide);
    left += imageSide + 8;
    if (!shortcut().isEmpty()) {
        const int shortcutWidth = m_shortcutLabel->sizeHint().width();
        m_shortcutLabel->setGeometry(right - shortcutWidth, 0, shortcutWidth, h);
        right -= shortcutWidth + 8;
    }
    const int room = std::max(0, right - left);
    const int titleWidth = std::min(m_titleView->sizeHint().width(), room);
    int detailWidth = 0;
    if (!detail().isEmpty()) {
        const int wanted = m_detailLabel->fontMetrics().horizontalAdvance(detail()) + 2;
        detailWidth = std::min(wanted, room - titleWidth - 8);
        // A detail cut to less than a few characters says nothing and is left out.
        if (detailWidth < std::min(wanted, 24))
            detailWidth = 0;
        m_detailLabel->setVisible(detailWidth > 0);
        if (detailWidth > 0)
            m_detailLabel->setGeometry(right - detailWidth, 0, detailWidth, h);
    }
    m_titleView->setGeometry(left, 0, detailWidth > 0 ? room - detailWidth - 8 : room, h);
}

void PaletteRowView::paintEvent(QPaintEvent*)
{
    if (!m_isHighlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, palette().color(QPalette::Highlight));
}

void PaletteRowView::leavePointerToRow()
{
    for (auto* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PaletteRowView::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (m_isChoosable && onHover && rect().contains(event->position().toPoint()))
        onHover();
}

void PaletteRowView::mousePressEvent(QMouseEvent* event)
{
    // Swallowed: the click reaches neither the pane behind nor the focus of the field.
    event->accept();
}

void PaletteRowView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_isChoosable && rect().contains(event->position().toPoint()) &&
        onClick)
        onClick();
}

} // namespace Pallesk
