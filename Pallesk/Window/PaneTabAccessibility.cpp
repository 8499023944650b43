/*
 * Registers an accessibility factory that answers for the tab strip and its tabs and leaves other
 * widgets to Qt. A tab's interface stores no state of its own: it reads the selection from the
 * view at each query, and passes a press on to the view's onSelect callback.
 */
#include "PaneTabAccessibility.h"

#include "PaneTabBar.h"
#include "PaneTabView.h"

#include <QAccessibleWidget>

#include <mutex>

namespace Pallesk {

namespace {

class TabAccessible : public QAccessibleWidget {
public:
    explicit TabAccessible(PaneTabView* tab) : QAccessibleWidget(tab, QAccessible::RadioButton) {}

    [[nodiscard]] QAccessible::State state() const override
    {
        auto state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = tab()->isSelected;
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && tab()->onSelect)
            tab()->onSelect();
    }

private:
    [[nodiscard]] PaneTabView* tab() const { return static_cast<PaneTabView*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    // The names must match the meta-object's spelling, namespace included, so renaming or moving
    // either class needs the same change here. The casts rely on this match.
    if (className == QLatin1String("Pallesk::PaneTabView"))
        return new TabAccessible(static_cast<PaneTabView*>(object));
    if (className == QLatin1String("Pallesk::PaneTabBar"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    return nullptr;
}

} // namespace

void installPaneTabAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleFor); });
}

} // namespace Pallesk
