#pragma once

#include <QPointer>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace Pallesk {

// The fields of the Request Files question: the new folder's name, a message shown on the upload page and
// how long the link works. The view has no parent until the question takes it; the form only points at
// its fields, which live as long as the view.
class FileRequestForm {
public:
    // The folder name the field starts with, and the one used when it is left empty.
    static inline const QString defaultFolderName = QStringLiteral("Requested Files");

    FileRequestForm();

    QPointer<QLineEdit> folderNameField;
    QPointer<QLineEdit> messageField;
    // Each item's data is its lifetime in seconds.
    QPointer<QComboBox> lifetimePopUp;
    QPointer<QWidget> view;

    // The folder name field trimmed, every "/" turned into "-"; the default name when nothing is left.
    [[nodiscard]] QString folderName() const;
    // The message trimmed at both ends; none when nothing is left.
    [[nodiscard]] std::optional<QString> message() const;
    // The chosen lifetime in seconds.
    [[nodiscard]] qint64 lifetimeSeconds() const;

    // The folder name as typed, made usable as above.
    [[nodiscard]] static QString folderName(const QString& typed);
};

} // namespace Pallesk
