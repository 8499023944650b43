#pragma once

#include <QByteArray>

#include <memory>

namespace Pallesk {

// The sink for one file being written, strictly in order from one thread at a time. After finish() the file
// is whole at its path; cancel() closes and removes the partial file. A writer destroyed without either is
// cancelled, so no partial file is ever left behind.
class FileWriter {
public:
    virtual ~FileWriter() = default;

    virtual void write(const QByteArray& chunk) = 0;
    virtual void finish() = 0;
    virtual void cancel() noexcept = 0;
};

using FileWriterPtr = std::unique_ptr<FileWriter>;

} // namespace Pallesk
