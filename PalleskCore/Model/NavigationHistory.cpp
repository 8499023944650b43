/*
 * Moves paths between two stacks whose last elements are the nearest steps. From /a, visiting /b
 * and going back leaves /a current and /b ahead; visiting /c then drops /b.
 */
#include "NavigationHistory.h"

namespace Pallesk {

void NavigationHistory::visit(const QString& path)
{
    // Visiting the current path again must not add a step or clear the forward stack.
    if (path == currentPath)
        return;
    backStack.append(currentPath);
    forwardStack.clear();
    currentPath = path;
}

void NavigationHistory::goBack()
{
    if (backStack.isEmpty())
        return;
    forwardStack.append(currentPath);
    currentPath = backStack.takeLast();
}

void NavigationHistory::goForward()
{
    if (forwardStack.isEmpty())
        return;
    backStack.append(currentPath);
    currentPath = forwardStack.takeLast();
}

std::optional<QString> NavigationHistory::previousPath() const
{
    if (backStack.isEmpty())
        return std::nullopt;
    return backStack.last();
}

std::optional<QString> NavigationHistory::nextPath() const
{
    if (forwardStack.isEmpty())
        return std::nullopt;
    return forwardStack.last();
}

} // namespace Pallesk
