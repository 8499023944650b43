// The prompt program that tests hand to ssh as SSH_ASKPASS: the application's own client role, alone.
#include "SSHAskpassClient.h"

#include <QFile>
#include <QStringList>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Tests name a file in which each run notes the socket it was sent to, to check that it is gone later.
    const QByteArray record = qgetenv("PALLESK_TEST_ASKPASS_RECORD");
    if (!record.isEmpty()) {
        QFile file(QString::fromLocal8Bit(record));
        if (file.open(QIODevice::Append))
            file.write(qgetenv("PALLESK_ASKPASS_SOCKET") + '\n');
    }
    const auto status =
        Pallesk::SSHAskpassClient::run(arguments, Pallesk::SSHAskpassClient::processEnvironment());
    return status.value_or(2);
}
