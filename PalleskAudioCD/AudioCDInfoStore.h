#pragma once

#include "AudioCDInfo.h"
#include "AudioCDVolume.h"

#include <QObject>

#include <functional>
#include <optional>

namespace Pallesk {

// The album information of audio CDs, one lookup per disc. The online lookup is not built yet: nothing is
// held and a lookup finds no release. Main thread only.
class AudioCDInfoStore {
public:
    static AudioCDInfoStore& shared();

    // The information already held for the volume's disc; none when nothing is held or lookups are off.
    [[nodiscard]] std::optional<AudioCDInfo> cachedInfo(const AudioCDVolume& volume) const;
    // Calls done on the main thread with the disc's information (without a release when nothing was
    // found); not once receiver is gone.
    void info(const AudioCDVolume& volume, QObject* receiver, std::function<void(const AudioCDInfo&)> done);
};

} // namespace Pallesk
