#pragma once

#include "OpenWithApplications.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace Pallesk {

// Chooses another application to open files with: the desktop's applications by name, a message naming
// what is opened, and an "Open" button that is enabled once an application is chosen. Main thread only.
class ApplicationChooserDialog : public QDialog {
    Q_OBJECT
public:
    ApplicationChooserDialog(const QString& message, const QList<OpenWithApplications::Item>& applications,
                             QWidget* parent = nullptr);

    // "Choose an app to open “name”." for one item, "Choose an app to open the 3 selected files." else.
    [[nodiscard]] static QString message(const QStringList& names);

    [[nodiscard]] QString messageText() const;
    [[nodiscard]] QListWidget* list() const { return m_list; }
    [[nodiscard]] QPushButton* openButton() const { return m_open; }
    // The chosen application's desktop file id.
    [[nodiscard]] std::optional<QString> chosenApplication() const;

private:
    QLabel* m_message = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_open = nullptr;
};

} // namespace Pallesk
