#include "GitFileState.h"

namespace Pallesk {

std::optional<GitFileState> gitFileStateOfCode(QByteArrayView code)
{
    if (code.size() != 2)
        return std::nullopt;
    if (code == "??")
        return GitFileState::untracked;
    if (code.contains('U') || code == "AA" || code == "DD")
        return GitFileState::conflicted;
    const char deciding = code[1] == ' ' ? code[0] : code[1];
    switch (deciding) {
    case 'M':
    case 'T':
        return GitFileState::modified;
    case 'A':
        return GitFileState::added;
    case 'R':
    case 'C':
        return GitFileState::renamed;
    case 'D':
        return GitFileState::deleted;
    default:
        return std::nullopt;
    }
}

} // namespace Pallesk
