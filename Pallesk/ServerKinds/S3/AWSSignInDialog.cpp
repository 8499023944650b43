/*
 * Runs an AWS sign-in in the browser and reports one answer. signInWithAWSSSO() starts the sign-in
 * as a job, opens the page, shows a sheet with the code and waits for approval in a second job.
 * Both jobs, the sheet and the returned handle meet in a shared SignInFlow, whose finish() lets
 * the first ending win and ignores later ones. Approval answers true, closing the sheet answers
 * false, and a cancel through the handle or an error answers with a failure.
 */
#include "AWSSignInDialog.h"

#include "AWSSSOSignIn.h"
#include "Error.h"
#include "HttpSession.h"
#include "Sheets.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace Pallesk {

LinkButton::LinkButton(const QString& title, std::function<void()> onClick, QWidget* parent)
    : QPushButton(title, parent), onClick(std::move(onClick))
{
    setFlat(true);
    // Without this, Return in the dialog could press the link.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    QFont small = font();
    // Two points smaller but not below 8: 13 becomes 11, 9 becomes 8. A font sized in pixels
    // reports -1 and also ends at 8.
    small.setPointSizeF(std::max(small.pointSizeF() - 2, 8.0));
    setFont(small);
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }")
                      .arg(palette().color(QPalette::Link).name()));
    connect(this, &QPushButton::clicked, this, [this] {
        // this-> is needed: the constructor's parameter has the same name and was already moved
        // from.
        if (this->onClick)
            this->onClick();
    });
}

// Shows the host alone when the address parses, without path or query; otherwise the text as it
// was entered.
QString awsSignInInformativeText(const QString& startURL)
{
    const QUrl url(startURL, QUrl::StrictMode);
    const QString place = url.isValid() && !url.host().isEmpty() ? url.host() : startURL;
    return QStringLiteral("Pallesk opened %1 in your browser. Approve the sign-in there, and check that the "
                          "page shows this code:")
        .arg(place);
}

namespace {

// One sign-in from its start to its one answer.
struct SignInFlow {
    // The returned JobHandle is built on this token, so cancelling the handle reaches whichever
    // stage is running.
    CancellationToken token;
    // Stops the current stage: first the start job, then the wait for approval, whose registration
    // replaces the earlier one.
    CancellationRegistration stageCancellation;
    CancellationRegistration flowCancellation;
    // Becomes null when the dialog is deleted, so finish() can't close a sheet that is gone.
    QPointer<QDialog> sheet;
    // Whom the answer is for; once it is gone nobody hears it.
    QPointer<QObject> receiver;
    bool finished = false;
    std::function<void(JobResult<bool>&)> done;

    void finish(JobResult<bool> result)
    {
        if (finished)
            return;
        // Set before the sheet is closed, because closing it can call back into showSheet()'s
        // handler, which would otherwise report a cancel by the user.
        finished = true;
        stageCancellation.reset();
        flowCancellation.reset();
        if (sheet)
            sheet->done(QDialog::Accepted);
        if (done && receiver)
            done(result);
    }
    void fail(std::exception_ptr error) { finish(JobResult<bool>::failure(std::move(error))); }
};

// Prefers the window asked for, then the active one, then a visible main window. Null means there
// is nothing to attach a sheet to.
QWidget* parentWindow(QWidget* window)
{
    if (window)
        return window->window();
    if (auto* active = QApplication::activeWindow())
        return active;
    for (auto* candidate : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(candidate) && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

void openPage(const AWSSignInServices& services, const QUrl& page)
{
    // The sign-in refuses any other page already; the browser is never handed one.
    if (page.scheme() != QLatin1String("https"))
        return;
    // A caller can supply its own way to open pages; the desktop's browser is the fallback.
    if (services.openURL)
        services.openURL(page);
    else
        QDesktopServices::openUrl(page);
}

// The widget is made without a parent; showSheet() passes it to the alert.
QWidget* makeAccessory(const AWSSSOSignIn& signIn, std::function<void()> openAgain)
{
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* code = new QLabel(signIn.userCode(), stack);
    code->setObjectName(QStringLiteral("signInCode"));
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospaced.setPixelSize(22);
    monospaced.setWeight(QFont::DemiBold);
    code->setFont(monospaced);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    code->setAccessibleName(QStringLiteral("Sign-in code ") + signIn.userCode());
    column->addWidget(code);

    auto* waiting = new QHBoxLayout;
    waiting->setSpacing(6);
    auto* spinner = new QProgressBar(stack);
    // An equal minimum and maximum of 0 makes the bar show activity without a known end.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(16, 16);
    waiting->addWidget(spinner);
    auto* note = new QLabel(QStringLiteral("Waiting for approval in the browser…"), stack);
    QFont small = note->font();
    small.setPointSizeF(std::max(small.pointSizeF() - 2, 8.0));
    note->setFont(small);
    QPalette colors = note->palette();
    // A label draws its text in the WindowText colour, so the dimmer placeholder colour is put
    // there.
    colors.setColor(QPalette::WindowText, colors.color(QPalette::PlaceholderText));
    note->setPalette(colors);
    waiting->addWidget(note);
    waiting->addStretch();
    column->addLayout(waiting);

    column->addWidget(
        new LinkButton(QStringLiteral("Open the sign-in page again"), std::move(openAgain), stack), 0,
        Qt::AlignLeft);
    stack->setFixedWidth(280);
    return stack;
}

// The wait runs on a thread of its own with a copy of signIn, as the caller's object may be gone
// before the user approves. The callback holds the flow and so keeps it alive until the job
// reports.
void waitForApproval(const std::shared_ptr<SignInFlow>& flow, const AWSSSOSignIn& signIn, QObject* receiver)
{
    const JobHandle stage = Jobs::runOnThread(
        receiver, [signIn] { signIn.waitForApproval(); },
        [flow](JobResult<void>& result) {
            if (result.hasValue())
                flow->finish(JobResult<bool>::success(true));
            else
                flow->fail(result.error());
        });
    flow->stageCancellation = flow->token.onCancel([stage] { stage.cancel(); });
}

void showSheet(const std::shared_ptr<SignInFlow>& flow, const AWSSSOSignIn& signIn, QWidget* parent,
               const AWSSignInServices& services, QObject* receiver)
{
    Sheets::Alert alert;
    alert.style = Sheets::Alert::Style::informational;
    alert.messageText = QStringLiteral("Sign in to AWS");
    alert.informativeText = awsSignInInformativeText(signIn.settings().startURL);
    alert.buttons = {QStringLiteral("Cancel")};
    alert.cancelButton = 0;
    const QUrl page = signIn.verificationURL();
    auto* accessory = makeAccessory(signIn, [services, page] { openPage(services, page); });
    flow->sheet = Sheets::showAccessoryAlert(parent, alert, accessory, [flow](int) {
        // Ended by the user (Cancel, Escape) unless the approval already ended it.
        if (flow->finished)
            return;
        // Cancelling must come before finish(), which drops the registration through which the
        // token stops the waiting job.
        flow->token.cancel();
        flow->finish(JobResult<bool>::success(false));
    });
    // A sheet that goes away with its window counts as cancelled.
    QObject::connect(flow->sheet, &QObject::destroyed, [flow] {
        // The dialog is being destroyed, so the pointer is cleared before finish() could call
        // done() on it.
        flow->sheet = nullptr;
        if (flow->finished)
            return;
        flow->token.cancel();
        flow->finish(JobResult<bool>::success(false));
    });
    // Started once flow->sheet is set, so that an approval finds the sheet it has to close.
    waitForApproval(flow, signIn, receiver);
}

} // namespace

// Returns at once; done is called with the answer as long as receiver still exists.
JobHandle signInWithAWSSSO(QWidget* window, const AWSSSOSettings& settings, QObject* receiver,
                           std::function<void(JobResult<bool>&)> done, AWSSignInServices services)
{
    auto flow = std::make_shared<SignInFlow>();
    flow->done = std::move(done);
    flow->receiver = receiver;
    // The window may be closed while the start job runs; the pointer is then null and
    // parentWindow() looks for another.
    QPointer<QWidget> requestedWindow(window);
    const AWSSSOTokenStore store = services.tokenStore.value_or(AWSSSOTokenStore(
        AWSSSOTokenCache(), std::make_shared<HttpSession>(), AWSServiceEndpoints::standard()));

    const JobHandle start = Jobs::run(
        receiver, [settings, store] { return AWSSSOSignIn::start(settings, store); },
        [flow, requestedWindow, services, receiver](JobResult<AWSSSOSignIn>& result) {
            if (!result.hasValue()) {
                flow->fail(result.error());
                return;
            }
            // A cancel can arrive when the start job has already succeeded. Without this check the
            // browser would still open for a sign-in nobody wants.
            if (flow->token.isCancelled()) {
                flow->fail(std::make_exception_ptr(CancellationError()));
                return;
            }
            const AWSSSOSignIn& signIn = result.get();
            openPage(services, signIn.verificationURL());
            if (auto* parent = parentWindow(requestedWindow.data()))
                showSheet(flow, signIn, parent, services, receiver);
            else
                waitForApproval(flow, signIn, receiver);
        });
    flow->stageCancellation = flow->token.onCancel([start] { start.cancel(); });
    // Cancelled from outside: the sheet closes and the caller gets a cancellation, on the main thread.
    QPointer<QObject> guard(receiver);
    // The flow owns this registration, so a strong pointer in it would keep the flow alive through
    // itself. If the flow has already ended, finish() ignores the late failure.
    flow->flowCancellation = flow->token.onCancel([flow = std::weak_ptr<SignInFlow>(flow), guard] {
        Jobs::deliver(guard.data(), [flow] {
            if (auto alive = flow.lock())
                alive->fail(std::make_exception_ptr(CancellationError()));
        });
    });
    return JobHandle(flow->token);
}

} // namespace Pallesk
