#pragma once

#include <QString>

#include <memory>

namespace Pallesk {

// A folder that a walk down a tree of folders has entered, linked to the folders above it. Every walk over
// listings (the transfer engine's count, copy and removal, the search walk, and the providers' own copies and
// removals) enters each subfolder through enter(), which refuses
// - a folder listed inside itself: its path is that of the folder listing it, of a folder the walk passed
//   on its way down, or of any folder above the listing one (a server answering ".." or an ancestor's
//   address as a child), and
// - a folder more than maximumDepth levels below the walk's start, or whose path is longer than
//   maximumPathBytes bytes of UTF-8 (a server that lists a new folder inside every folder, "again/again/…").
// Both end the walk with operationFailed about the refused folder, so a broken or hostile server ends a copy,
// count, deletion or search with an error instead of an endless walk whose memory grows with every level.
// Paths are compared as normalized text: listings carry no file identities. Steps never change and are
// shared, so a walk on several threads hands them on freely; a chain holds at most maximumDepth + 1 steps.
class FolderWalkStep {
public:
    using Ptr = std::shared_ptr<const FolderWalkStep>;

    static constexpr int maximumDepth = 256;
    static constexpr qsizetype maximumPathBytes = 4096;

    // The folder a walk starts from, at depth 0 (never refused: the user chose it).
    [[nodiscard]] static Ptr start(const QString& path);
    // The step into a subfolder listed in parent, or the error above.
    [[nodiscard]] static Ptr enter(const Ptr& parent, const QString& childPath);

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] int depth() const { return m_depth; }

    // The reasons of the two refusals (the error reads "“N” couldn’t be accessed. " and the reason).
    [[nodiscard]] static QString listedInsideItselfReason();
    [[nodiscard]] static QString tooDeepReason();

private:
    FolderWalkStep(QString path, Ptr parent, int depth)
        : m_path(std::move(path)), m_parent(std::move(parent)), m_depth(depth)
    {}

    QString m_path;
    Ptr m_parent;
    int m_depth = 0;
};

} // namespace Pallesk
