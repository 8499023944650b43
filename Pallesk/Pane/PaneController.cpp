#include "PaneController.h"

#include "Defaults.h"
#include "ProviderPath.h"

namespace Pallesk {

PaneController::PaneController(FileSystemProviderPtr provider, const QString& path, QObject* parent)
    : QObject(parent), m_provider(std::move(provider)), m_history(ProviderPath::normalize(path)),
      m_showsHiddenFiles(Defaults::standard().boolean(QStringLiteral("ShowsHiddenFiles")).value_or(false))
{
}

PaneController::~PaneController() = default;

} // namespace Pallesk
