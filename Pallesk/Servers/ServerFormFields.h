#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace Pallesk {

// The pieces the Connect to Server sheet and the kinds' forms are built of, so that every row lines up:
// labels right-aligned in one column, fields of one width beside them.
namespace ServerFormFields {

inline constexpr int fieldWidth = 300;
inline constexpr int gridWidth = 418;
inline constexpr int labelWidth = 110;

// One row of a grid: its label (none for rows without one) and its field.
struct Row {
    QWidget* label = nullptr;
    QWidget* field = nullptr;
    void setVisible(bool visible) const;
};

// A grid of titled rows (an empty title gives a row without label); made receives the rows in order.
[[nodiscard]] QWidget* makeGrid(const QList<std::pair<QString, QWidget*>>& rows, QList<Row>* made);

[[nodiscard]] QLabel* smallLabel(const QString& name, bool wraps);
[[nodiscard]] QLineEdit* textField(const QString& name, const QString& placeholder, int width = fieldWidth);
[[nodiscard]] QLineEdit* secureField(const QString& name, const QString& placeholder);
[[nodiscard]] QComboBox* popUp(const QString& name, int width = fieldWidth);

// The text without spaces and tabs at both ends; none when nothing is left.
[[nodiscard]] std::optional<QString> optionalText(const QString& text);
// Decimal digits as a number; none for anything else.
[[nodiscard]] std::optional<int> wholeNumber(const QString& text);

// A password field's placeholder once a password is stored, and before.
[[nodiscard]] QString savedPasswordPlaceholder();
[[nodiscard]] QString savedIfAddedPlaceholder();
// Says in field's placeholder that a password is stored for account (looked up off the main thread).
void showWhenStored(const QString& account, const QString& service, QLineEdit* field);

} // namespace ServerFormFields

} // namespace Pallesk
