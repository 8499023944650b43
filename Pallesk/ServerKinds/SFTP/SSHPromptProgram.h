#pragma once

#include <optional>

namespace Pallesk {

// The program is also ssh's password-prompt program (SSH_ASKPASS) for its own SFTP connections: started so,
// it only relays the one prompt to the running program and answers ssh. main() asks first.
namespace SSHPromptProgram {

// The exit status when the process runs as the prompt program; none when it is the application.
[[nodiscard]] std::optional<int> run(int argc, char** argv);

} // namespace SSHPromptProgram

} // namespace Pallesk
