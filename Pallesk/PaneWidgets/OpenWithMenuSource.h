#pragma once

#include <memory>

class QMenu;

namespace Pallesk {

// A responder that offers the applications that can open its selection, as the pane does for its context
// menu: a new menu whose items carry their own actions, or none when it has nothing to offer.
class OpenWithMenuSource {
public:
    virtual ~OpenWithMenuSource() = default;
    [[nodiscard]] virtual std::unique_ptr<QMenu> makeOpenWithMenu() = 0;
};

} // namespace Pallesk
