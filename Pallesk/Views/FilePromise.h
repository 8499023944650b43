#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace Pallesk {

// Files that another application promises in a drop: they exist only once the receiver names a folder and
// the source has written them there.
class FilePromise {
public:
    // Called once per promised file, with the path of the written file or the error that kept it from
    // coming.
    using Reader = std::function<void(std::optional<QString> path, std::exception_ptr error)>;

    virtual ~FilePromise() = default;

    // How many files this promise stands for.
    [[nodiscard]] virtual int fileCount() const = 0;
    // Main thread, while the drop is delivered: asks the source to write its files into folder. Quick; the
    // writing itself happens in the source application.
    virtual void request(const QString& folder) = 0;
    // On a worker: waits until the source has answered for every file and calls reader once per file.
    // Blocking; stops with an error for each file still missing when the current job is cancelled.
    virtual void receive(const Reader& reader) = 0;
};

} // namespace Pallesk
