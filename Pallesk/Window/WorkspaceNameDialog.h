#pragma once

#include <QDialog>

class QLineEdit;

namespace Pallesk {

// Asks for the name under which both sides' tabs are saved as a workspace.
class WorkspaceNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit WorkspaceNameDialog(const QString& suggestedName, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* nameField() const { return m_nameField; }
    // The typed name without spaces and tabs at either end (line breaks are kept).
    [[nodiscard]] QString trimmedName() const;

private:
    QLineEdit* m_nameField;
};

} // namespace Pallesk
