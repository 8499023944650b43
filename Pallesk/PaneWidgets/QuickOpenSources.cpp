/*
 * Keeps the installed callbacks in function-local statics, made on first use, so they can be
 * installed and read in any order; a second install replaces the first.
 */
#include "QuickOpenSources.h"

namespace Pallesk::QuickOpenSources {

namespace {

WindowHooks& storedWindowHooks()
{
    static WindowHooks hooks;
    return hooks;
}

std::function<QList<QMenu*>()>& storedSkippedMenus()
{
    static std::function<QList<QMenu*>()> menus;
    return menus;
}

} // namespace

void installWindowHooks(WindowHooks hooks)
{
    storedWindowHooks() = std::move(hooks);
}

const WindowHooks& windowHooks()
{
    return storedWindowHooks();
}

void installSkippedMenus(std::function<QList<QMenu*>()> menus)
{
    storedSkippedMenus() = std::move(menus);
}

QList<QMenu*> skippedMenus()
{
    // Calling an empty std::function throws, so without an installed callback the list is simply
    // empty.
    return storedSkippedMenus() ? storedSkippedMenus()() : QList<QMenu*>();
}

} // namespace Pallesk::QuickOpenSources
