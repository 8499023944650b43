/*
 * Asks for a bucket name in a sheet, checks it and creates the bucket as a folder directly under
 * the provider's root. The check runs when the sheet is accepted, and only a name that passes
 * starts the job. done is called after that job alone, so a cancelled sheet or a refused name ends
 * without it.
 */
#include "NewBucketSheet.h"

#include "Jobs.h"
#include "ProviderPath.h"
#include "S3BucketName.h"
#include "Sheets.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QPointer>

#include <memory>

namespace Pallesk {

void beginNewBucketSheet(QWidget* window, FileSystemProviderPtr provider,
                         std::function<void(const QString& path, std::exception_ptr error)> done)
{
    auto* dialog = new QInputDialog(window);
    dialog->setWindowTitle(QStringLiteral("New Bucket"));
    dialog->setLabelText(QStringLiteral("Name of the new bucket:"));
    dialog->setOkButtonText(QStringLiteral("Create"));
    // Shared between the text handler and the sheet's completion, which therefore need not read
    // the dialog. It stays empty if nothing is typed.
    auto name = std::make_shared<QString>();
    QObject::connect(dialog, &QInputDialog::textValueChanged, dialog,
                     [name](const QString& text) { *name = text; });
    QPointer<QWidget> owner(window);
    Sheets::beginSheet(window, dialog, [owner, provider, name, done = std::move(done)](int result) {
        if (result != QDialog::Accepted || !owner)
            return;
        const QString bucket = name->trimmed();
        if (const auto problem = S3BucketName::problem(bucket)) {
            Sheets::Alert alert;
            alert.messageText = QStringLiteral("“%1” can’t be used as a bucket name.").arg(bucket);
            alert.informativeText = *problem;
            Sheets::showAlert(owner, alert);
            return;
        }
        const QString path = ProviderPath::join(ProviderPath::root(), bucket);
        // The application is the job's context, not the window.
        Jobs::run(
            QCoreApplication::instance(), [provider, path] { provider->createFolder(path); },
            [path, done](JobResult<void>& outcome) {
                done(path, outcome.hasValue() ? std::exception_ptr() : outcome.error());
            });
    });
}

} // namespace Pallesk
