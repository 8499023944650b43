#pragma once

#include "PaneCommandSet.h"
#include "PresentFeatures.h"

#include <QList>

namespace Pallesk::Testing {

// Whether the feature area is built into this program ("ArchiveCommands"; presentFeatureNames): tests of
// menus expect a feature's items only where it is.
[[nodiscard]] inline bool isFeatureBuilt(const QString& feature)
{
    return presentFeatureNames().contains(feature);
}

// The feature areas of this build registered for a test's scope as a launch registers them
// (registerPresentFeatures): their command sets, for panes made meanwhile, and their menu and toolbar items.
// The command sets registered before come back when it ends; the features' hooks stay installed.
class PresentFeaturesScope {
public:
    PresentFeaturesScope() : m_before(PaneCommandSets::registered()) { registerPresentFeatures(); }
    ~PresentFeaturesScope()
    {
        for (const auto& registration : PaneCommandSets::registered())
            PaneCommandSets::remove(registration.name);
        for (const auto& registration : m_before)
            PaneCommandSets::add(registration);
    }
    PresentFeaturesScope(const PresentFeaturesScope&) = delete;
    PresentFeaturesScope& operator=(const PresentFeaturesScope&) = delete;

    // The commands of the features' main-menu items, in registration order.
    [[nodiscard]] static QStringList mainMenuCommandIDs()
    {
        QStringList ids;
        for (const auto& registration : PaneCommandSets::registered()) {
            for (const auto& item : registration.mainMenuItems) {
                if (!item.isSeparator() && !ids.contains(item.commandID))
                    ids.append(item.commandID);
            }
        }
        return ids;
    }

private:
    QList<PaneCommandSets::Registration> m_before;
};

} // namespace Pallesk::Testing
