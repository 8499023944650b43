#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Pallesk {

// The new-bucket sheet of an object store's bucket list: one name field whose every edit is checked against
// the bucket-name rules, Create enabled only while the name passes, and the first broken rule shown in red
// below the field. The name is taken exactly as typed. Main thread only.
class NewBucketDialog : public QObject {
    Q_OBJECT
public:
    // region only feeds the informative text; none when the pane's provider is no object store.
    explicit NewBucketDialog(std::optional<QString> region, QObject* parent = nullptr);

    [[nodiscard]] static QString informativeText(const std::optional<QString>& region);
    static const QString neutralHint;

    // Shows the sheet on window; done receives the name when Create ends it and none for any other answer.
    // The dialog object may be dropped once done ran.
    void run(QWidget* window, std::function<void(std::optional<QString> name)> done);
    // Checks the field's text: enables Create and sets the hint.
    void validate();

    // The shown sheet's parts, for tests; null before run.
    [[nodiscard]] QDialog* sheet() const { return m_sheet; }
    [[nodiscard]] QLineEdit* nameField() const { return m_nameField; }
    [[nodiscard]] QLabel* hintLabel() const { return m_hintLabel; }
    [[nodiscard]] QPushButton* createButton() const { return m_createButton; }

private:
    std::optional<QString> m_region;
    QDialog* m_sheet = nullptr;
    QLineEdit* m_nameField = nullptr;
    QLabel* m_hintLabel = nullptr;
    QPushButton* m_createButton = nullptr;
};

} // namespace Pallesk
