#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// How well a short typed query matches a title: the query's characters aligned in order inside the title.
// Characters are user-perceived characters (grapheme clusters), each folded alone for case and diacritics
// and compared in NFC; a folded character is the first character of the folded form («ﬁ» folds to «f»), so
// folding never changes a text's length. Every matched character earns a position bonus (13 at the start,
// 9 at a camel-case hump or after a character that is no letter or number, else 1), a character that
// directly follows the previous match earns 6 more, and the best alignment wins; the score is 100 × that
// value − the title's length. Among equal values the alignment that ends earliest wins, each jump comes
// from the earliest equal position, and continuing a run beats a jump of equal value. Pure; any thread.
struct FuzzyMatch {
    qint64 score = 0;
    // For each query character, the offset of the title character it matched; strictly ascending.
    QList<qint64> matchedOffsets;

    friend bool operator==(const FuzzyMatch&, const FuzzyMatch&) = default;

    // White space anywhere in the query is dropped first. Absent when the query is empty, longer than the
    // title, or its characters do not all appear in order.
    [[nodiscard]] static std::optional<FuzzyMatch> match(const QString& query, const QString& candidate);
    // The text's characters, each folded alone.
    [[nodiscard]] static QStringList foldedCharacters(const QString& text);
    // The text's user-perceived characters as written.
    [[nodiscard]] static QStringList characters(const QString& text);
};

} // namespace Pallesk
