#pragma once

#include <atomic>
#include <cstddef>
#include <optional>

namespace Pallesk {

// A server provider that serves several transfer streams at once (its simultaneousStreams), as many as the
// saved server's setting asks. The count may change at any time; a transfer reads it when it starts.
class AdjustableStreams {
public:
    static constexpr size_t defaultStreams = 4;
    static constexpr size_t maximumStreams = 16;

    virtual ~AdjustableStreams() = default;

    // Kept between 1 and maximumStreams.
    void setStreamLimit(size_t streams);
    [[nodiscard]] size_t streamLimit() const { return m_streams.load(); }

    // What a saved server's setting asks: its count, or the default when it has none.
    [[nodiscard]] static size_t streamsForSetting(std::optional<int> setting);

private:
    std::atomic<size_t> m_streams{defaultStreams};
};

} // namespace Pallesk
