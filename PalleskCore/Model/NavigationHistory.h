#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// A pane's Back and Forward memory: the current path and the stacks behind and ahead of it.
struct NavigationHistory {
    explicit NavigationHistory(QString path = QStringLiteral("/")) : currentPath(std::move(path)) {}

    QString currentPath;
    QStringList backStack;
    QStringList forwardStack;

    void visit(const QString& path);
    void goBack();
    void goForward();
    [[nodiscard]] std::optional<QString> previousPath() const;
    [[nodiscard]] std::optional<QString> nextPath() const;
    [[nodiscard]] bool canGoBack() const { return !backStack.isEmpty(); }
    [[nodiscard]] bool canGoForward() const { return !forwardStack.isEmpty(); }
};

} // namespace Pallesk
