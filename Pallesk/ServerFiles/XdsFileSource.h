#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace Pallesk {

class ServerFilePromiseProvider;

// The source side of the X Direct Save protocol for dragged server files. When a drag begins, the promised
// file's name goes into the "XdndDirectSave0" property of the window that owns the drag selection. A
// receiver writes a file address into that property and asks for the selection in the "XdndDirectSave0"
// form; the request is taken here, before Qt sees it, the address is checked (a file address on this
// computer, in an existing folder, under a usable name), the file is copied there by a job of the transfer
// queue, and the answer "S" (or "E" on any failure) goes to the receiver once the job has ended, so the main
// thread never waits. Main thread only; does nothing outside an X11 session.
class XdsFileSource : public QAbstractNativeEventFilter {
public:
    static constexpr const char* format = "XdndDirectSave0";

    [[nodiscard]] static bool isAvailable();
    [[nodiscard]] static XdsFileSource& shared();
    ~XdsFileSource() override;

    // The drag of this data begins; it replaces any earlier offer.
    void offer(const ServerFilePromiseProvider& data);

    // The local path that a receiver's address names, when it may be written: a file address of this
    // computer whose folder exists and whose name is usable. Exposed for tests.
    [[nodiscard]] static std::optional<QString> targetPath(const QByteArray& address);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Offer;
    XdsFileSource();
    void publishName();

    std::shared_ptr<Offer> m_offer;
};

} // namespace Pallesk
