#pragma once

#include "FileItem.h"
#include "FileSearchQuery.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <limits>
#include <optional>

namespace Pallesk {

class Defaults;

// The quick-select language: «*.jpg, kind:image size:>10MB». The text splits at "," and ";" into
// alternatives and each alternative at white space into words; the words "kind:", "size:", "date:" and
// "tag:" (keys in any case) are criteria, every other word is part of one name condition (the name words
// joined by single spaces: a glob with "*" or "?", a suffix when it starts with "." and is longer, else a
// substring). An unreadable criterion is a problem word and drops its alternative. An item matches when
// all conditions of one alternative hold; names and tags are compared folded (case and diacritics). Sizes
// are decimal («10MB» is 10,000,000 bytes, a size without operator means at least), only files with a
// known size pass one; dates count from the start of the current day in the given time zone. A size that
// is not finite or reaches 2^63 («size:inf») and a day that does not exist («date:2024-02-31») are problem
// words. The glob tests its rules in a fixed order: a "*" facing a literal "*" in the name is taken as
// that character, so «*a» does not match «*ba». Pure apart from the two settings operations.
struct QuickSelectPattern {
    struct Day {
        int year = 0;
        int month = 0;
        int day = 0;
        friend bool operator==(const Day&, const Day&) = default;
    };

    struct KindCriterion {
        // contentType: of the kind's type; file: anything but a folder (packages count as files).
        enum class Type { contentType, file };
        Type type = Type::file;
        FileSearchQuery::Kind kind = FileSearchQuery::Kind::any;
        friend bool operator==(const KindCriterion&, const KindCriterion&) = default;
    };

    struct DateCriterion {
        enum class Type { since, onDay, afterDay, beforeDay, yesterday };
        Type type = Type::since;
        FileSearchQuery::ModifiedWithin within = FileSearchQuery::ModifiedWithin::anyTime;
        Day day;
        friend bool operator==(const DateCriterion&, const DateCriterion&) = default;
    };

    struct Condition {
        enum class Type { wildcard, suffix, contains, tag, kind, size, modified };
        Type type = Type::contains;
        // The folded text of a name or tag condition.
        QString text;
        KindCriterion kind;
        // Both ends included.
        qint64 minimumSize = 0;
        qint64 maximumSize = 0;
        DateCriterion date;

        friend bool operator==(const Condition&, const Condition&) = default;

        [[nodiscard]] static Condition name(Type type, const QString& text);
        [[nodiscard]] static Condition ofKind(KindCriterion kind);
        [[nodiscard]] static Condition ofSize(qint64 minimum, qint64 maximum);
        [[nodiscard]] static Condition modified(DateCriterion date);
    };

    static constexpr qint64 openUpperEnd = std::numeric_limits<qint64>::max();
    static constexpr int recentPatternLimit = 10;
    static inline const QString recentPatternsKey = QStringLiteral("QuickSelectRecentPatterns");

    QList<QList<Condition>> alternatives;
    // The unreadable words as typed, in order.
    QStringList problems;

    QuickSelectPattern() = default;
    explicit QuickSelectPattern(const QString& text);

    friend bool operator==(const QuickSelectPattern&, const QuickSelectPattern&) = default;

    [[nodiscard]] bool isEmpty() const { return alternatives.isEmpty(); }
    [[nodiscard]] bool matches(const FileItem& item, const QDateTime& now,
                               const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    [[nodiscard]] static QStringList recentPatterns(const Defaults& defaults);
    // Trims spaces and tabs; an empty text records nothing. Newest first, no two equal, at most ten.
    static void recordRecentPattern(const QString& text, Defaults& defaults);

    // The parts, open for tests.
    [[nodiscard]] static std::optional<Condition> parseCondition(const QString& key, const QString& value);
    [[nodiscard]] static std::optional<qint64> parseByteCount(const QString& value);
    [[nodiscard]] static std::optional<Day> parseDay(const QString& value);
    [[nodiscard]] static bool wildcardMatches(const QString& pattern, const QString& name);
    [[nodiscard]] static QString folded(const QString& text);
};

} // namespace Pallesk
