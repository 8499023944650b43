/*
 * Wraps a directory stream around an already open descriptor and hands out its entries one at a
 * time.
 */
#include "DirectoryReader.h"

#include <cerrno>
#include <cstring>

namespace Pallesk {

DirectoryReader::DirectoryReader(UniqueFd fd)
{
    if (!fd)
        return;
    m_dir = ::fdopendir(fd.get());
    // The stream owns the descriptor only on success; otherwise fd still closes it.
    if (m_dir)
        (void)fd.release();
    else
        m_error = errno;
}

DirectoryReader::~DirectoryReader()
{
    if (m_dir)
        ::closedir(m_dir);
}

int DirectoryReader::fd() const
{
    return m_dir ? ::dirfd(m_dir) : -1;
}

const dirent* DirectoryReader::next()
{
    if (!m_dir)
        return nullptr;
    for (;;) {
        // readdir returns null both at the end and on failure, and only a cleared errno tells them
        // apart.
        errno = 0;
        const dirent* entry = ::readdir(m_dir);
        if (!entry) {
            m_error = errno;
            return nullptr;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        return entry;
    }
}

} // namespace Pallesk
