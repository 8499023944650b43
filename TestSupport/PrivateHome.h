#pragma once

#include "TemporaryFolder.h"

namespace Pallesk::Testing {

// A home folder of the test process's own: HOME and the XDG config, data, cache and state folders point into
// a fresh temporary folder for as long as it lives. Test processes run side by side, and settings written by
// one (window frames, toolbar layouts, stored lists) must never reach another.
class PrivateHome {
public:
    PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    [[nodiscard]] QString path() const { return m_folder.path(); }

private:
    TemporaryFolder m_folder;
};

} // namespace Pallesk::Testing
