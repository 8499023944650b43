#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

namespace Pallesk {

// The space map of the inspector, the place of a treemap of the inspected folder's sizes. It measures and
// draws nothing: stopMeasuring() only reports empty sizes.
class SpaceMapViewController : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    std::function<void(const QString& path)> onSelect;
    std::function<void(const QString& path)> onOpen;
    // Folder sizes in bytes by path; empty when measuring stops.
    std::function<void(const QHash<QString, qint64>& sizes)> onFolderSizesChange;

    // Cancels the running measurement, forgets the folder and reports empty sizes.
    void stopMeasuring();
};

} // namespace Pallesk
