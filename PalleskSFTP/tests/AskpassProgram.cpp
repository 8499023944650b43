// The prompt program that tests hand to ssh as SSH_ASKPASS: the application's own client role, alone.
#include "SSHAskpassClient.h"

#include <QStringList>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto status = Pallesk::SSHAskpassClient::run(arguments, Pallesk::SSHAskpassClient::processEnvironment());
    return status.value_or(2);
}
