#include "AudioCDInfoStore.h"

#include "Jobs.h"

namespace Pallesk {

AudioCDInfoStore& AudioCDInfoStore::shared()
{
    static AudioCDInfoStore store;
    return store;
}

std::optional<AudioCDInfo> AudioCDInfoStore::cachedInfo(const AudioCDVolume&) const
{
    return std::nullopt;
}

void AudioCDInfoStore::info(const AudioCDVolume&, QObject* receiver,
                            std::function<void(const AudioCDInfo&)> done)
{
    Jobs::deliver(receiver, [done = std::move(done)] { done(AudioCDInfo{}); });
}

} // namespace Pallesk
