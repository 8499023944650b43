/*
 * Builds alerts and shows them, and dialogs made by callers, without waiting for the answer, which
 * arrives later through the dialog's finished signal. showApplicationAlert and presentError only
 * fill an Alert and hand it to showAlert, which like showAccessoryAlert and beginSheet goes
 * through present; presentDialog does those steps itself. present chooses window or application
 * modality by the dialog's parent, so the parent must be set before it runs. Alert texts pass
 * through prepared before showing and through shortenToFit once a height can be measured.
 */
#include "Sheets.h"

#include "Error.h"
#include "KeyboardReturn.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace Pallesk::Sheets {

namespace {

QMessageBox::Icon iconOf(Alert::Style style)
{
    switch (style) {
    case Alert::Style::informational:
        return QMessageBox::Information;
    case Alert::Style::warning:
        return QMessageBox::Warning;
    case Alert::Style::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::Warning;
}

QWidget* topLevel(QWidget* window)
{
    return window ? window->window() : nullptr;
}

// The most characters an alert shows of its message and of its informative text: far more than any sentence
// of ours, and few enough that the box stays on the screen; a longer text (a tool's output) is cut and ends
// in "…".
constexpr qsizetype longestMessage = 600;
constexpr qsizetype longestInformativeText = 1500;

// Counts UTF-16 units, and the ellipsis takes one of them: at a limit of 600, a text of 601 keeps
// at most 599, while one of exactly 600 is returned untouched. The cut text is trimmed at both
// ends, so it may come out shorter than the limit.
QString bounded(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype keep = std::max<qsizetype>(0, limit - 1);
    // An emoji takes two units; when the cut falls between them the first half goes as well, or a
    // lone surrogate would stand before the ellipsis.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep).trimmed() + QChar(0x2026);
}

// Wider than this a run without spaces (a long file name) cannot wrap, and the box would grow to its hard
// limit and still cut it; such runs get a break opportunity (a zero-width space) after each character, so the
// box keeps its usual width and shows the whole text over several lines.
constexpr int widestUnbrokenRun = 400;
const QChar breakOpportunity(0x200B);

// Walks the text in pairs of a run without spaces and the whitespace after it, which is copied
// unchanged. Each pass consumes at least one character, even when the text begins with a space and
// the run is empty, so the loop ends.
QString wrappable(const QString& text, const QFontMetrics& metrics)
{
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString run = text.mid(start, end - start);
        if (metrics.horizontalAdvance(run) <= widestUnbrokenRun) {
            result += run;
        } else {
            for (qsizetype index = 0; index < run.size(); ++index) {
                result += run.at(index);
                // No break may go between the two halves of a surrogate pair, nor after the last
                // character: a wide run of 100 ordinary characters gains 99 breaks.
                const bool splitsPair = run.at(index).isHighSurrogate();
                if (!splitsPair && index + 1 < run.size())
                    result += breakOpportunity;
            }
        }
        while (end < text.size() && text.at(end).isSpace())
            result += text.at(end++);
        start = end;
    }
    return result;
}

// A text bounded to limit characters and made wrappable; the break opportunities it already has (a box's
// text prepared before) do not count.
QString prepared(const QString& text, qsizetype limit, const QFontMetrics& metrics)
{
    QString plain = text;
    plain.remove(breakOpportunity);
    return wrappable(bounded(plain, limit), metrics);
}

// The height the dialog may take: most of the screen it is shown on.
int tallestOn(const QWidget* dialog)
{
    // Zero stands for no known screen, and shortenToFit then leaves the texts alone; an available
    // height of 1080 gives 972.
    const QScreen* screen = dialog->screen();
    if (!screen)
        return 0;
    return screen->availableGeometry().height() * 9 / 10;
}

// Shortens the texts until the box fits its screen: the informative text first, then the message. A shown
// box sizes itself anew on every change of its texts.
template <typename Height, typename SetTexts>
void shortenToFit(const QWidget* dialog, QString message, QString informative, Height height, SetTexts set)
{
    const int tallest = tallestOn(dialog);
    // Sixteen rounds are enough for texts at their limits without break opportunities: 1500
    // characters fall to 1000, 666 and so on to 38 in nine rounds, and a message of 600 falls to
    // 34 in seven. Inserted breaks count as characters too. The loop also stops when neither text
    // has more than 40 characters, even if the box is still too tall.
    for (int round = 0; round < 16 && tallest > 0 && height() > tallest; ++round) {
        if (informative.size() > 40)
            informative = bounded(informative, informative.size() * 2 / 3);
        else if (message.size() > 40)
            message = bounded(message, message.size() * 2 / 3);
        else
            return;
        set(message, informative);
    }
}

// A message box's texts bounded and wrappable (a box made by others too), and once it is shown, shortened
// until it fits the screen.
void fitMessageBox(QMessageBox* box)
{
    const QFontMetrics metrics(box->font());
    const QString message = prepared(box->text(), longestMessage, metrics);
    const QString informative = prepared(box->informativeText(), longestInformativeText, metrics);
    if (message != box->text())
        box->setText(message);
    if (informative != box->informativeText())
        box->setInformativeText(informative);
    if (!box->isVisible())
        return;
    shortenToFit(
        box, message, informative, [box] { return box->height(); },
        [box](const QString& shorterMessage, const QString& shorterInformative) {
            box->setText(shorterMessage);
            box->setInformativeText(shorterInformative);
        });
}

// A sheet of its window, or a modal box of the application without one. open() would make even a box without
// a window window-modal, which blocks nothing. Message boxes keep to the screen.
void present(QDialog* dialog)
{
    KeyboardReturn::install();
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (box)
        fitMessageBox(box);
    if (dialog->parentWidget()) {
        dialog->open();
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    // The first call found the box not yet visible and stopped after bounding its texts; this one
    // gets past that test and shortens them by the height the shown box really has.
    if (box)
        fitMessageBox(box);
}

} // namespace

QMessageBox* showAlert(QWidget* window, const Alert& alert, std::function<void(int button)> completion)
{
    auto* box = new QMessageBox(topLevel(window));
    box->setIcon(iconOf(alert.style));
    const QFontMetrics metrics(box->font());
    box->setText(prepared(alert.messageText, longestMessage, metrics));
    box->setInformativeText(prepared(alert.informativeText, longestInformativeText, metrics));
    if (!alert.detailedText.isEmpty())
        box->setDetailedText(alert.detailedText);
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    QList<QAbstractButton*> buttons;
    // Without a cancelButton, three titles give index 2 and a single title gives 0, so Escape also
    // works on a lone OK. This index is not clamped, unlike defaultIndex, where 5 with two titles
    // becomes 1; the range test before setEscapeButton keeps a bad one from reaching buttons.at.
    const int cancelIndex = alert.cancelButton.value_or(titles.size() > 1 ? int(titles.size()) - 1 : 0);
    const int defaultIndex = std::clamp(alert.defaultButton.value_or(0), 0, int(titles.size()) - 1);
    for (int index = 0; index < titles.size(); ++index) {
        const auto role = index == 0
                              ? QMessageBox::AcceptRole
                              : (index == cancelIndex ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        buttons.append(box->addButton(titles.at(index), role));
    }
    box->setDefaultButton(qobject_cast<QPushButton*>(buttons.at(defaultIndex)));
    if (cancelIndex >= 0 && cancelIndex < buttons.size())
        box->setEscapeButton(buttons.at(cancelIndex));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion = std::move(completion)] {
        // clickedButton is null when code closes the box without a button, and indexOf then gives
        // -1; completion receives the last index in that case, 1 for two buttons.
        const int chosen = int(buttons.indexOf(box->clickedButton()));
        if (completion)
            completion(chosen < 0 ? int(buttons.size()) - 1 : chosen);
    });
    present(box);
    return box;
}

QDialog* showAccessoryAlert(QWidget* window, const Alert& alert, QWidget* accessory,
                            std::function<void(int button)> completion)
{
    auto* dialog = new QDialog(topLevel(window));
    const QFontMetrics metrics(dialog->font());
    auto* icon = new QLabel(dialog);
    const int iconSide = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog);
    const auto standard = alert.style == Alert::Style::informational ? QStyle::SP_MessageBoxInformation
                          : alert.style == Alert::Style::critical    ? QStyle::SP_MessageBoxCritical
                                                                     : QStyle::SP_MessageBoxWarning;
    icon->setPixmap(dialog->style()->standardIcon(standard, nullptr, dialog).pixmap(iconSide, iconSide));
    icon->setAlignment(Qt::AlignTop);
    auto* message = new QLabel(prepared(alert.messageText, longestMessage, metrics), dialog);
    message->setObjectName(QStringLiteral("messageText"));
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setWordWrap(true);
    // QLabel guesses the format by default, so a file name that looks like markup could be drawn
    // as rich text; this shows it character by character.
    message->setTextFormat(Qt::PlainText);
    auto* informative = new QLabel(prepared(alert.informativeText, longestInformativeText, metrics), dialog);
    informative->setObjectName(QStringLiteral("informativeText"));
    informative->setWordWrap(true);
    informative->setTextFormat(Qt::PlainText);
    informative->setVisible(!alert.informativeText.isEmpty());

    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    const int cancelIndex = alert.cancelButton.value_or(titles.size() > 1 ? int(titles.size()) - 1 : 0);
    const int defaultIndex = std::clamp(alert.defaultButton.value_or(0), 0, int(titles.size()) - 1);
    auto* buttonBox = new QDialogButtonBox(dialog);
    // Shared by the click handlers and the finished handler, which run after this function has
    // returned. It starts at the cancel index, so Escape or the window's close button, which click
    // none of these buttons, report the cancel choice.
    auto chosen = std::make_shared<int>(cancelIndex);
    for (int index = 0; index < titles.size(); ++index) {
        const auto role =
            index == 0 ? QDialogButtonBox::AcceptRole
                       : (index == cancelIndex ? QDialogButtonBox::RejectRole : QDialogButtonBox::ActionRole);
        auto* button = buttonBox->addButton(titles.at(index), role);
        // An auto-default button becomes the default when it takes the focus, which would move the
        // default away from defaultIndex.
        button->setAutoDefault(false);
        button->setDefault(index == defaultIndex);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, chosen, index] {
            *chosen = index;
            // The result code is the same for the cancel button too; only chosen tells the buttons
            // apart. It must be written first, because done emits finished, whose handler reads
            // it.
            dialog->done(QDialog::Accepted);
        });
    }

    auto* texts = new QVBoxLayout;
    texts->addWidget(message);
    texts->addWidget(informative);
    if (accessory) {
        accessory->setParent(dialog);
        texts->addWidget(accessory);
    }
    texts->addWidget(buttonBox);
    auto* layout = new QHBoxLayout(dialog);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);

    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [chosen, completion = std::move(completion)] {
        if (completion)
            completion(*chosen);
    });
    present(dialog);
    // present fits only message boxes, so this dialog is shortened here. The wanted height is read
    // from sizeHint, and adjustSize applies it after each cut, as a plain dialog does not shrink
    // by itself when its labels do.
    shortenToFit(
        dialog, message->text(), informative->text(), [dialog] { return dialog->sizeHint().height(); },
        [dialog, message, informative](const QString& shorterMessage, const QString& shorterInformative) {
            message->setText(shorterMessage);
            informative->setText(shorterInformative);
            dialog->adjustSize();
        });
    return dialog;
}

QMessageBox* showApplicationAlert(Alert::Style style, const QString& message, const QString& informativeText,
                                  QStringList buttons, std::function<void(int button)> completion)
{
    Alert alert;
    alert.style = style;
    alert.messageText = message;
    alert.informativeText = informativeText;
    alert.buttons = std::move(buttons);
    return showAlert(nullptr, alert, std::move(completion));
}

QMessageBox* presentError(QWidget* window, const std::exception_ptr& error, std::function<void()> completion)
{
    // completion is not called in this case either, so a caller cannot count on it for work that
    // must also follow a cancellation.
    if (!error || isCancellation(error))
        return nullptr;
    Alert alert;
    // The stored exception's type is found by throwing it again. The handlers go from the most
    // detail to the least: Error can fill three texts, a std::exception the message only, and
    // anything else gets a fixed sentence.
    try {
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        alert.messageText = failure.description();
        alert.informativeText = failure.recoverySuggestion().value_or(QString());
        alert.detailedText = failure.details().value_or(QString());
    } catch (const std::exception& failure) {
        alert.messageText = errorDescription(failure);
    } catch (...) {
        alert.messageText = QStringLiteral("An unknown error occurred.");
    }
    return showAlert(window, alert, [completion = std::move(completion)](int) {
        if (completion)
            completion();
    });
}

void beginSheet(QWidget* window, QDialog* dialog, std::function<void(int result)> completion)
{
    // setParent without flags would turn the dialog into a child drawn inside the window; passing
    // Qt::Dialog with its own flags keeps it a window. With a null window the dialog keeps the
    // parent it has, and present goes by that one.
    if (auto* parent = topLevel(window))
        dialog->setParent(parent, dialog->windowFlags() | Qt::Dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [completion = std::move(completion)](int result) {
        if (completion)
            completion(result);
    });
    present(dialog);
}

void presentDialog(QDialog* dialog, QWidget* window)
{
    KeyboardReturn::install();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (box)
        fitMessageBox(box);
    // window is only tested for null here: the dialog is not reparented, so open works with the
    // parent it was created with.
    if (window) {
        dialog->open();
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    if (box)
        fitMessageBox(box);
}

} // namespace Pallesk::Sheets
