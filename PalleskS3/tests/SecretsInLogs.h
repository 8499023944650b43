#pragma once

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// Collects every Qt log message of the test process, and checks that neither they nor the log files of a
// server folder hold any of the given secrets (keys, tokens, signatures).
class SecretsInLogs {
public:
    SecretsInLogs() { s_previous = qInstallMessageHandler(&SecretsInLogs::collect); }
    ~SecretsInLogs() { qInstallMessageHandler(s_previous); }

    void expectNoneOf(const QStringList& secrets, const QString& serverFolder) const
    {
        QStringList texts;
        {
            QMutexLocker lock(&s_mutex);
            texts = s_messages;
        }
        const QDir folder(serverFolder);
        for (const QString& name : folder.entryList({"*.log"}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                texts.append(QString::fromUtf8(file.readAll()));
        }
        for (const QString& text : texts) {
            for (const QString& secret : secrets)
                EXPECT_FALSE(text.contains(secret)) << "a log holds " << secret.toStdString();
        }
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex);
        s_messages.append(message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_messages;
};

} // namespace Pallesk::Testing
