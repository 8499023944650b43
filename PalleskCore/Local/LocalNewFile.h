#pragma once

#include "UniqueFd.h"

#include <QByteArray>

#include <sys/types.h>

namespace Pallesk {

// A regular file being made in a folder that takes its name only once it is whole: an anonymous file
// (O_TMPFILE) where the file system has them, else a hidden ".pallesk-write-UUID" file made exclusively
// beside the name. publish() gives it its name and never replaces an item; until then a crash leaves nothing
// under the name, and destruction removes the hidden file.
class LocalNewFile {
public:
    // Prefix of the hidden names.
    static constexpr const char* hiddenPrefix = ".pallesk-write-";

    // Makes the file in the open folder; answers errno through error, and an invalid file, on failure. An
    // anonymous file is made with mode (less the umask), a hidden one with 0600 whatever mode says, so that
    // nobody else can open it before it is whole.
    [[nodiscard]] static LocalNewFile create(int folderFd, mode_t mode, int& error);
    // Links the anonymous file fd under name in the folder, never replacing: straight from the descriptor
    // where the process may (it needs CAP_DAC_READ_SEARCH; the first refusal is remembered), else through
    // /proc/self/fd. Answers 0 or the errno (EEXIST when the name is taken).
    [[nodiscard]] static int linkAnonymous(int fd, int folderFd, const char* name);
    // Whether anonymous files can be given names here (through /proc/self/fd, which needs no privilege).
    [[nodiscard]] static bool canNameAnonymousFiles();

    LocalNewFile() = default;
    LocalNewFile(LocalNewFile&& other) noexcept;
    LocalNewFile& operator=(LocalNewFile&&) = delete;
    ~LocalNewFile();

    [[nodiscard]] int fd() const { return m_fd.get(); }
    explicit operator bool() const { return m_fd.isValid(); }
    [[nodiscard]] bool isAnonymous() const { return m_hiddenName.isEmpty(); }

    // Gives the file its name in the folder it was made in and closes it. Answers 0 or the errno (EEXIST
    // when an item has the name); on failure the file stays nameless.
    [[nodiscard]] int publish(const char* name);

private:
    LocalNewFile(UniqueFd fd, int folderFd, QByteArray hiddenName);

    UniqueFd m_fd;
    int m_folderFd = -1;
    // Empty for an anonymous file.
    QByteArray m_hiddenName;
};

} // namespace Pallesk
