#pragma once

#include <QDateTime>
#include <QString>

namespace Pallesk {

// The newest commit of the current branch.
struct GitCommitSummary {
    QString shortHash;
    QString authorName;
    QDateTime date; // UTC
    QString subject;

    friend bool operator==(const GitCommitSummary&, const GitCommitSummary&) = default;
};

} // namespace Pallesk
