#pragma once

#include "FilePromise.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QMimeData;

namespace Pallesk {

// A file promised through the X Direct Save protocol (XDS) of an X11 drag: the source names the file in the
// "XdndDirectSave0" property of its window; the receiver writes a file address into that property and asks
// for the selection in the "XdndDirectSave0" form; the source writes the file there and answers "S" (saved),
// "F" (failed; the data could be sent instead) or "E" (error). The exchange runs on a connection of its own
// to the X server, so the main thread never waits for the source.
class XdsFilePromise final : public FilePromise {
public:
    // The drop format of an XDS offer.
    static constexpr const char* format = "XdndDirectSave0";
    // How long the source may take to write the file.
    static constexpr int answerTimeoutMilliseconds = 120000;

    // Whether this session can receive XDS promises at all (an X11 session).
    [[nodiscard]] static bool isAvailable();
    // The promise of a drop in this session; absent when the drop carries none or the session is not X11.
    [[nodiscard]] static std::unique_ptr<XdsFilePromise> fromDrop(const QMimeData* data);
    // The promise of the drag whose source owns the drag selection on the given X display; absent when there
    // is no such source or it names no file.
    [[nodiscard]] static std::unique_ptr<XdsFilePromise> forDisplay(const QByteArray& displayName);

    ~XdsFilePromise() override;

    // The file name that the source suggested, made safe as one path component.
    [[nodiscard]] QString fileName() const { return m_fileName; }

    int fileCount() const override { return 1; }
    void request(const QString& folder) override;
    void receive(const Reader& reader) override;

    struct Connection;

private:
    XdsFilePromise(std::unique_ptr<Connection> connection, QString fileName);

    std::unique_ptr<Connection> m_connection;
    QString m_fileName;
    QString m_targetPath;
    bool m_requested = false;
};

} // namespace Pallesk
