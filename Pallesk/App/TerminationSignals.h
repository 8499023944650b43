#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace Pallesk {

// SIGTERM, SIGINT and SIGHUP end the application in an orderly way: the handler only writes to a pipe,
// and the main thread calls onSignal from its event loop.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace Pallesk
