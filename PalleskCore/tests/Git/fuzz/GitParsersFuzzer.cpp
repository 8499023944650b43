// Every parser of git's output over the same bytes: none may crash, and what they give must hold together.
#include "GitCommandProblem.h"
#include "GitConflictedFile.h"
#include "GitRemoteAddress.h"
#include "GitStatus.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Unlike assert, this also stops in builds that define NDEBUG, and libFuzzer reports the abort
// together with the input.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Pallesk;
    // The input has no NUL at its end, so the length has to be passed. The constructor copies the
    // bytes.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const GitStatus status = GitStatus::parse(bytes, QStringLiteral("/r"));
    // n NULs split the input into at most n + 1 fields, and each change uses up at least one: " M
    // a" with its NUL gives one change, within the limit of two.
    require(status.changes.size() <= bytes.count('\0') + 1);
    for (const auto& change : status.changes) {
        // Each change must be found again by its own path. An empty path is exempt, since it would
        // ask about the root.
        const auto state = status.fileState(QStringLiteral("/r/") + change.relativePath, change.isFolder);
        require(change.relativePath.isEmpty() || state.has_value());
    }
    require(status == GitStatus::parse(bytes, QStringLiteral("/r")));

    for (const auto operation :
         {GitConflictOperation::merge, GitConflictOperation::rebase, GitConflictOperation::cherryPick,
          GitConflictOperation::revert, GitConflictOperation::stash})
        (void)GitConflictedFile::parseUnmergedFiles(bytes, operation);
    (void)GitConflictedFile::hasConflictMarkers(bytes);

    const QString text = QString::fromUtf8(bytes);
    const GitCommandProblem problem = GitCommandProblem::of(text);
    // Only one kind of problem may name blocked files.
    require(problem.blockedFiles.isEmpty() || problem.kind == GitCommandProblem::Kind::filesInTheWay);
    if (const auto address = GitRemoteAddress::parse(text))
        require(!address->host.isEmpty() && !address->path.isEmpty());
    (void)GitRemoteAddress::withoutUserInfo(text);
    return 0;
}
