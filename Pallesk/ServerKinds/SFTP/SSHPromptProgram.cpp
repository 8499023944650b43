/*
 * Reads argv as UTF-8, program name included, and lets SSHAskpassClient decide from it and the
 * environment whether this process serves a prompt.
 */
#include "SSHPromptProgram.h"

#include "SSHAskpassClient.h"

#include <QStringList>

namespace Pallesk::SSHPromptProgram {

std::optional<int> run(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromUtf8(argv[index]));
    return SSHAskpassClient::run(arguments, SSHAskpassClient::processEnvironment());
}

} // namespace Pallesk::SSHPromptProgram
