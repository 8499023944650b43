#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace Pallesk {

// Which keys of a listing of many pages came before, so that each is taken once (the first answer winning)
// from a server whose pages name a key twice. S3 lists keys in order: a key beyond the one before is new,
// and one that comes out of order is looked up among the keys in order by halves and among the others in a
// set. The keys' texts are shared with the listing's own.
class S3DistinctKeys {
public:
    // Whether the key is new; notes it.
    [[nodiscard]] bool take(const QString& key);

private:
    QList<QString> m_inOrder;
    QSet<QString> m_others;
};

} // namespace Pallesk
