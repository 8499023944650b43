/*
 * Shows the clean-up model as a dialog with a header, three stacked pages (progress, rows with
 * switches, result) and a footer. A switch only tells the model; the model's signals then bring
 * the change back through showEstimates(), showSelection() and showPhase(), which write the
 * widgets. Those three use the widgets without checks, so the constructor builds the whole
 * interface before it connects or calls them. Leaving the dialog goes through close(), which hands
 * over to the onClose callback.
 */
#include "DockerCleanUpView.h"

#include "ByteCountFormatter.h"
#include "DockerCleanUpModel.h"
#include "DockerFileSystemProvider.h"
#include "SettingsIcon.h"
#include "SymbolIcons.h"
#include "SystemColors.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

using Target = DockerCleanUp::Target;

// How one target looks in its row. The pointers refer to string literals, which live as long as
// the program, so the struct can be copied and returned freely.
struct Presentation {
    const char* title;
    const char* symbol;
    QRgb color;
    const char* singular;
    const char* plural;
};

// The switch has no default case, so a compiler can warn when a new target lacks its texts. The
// return after it covers a value outside the enumerators.
Presentation presentation(Target target)
{
    switch (target) {
    case Target::stoppedContainers:
        return {"Stopped containers", "shippingbox", SystemColors::teal, "container", "containers"};
    case Target::unusedImages:
        return {"Images no container uses", "square.stack.3d.up", SystemColors::blue, "image", "images"};
    case Target::unusedVolumes:
        return {"Volumes no container uses", "cylinder", SystemColors::orange, "volume", "volumes"};
    case Target::buildCache:
        return {"Unused build cache", "hammer", SystemColors::purple, "record", "records"};
    }
    return {"", "", SystemColors::gray, "", ""};
}

// Takes its colour from a palette role rather than a fixed value, so the text follows a change
// between light and dark.
QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QFont scaled(const QFont& base, qreal delta, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    // Never goes below 7 points: a base of 8 with a delta of -2 gives 7, not 6. A font sized in
    // pixels reports -1 as its point size and comes out at 7 as well.
    font.setPointSizeF(std::max(7.0, base.pointSizeF() + delta));
    font.setWeight(weight);
    return font;
}

// Qt 6.4 offers no tabular-figures feature; the system font's digits are close to even widths already.
QFont monospacedDigits(QFont font)
{
    return font;
}

} // namespace

// The model is used without a null check and is not taken over here, so it has to exist for as
// long as the view reacts to clicks and signals.
DockerCleanUpView::DockerCleanUpView(DockerCleanUpModel* model, std::function<void()> onClose,
                                     QWidget* parent)
    : QDialog(parent), m_model(model), m_onClose(std::move(onClose))
{
    setWindowTitle(QStringLiteral("Clean Up Docker"));
    setFixedWidth(440);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(makeHeader());
    // The order of the pages is fixed: showPhase() picks them by index, 0 for measuring, 1 for the
    // rows and 2 for the result.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(makeMeasuringPage());
    m_rowsPage = makeRowsPage();
    m_pages->addWidget(m_rowsPage);
    m_pages->addWidget(makeResultPage());
    stack->addWidget(m_pages);
    stack->addWidget(makeFooter());
    connect(m_model, &DockerCleanUpModel::phaseChanged, this, &DockerCleanUpView::showPhase);
    connect(m_model, &DockerCleanUpModel::estimatesChanged, this, &DockerCleanUpView::showEstimates);
    connect(m_model, &DockerCleanUpModel::selectedTargetsChanged, this, &DockerCleanUpView::showSelection);
    // Connecting does not replay earlier signals, so the model's present state is drawn once by
    // hand. This has to follow makeRowsPage() and makeFooter(), whose labels, switches and buttons
    // are written here.
    showEstimates();
    showPhase();
}

QString DockerCleanUpView::title(Target target)
{
    return QString::fromUtf8(presentation(target).title);
}

// A target without an estimate reads the same as one with a count of 0. Otherwise the count is
// grouped as the locale does it, and the size follows only when it is above 0: 1 container of 0
// bytes gives "1 container", and 1200 images in US English start with "1,200 images".
QString DockerCleanUpView::detailText(Target target, const std::optional<DockerCleanUp::Estimate>& estimate)
{
    if (!estimate || estimate->itemCount <= 0)
        return QStringLiteral("Nothing to remove");
    const auto shown = presentation(target);
    QString text = QLocale().toString(estimate->itemCount) + u' ' +
                   QString::fromUtf8(estimate->itemCount == 1 ? shown.singular : shown.plural);
    if (estimate->sizeInBytes > 0)
        text += QStringLiteral(" · ") + ByteCountFormatter::string(estimate->sizeInBytes);
    return text;
}

QWidget* DockerCleanUpView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 0);
    row->setSpacing(12);
    row->addWidget(new SettingsIcon(QString::fromLatin1(DockerFileSystemProvider::rootSymbolName),
                                    QColor(SystemColors::blue), 40, header),
                   0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* headline = new QLabel(QStringLiteral("Clean Up Docker"), header);
    headline->setFont(scaled(font(), 0, QFont::DemiBold));
    titles->addWidget(headline);
    auto* subheadline =
        secondaryLabel(QStringLiteral("Remove what Docker no longer uses. You can’t undo this."), header);
    subheadline->setFont(scaled(font(), -1));
    // The dialog has a fixed width, so a long sentence has to wrap instead of widening it.
    subheadline->setWordWrap(true);
    titles->addWidget(subheadline);
    row->addLayout(titles, 1);
    return header;
}

QWidget* DockerCleanUpView::makeMeasuringPage()
{
    auto* page = new QWidget(this);
    page->setMinimumHeight(220);
    auto* column = new QVBoxLayout(page);
    // The stretch here and the one at the end share the spare height, which keeps the content
    // centred vertically.
    column->addStretch();
    auto* busy = new QProgressBar(page);
    // An empty range makes the bar show a moving busy state, as no progress is known while the
    // estimate runs.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(200);
    column->addWidget(busy, 0, Qt::AlignHCenter);
    column->addWidget(secondaryLabel(QStringLiteral("Checking what Docker can clean up…"), page), 0,
                      Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget* DockerCleanUpView::makeRowsPage()
{
    auto* page = new QWidget(this);
    page->setFixedHeight(290);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(20, 16, 20, 8);
    auto* group = new QFrame(page);
    group->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QVBoxLayout(group);
    rows->setContentsMargins(12, 4, 12, 4);
    rows->setSpacing(0);
    bool first = true;
    for (const auto target : DockerCleanUp::allCases) {
        // A line goes before each row but the first, so there is one line fewer than there are
        // rows and none at the outer edges.
        if (!first) {
            auto* line = new QFrame(group);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            rows->addWidget(line);
        }
        first = false;
        rows->addWidget(makeRow(target));
    }
    outer->addWidget(group);
    outer->addStretch();
    return page;
}

// Builds one target's row and registers its detail label and its switch under the target.
// showEstimates() and showSelection() look both up for each entry of allCases and use the pointers
// unchecked, so a row has to exist for each of them.
QWidget* DockerCleanUpView::makeRow(Target target)
{
    const auto shown = presentation(target);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(10);
    layout->addWidget(new SettingsIcon(QString::fromLatin1(shown.symbol), QColor(shown.color), 26, row), 0,
                      Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new QLabel(QString::fromUtf8(shown.title), row));
    auto* detail = secondaryLabel(QString(), row);
    detail->setFont(monospacedDigits(scaled(font(), -2)));
    texts->addWidget(detail);
    m_details.insert(target, detail);
    // Only this row carries a warning, and showEstimates() shows it only when there are volumes to
    // remove.
    if (target == Target::unusedVolumes) {
        m_volumesWarning = new QLabel(row);
        // The symbol is as tall as a line of the warning's text, so the two match at whatever size
        // the system font has.
        const int side = QFontMetrics(scaled(font(), -2)).height();
        m_volumesWarning->setTextFormat(Qt::PlainText);
        m_volumesWarning->setText(QStringLiteral("The data in them is deleted."));
        m_volumesWarning->setFont(scaled(font(), -2));
        QPalette palette = m_volumesWarning->palette();
        palette.setColor(QPalette::WindowText, QColor(SystemColors::orange));
        m_volumesWarning->setPalette(palette);
        auto* warningRow = new QHBoxLayout;
        warningRow->setSpacing(4);
        auto* symbol = new QLabel(row);
        symbol->setPixmap(SymbolIcons::tintedIcon(QStringLiteral("exclamationmark.triangle.fill"),
                                                  QColor(SystemColors::orange), side)
                              .pixmap(side, side));
        warningRow->addWidget(symbol);
        warningRow->addWidget(m_volumesWarning);
        warningRow->addStretch();
        auto* warning = new QWidget(row);
        // Setting the layout moves the symbol and the label from the row into this widget.
        // showEstimates() relies on that: it hides the label's parent, which takes symbol and text
        // away together. Were the parent still the row, the whole row would vanish.
        warning->setLayout(warningRow);
        warningRow->setContentsMargins(0, 0, 0, 0);
        warning->setObjectName(QStringLiteral("volumesWarning"));
        texts->addWidget(warning);
    }
    layout->addLayout(texts, 1);
    auto* toggle = new QCheckBox(row);
    toggle->setAccessibleName(QString::fromUtf8(shown.title));
    // The signal toggled also fires when code changes the switch, which is why showSelection()
    // blocks signals while it sets the switches.
    connect(toggle, &QCheckBox::toggled, this,
            [this, target](bool isOn) { m_model->setSelected(target, isOn); });
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    m_switches.insert(target, toggle);
    return row;
}

// Lays out the symbol, title and detail without content; showPhase() fills them in when the model
// reaches Done or Failed.
QWidget* DockerCleanUpView::makeResultPage()
{
    auto* page = new QWidget(this);
    page->setMinimumHeight(220);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(8);
    column->addStretch();
    m_resultSymbol = new QLabel(page);
    m_resultSymbol->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_resultSymbol);
    m_resultTitle = new QLabel(page);
    m_resultTitle->setFont(scaled(font(), 0, QFont::DemiBold));
    m_resultTitle->setAlignment(Qt::AlignHCenter);
    m_resultTitle->setWordWrap(true);
    column->addWidget(m_resultTitle);
    m_resultDetail = secondaryLabel(QString(), page);
    m_resultDetail->setAlignment(Qt::AlignHCenter);
    m_resultDetail->setWordWrap(true);
    column->addWidget(m_resultDetail);
    column->addStretch();
    return page;
}

QWidget* DockerCleanUpView::makeFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 20, 20, 20);

    // Groups the bar and its text so that showPhase() can show or hide both with one call.
    m_cleaningIndicator = new QWidget(footer);
    auto* cleaning = new QHBoxLayout(m_cleaningIndicator);
    cleaning->setContentsMargins(0, 0, 0, 0);
    auto* busy = new QProgressBar(m_cleaningIndicator);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(60);
    cleaning->addWidget(busy);
    cleaning->addWidget(secondaryLabel(QStringLiteral("Cleaning up…"), m_cleaningIndicator));
    row->addWidget(m_cleaningIndicator);

    m_summary = secondaryLabel(QString(), footer);
    m_summary->setFont(monospacedDigits(font()));
    row->addWidget(m_summary);
    row->addStretch();

    m_cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    // Buttons in a QDialog are auto-default unless told otherwise, and Return could then press
    // one. Switched off here and for Clean Up, so that Return does not start a deletion by
    // accident.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &DockerCleanUpView::close);
    row->addWidget(m_cancel);

    m_cleanUp = new QPushButton(QStringLiteral("Clean Up"), footer);
    m_cleanUp->setAutoDefault(false);
    // Changes only the text colour in a copy of the button's own palette, so its other colours
    // stay as they were.
    QPalette destructive = m_cleanUp->palette();
    destructive.setColor(QPalette::ButtonText, QColor(SystemColors::red));
    m_cleanUp->setPalette(destructive);
    connect(m_cleanUp, &QPushButton::clicked, this, [this] { m_model->clean(); });
    row->addWidget(m_cleanUp);

    m_done = new QPushButton(QStringLiteral("Done"), footer);
    connect(m_done, &QPushButton::clicked, this, &DockerCleanUpView::close);
    row->addWidget(m_done);
    return footer;
}

void DockerCleanUpView::showEstimates()
{
    const auto& estimates = m_model->estimates();
    for (const auto target : DockerCleanUp::allCases) {
        // Keeps a target the engine did not report apart from a reported one; both end up as
        // "Nothing to remove" with their switch disabled.
        const auto estimate =
            estimates.contains(target) ? std::optional(estimates.value(target)) : std::nullopt;
        m_details.value(target)->setText(detailText(target, estimate));
        m_switches.value(target)->setEnabled(estimate && estimate->itemCount > 0);
    }
    const bool hasVolumes = estimates.value(Target::unusedVolumes).itemCount >= 1;
    m_volumesWarning->parentWidget()->setVisible(hasVolumes);
    // The summary adds up the estimates of the selected targets, so new estimates can change it
    // even when the selection stays the same.
    showSelection();
}

void DockerCleanUpView::showSelection()
{
    const auto& selected = m_model->selectedTargets();
    for (const auto target : DockerCleanUp::allCases) {
        auto* toggle = m_switches.value(target);
        // Keeps setChecked() from emitting toggled, which would send the model's own selection
        // back to it as if the user had clicked.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(selected.contains(target));
    }
    m_summary->setText(m_model->selectionSummary());
    // With nothing selected the button is off, so it cannot start a clean of an empty set.
    m_cleanUp->setEnabled(!selected.isEmpty());
}

// Derives the visibility of the page, the indicator and the buttons afresh from the phase on each
// call, so it does not matter which phase was shown before.
void DockerCleanUpView::showPhase()
{
    using M = DockerCleanUpModel;
    const auto& phase = m_model->phase();
    const bool measuring = std::holds_alternative<M::Measuring>(phase);
    const bool choosing = std::holds_alternative<M::Choosing>(phase);
    const bool cleaning = std::holds_alternative<M::Cleaning>(phase);
    // What remains is Done or Failed, the two phases with a result to show.
    const bool ended = !measuring && !choosing && !cleaning;
    // Cleaning stays on the rows page, so the user still sees what was chosen while the prunes
    // run.
    m_pages->setCurrentIndex(measuring ? 0 : (choosing || cleaning) ? 1 : 2);
    // Disabling the page disables all the switches in it at once. Qt remembers those that were
    // disabled on their own, so a target with nothing to remove stays off when the page is enabled
    // again.
    m_rowsPage->setEnabled(choosing);
    m_cleaningIndicator->setVisible(cleaning);
    m_summary->setVisible(choosing);
    // While cleaning, neither Cancel nor Done is shown, in line with reject(), which ignores a
    // request to close during that phase.
    m_cancel->setVisible(measuring || choosing);
    m_cleanUp->setVisible(choosing);
    m_done->setVisible(ended);
    // Once the work has ended, Done is the default button and has the focus, so the keyboard alone
    // can dismiss the dialog.
    m_done->setDefault(ended);
    if (ended)
        m_done->setFocus();
    if (const auto* done = std::get_if<M::Done>(&phase)) {
        m_resultSymbol->setPixmap(
            SymbolIcons::tintedIcon(QStringLiteral("checkmark.circle.fill"), QColor(SystemColors::green), 40)
                .pixmap(40, 40));
        m_resultTitle->setText(QStringLiteral("Docker freed ") +
                               ByteCountFormatter::string(done->reclaimedBytes) + u'.');
        m_resultDetail->hide();
    } else if (const auto* failed = std::get_if<M::Failed>(&phase)) {
        m_resultSymbol->setPixmap(SymbolIcons::tintedIcon(QStringLiteral("exclamationmark.triangle.fill"),
                                                          QColor(SystemColors::orange), 40)
                                      .pixmap(40, 40));
        m_resultTitle->setText(QStringLiteral("Docker couldn’t clean up."));
        m_resultDetail->setText(failed->message);
        // Without a message the label is hidden, so it leaves no gap below the title.
        m_resultDetail->setVisible(!failed->message.isEmpty());
    }
    showSelection();
}

// Neither hides nor deletes the dialog; what closing means is up to the callback. It hides
// QWidget::close(), which is not virtual, so a call through a QWidget pointer reaches Qt's version
// instead.
void DockerCleanUpView::close()
{
    if (m_onClose)
        m_onClose();
}

// QDialog comes here for Escape and for the window's close button, so both follow the same path as
// Cancel and Done. The base version is not called: the dialog does not hide itself or set a result
// code.
void DockerCleanUpView::reject()
{
    // While the prunes run the sheet cannot be closed.
    if (std::holds_alternative<DockerCleanUpModel::Cleaning>(m_model->phase()))
        return;
    close();
}

} // namespace Pallesk
