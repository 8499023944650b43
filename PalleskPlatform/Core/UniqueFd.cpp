#include "UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace Pallesk {

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int UniqueFd::close()
{
    if (m_fd < 0)
        return 0;
    const int result = ::close(std::exchange(m_fd, -1));
    // Linux releases the descriptor even when close reports EINTR; the data is then already handed over.
    return result == 0 || errno == EINTR ? 0 : errno;
}

} // namespace Pallesk
