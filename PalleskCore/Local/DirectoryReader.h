#pragma once

#include "UniqueFd.h"

#include <dirent.h>

namespace Pallesk {

// Reads the names of one open folder, skipping "." and "..". Owns the folder's descriptor, which stays
// usable for the *at() calls on its entries while the names are read.
class DirectoryReader {
public:
    // Takes over fd (an open folder). isOpen() is false when the stream could not be made (errno set).
    explicit DirectoryReader(UniqueFd fd);
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    ~DirectoryReader();

    [[nodiscard]] bool isOpen() const { return m_dir != nullptr; }
    [[nodiscard]] int fd() const;
    // The next entry, or null at the end or on failure; error() tells the two apart (0 at the end).
    const dirent* next();
    [[nodiscard]] int error() const { return m_error; }

private:
    DIR* m_dir = nullptr;
    int m_error = 0;
};

} // namespace Pallesk
