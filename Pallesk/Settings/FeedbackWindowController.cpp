/*
 * Hosts the feedback form in a top-level window that owns the model and hands the view a reference
 * to it. shared makes the window on first use, and showWindow resets a sent message, places the
 * window and brings it forward.
 */
#include "FeedbackWindowController.h"

#include "FeedbackModel.h"
#include "FeedbackView.h"
#include "MainThread.h"

#include <QPlainTextEdit>

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace Pallesk {

FeedbackWindowController& FeedbackWindowController::shared()
{
    // The pointer turns null if the window is ever destroyed; the next call then makes a new
    // window with an empty model.
    static QPointer<FeedbackWindowController> window;
    if (!window)
        window = new FeedbackWindowController(std::make_unique<FeedbackModel>());
    return *window;
}

FeedbackWindowController::FeedbackWindowController(std::unique_ptr<FeedbackModel> model, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_model(std::move(model))
{
    setObjectName(QStringLiteral("FeedbackWindow"));
    // The desktop's key that closes a window (Ctrl+W).
    auto* closing = new QShortcut(QKeySequence::Close, this);
    connect(closing, &QShortcut::activated, this, &QWidget::close);
    setWindowTitle(QStringLiteral("Send Feedback"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Holds the window at the layout's size hint, so it follows the form as parts are shown or
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_view = new FeedbackView(*m_model, this);
    layout->addWidget(m_view);
    const QPointer<FeedbackWindowController> self(this);
    m_view->onClose = [self] {
        if (self)
            self->close();
    };
}

FeedbackWindowController::~FeedbackWindowController() = default;

void FeedbackWindowController::showWindow()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Must precede the phase check below: after a sent message it restores editing, so the field
    // gets the focus.
    m_model->reset();
    if (!isVisible()) {
        // The size has to be settled before centring. With the screen's centre at (960, 540), a
        // 480 by 600 window moves to (721, 241).
        adjustSize();
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    // Ready to type.
    if (m_model->phase() == FeedbackModel::Phase::editing)
        m_view->messageField()->setFocus(Qt::OtherFocusReason);
}

} // namespace Pallesk
