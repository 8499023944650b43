/*
 * Moves the title and the message into the error's own members.
 */
#include "GitCommandError.h"

namespace Pallesk {

GitCommandError::GitCommandError(QString title, QString message)
    : m_title(std::move(title)), m_message(std::move(message))
{}

} // namespace Pallesk
