/*
 * Connects host and bar through closures: the host receives a set of calls that drive the widget,
 * and the widget's onChange hands its scope and criteria back to the host.
 */
#include "PaneSearchBarBinding.h"

#include "PaneSearchBar.h"
#include "PaneSearchHost.h"
#include "PaneSearchScope.h"
#include "ProgressSpinner.h"

#include <QPointer>

namespace Pallesk {

namespace {

// The casts here and in searchScopeOf() rely on both enums giving the same scopes the same integer
// values.
PaneSearchScope barScopeOf(PaneSearch::Scope scope)
{
    return PaneSearchScope(int(scope));
}

PaneSearch::Scope searchScopeOf(PaneSearchScope scope)
{
    return PaneSearch::Scope(int(scope));
}

} // namespace

void bindSearchBar(PaneSearchHost& host, PaneSearchBar* widget)
{
    // Becomes null when the widget is destroyed, which turns each call below into a no-op.
    QPointer<PaneSearchBar> bar(widget);
    PaneSearchHost::Bar calls;
    calls.reset = [bar](PaneSearch::Scope scope, bool searchesContents) {
        if (bar)
            bar->reset(barScopeOf(scope), searchesContents);
    };
    calls.configureScopes = [bar](bool subfoldersEnabled, bool thisComputerEnabled) {
        if (bar)
            bar->configureScopes(subfoldersEnabled, thisComputerEnabled);
    };
    calls.setShown = [bar](bool shown) {
        if (bar)
            bar->setVisible(shown);
    };
    calls.setScope = [bar](PaneSearch::Scope scope) {
        if (bar)
            bar->setScope(barScopeOf(scope));
    };
    calls.setSpinnerRunning = [bar](bool running) {
        if (!bar)
            return;
        if (running)
            bar->spinner()->start();
        else
            bar->spinner()->stop();
    };
    // onChange refers to the host by reference, so it has to be cleared before the host goes away.
    calls.detach = [bar] {
        if (bar)
            bar->onChange = {};
    };
    host.attachBar(std::move(calls));
    widget->onChange = [&host, bar] {
        if (bar)
            host.barDidChange(searchScopeOf(bar->scope()), bar->criteria());
    };
}

} // namespace Pallesk
