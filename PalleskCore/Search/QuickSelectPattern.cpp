/*
 * Turns a typed selection text into lists of conditions and tests file items against them. The
 * constructor splits the text into pieces, parseAlternative sorts each piece's words into name
 * words and criteria, and parseCondition hands a criterion's value to the parser for its key.
 * matches() then folds the item's name once and asks conditionHolds for the conditions of one
 * alternative after another until an alternative holds completely. Parsing folds keys, values and
 * name words, so later comparisons expect folded text on both sides. The only state shared between
 * calls is static tables and the locked cache of extension answers.
 */
#include "QuickSelectPattern.h"

#include "Defaults.h"
#include "FuzzyMatch.h"
#include "TextMatching.h"
#include "TextTrimming.h"

#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Pallesk {

namespace {

using Kind = FileSearchQuery::Kind;
using Within = FileSearchQuery::ModifiedWithin;
using Condition = QuickSelectPattern::Condition;
using DateCriterion = QuickSelectPattern::DateCriterion;

// The keys are lower case because parseKind receives its value already folded. The table is one
// static object, which lets parseKind compare an iterator from one call with the end from another.
const QHash<QString, Kind>& kindWords()
{
    static const QHash<QString, Kind> words{
        {QStringLiteral("image"), Kind::image},
        {QStringLiteral("images"), Kind::image},
        {QStringLiteral("picture"), Kind::image},
        {QStringLiteral("pictures"), Kind::image},
        {QStringLiteral("photo"), Kind::image},
        {QStringLiteral("photos"), Kind::image},
        {QStringLiteral("movie"), Kind::movie},
        {QStringLiteral("movies"), Kind::movie},
        {QStringLiteral("video"), Kind::movie},
        {QStringLiteral("videos"), Kind::movie},
        {QStringLiteral("music"), Kind::music},
        {QStringLiteral("audio"), Kind::music},
        {QStringLiteral("song"), Kind::music},
        {QStringLiteral("songs"), Kind::music},
        {QStringLiteral("pdf"), Kind::pdf},
        {QStringLiteral("pdfs"), Kind::pdf},
        {QStringLiteral("text"), Kind::text},
        {QStringLiteral("code"), Kind::text},
        {QStringLiteral("archive"), Kind::archive},
        {QStringLiteral("archives"), Kind::archive},
        {QStringLiteral("zip"), Kind::archive},
        {QStringLiteral("app"), Kind::application},
        {QStringLiteral("apps"), Kind::application},
        {QStringLiteral("application"), Kind::application},
        {QStringLiteral("applications"), Kind::application},
        {QStringLiteral("folder"), Kind::folder},
        {QStringLiteral("folders"), Kind::folder},
    };
    return words;
}

// Whether a file's name names a type of the kind by its extension (the part after its last dot), as the
// pane's search decides it; looked up once per extension and kind.
bool extensionConforms(const QString& name, FileSearchQuery::Kind kind)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name without a dot, with its only dot in front («.profile») or with a dot at the end has
    // no extension and conforms to no kind.
    if (dot <= 0 || dot == name.size() - 1)
        return false;
    // The kind is part of the key because one extension gives a different answer for each kind.
    // Lower case makes «JPG» and «jpg» share an entry.
    const QString key = name.mid(dot + 1).toLower() + u'/' + QString::number(int(kind));
    static std::mutex mutex;
    static QHash<QString, bool> answers;
    // The lock covers the cache and the database lookup alike, so two threads never change the
    // hash at once.
    const std::lock_guard lock(mutex);
    if (const auto found = answers.constFind(key); found != answers.cend())
        return *found;
    static const QMimeDatabase database;
    // Only the last extension is put behind a made-up name, so «a.tar.gz» is looked up as
    // «file.gz». MatchExtension decides by name alone and reads no file content.
    const QMimeType type = database.mimeTypeForFile(QStringLiteral("file.") + name.mid(dot + 1).toLower(),
                                                    QMimeDatabase::MatchExtension);
    // The default type is what the database returns for an extension it does not know, so it
    // counts as no match.
    const bool conforms = type.isValid() && !type.isDefault() && FileSearchKinds::conforms(type.name(), kind);
    // Bounds the cache: once it holds more than 4096 answers it is emptied before the next insert.
    // Losing answers costs only new lookups.
    if (answers.size() > 4096)
        answers.clear();
    answers.insert(key, conforms);
    return conforms;
}

// A package is a directory on disk but is treated as a file here, so kind conditions judge it by
// its extension.
bool isFolder(const FileItem& item)
{
    return item.isDirectory && !item.isPackage;
}

std::optional<Condition> parseKind(const QString& value)
{
    // These two words stand for no content type, so they are handled before the table. Kind::any
    // only fills the field; conditionHolds does not read it for this type.
    if (value == u"file" || value == u"files")
        return Condition::ofKind({QuickSelectPattern::KindCriterion::Type::file, Kind::any});
    const auto found = kindWords().constFind(value);
    if (found == kindWords().cend())
        return std::nullopt;
    return Condition::ofKind({QuickSelectPattern::KindCriterion::Type::contentType, *found});
}

// Turns every operator into a range with both ends included, the form conditionHolds tests. For
// example, «>1kb» becomes 1001 up to the open end and «<1kb» becomes 0 to 999.
std::optional<Condition> parseSize(QString value)
{
    QString operatorText;
    // The two-character operators must be tried first: if «>» were tested before «>=», the value
    // «>=5» would leave «=5», which is no number.
    for (const char* candidate : {">=", "<=", ">", "<"}) {
        if (value.startsWith(QLatin1String(candidate))) {
            operatorText = QLatin1String(candidate);
            value.remove(0, operatorText.size());
            break;
        }
    }
    const auto count = QuickSelectPattern::parseByteCount(value);
    if (!count)
        return std::nullopt;
    const qint64 n = *count;
    const qint64 top = QuickSelectPattern::openUpperEnd;
    if (operatorText == u">=")
        return Condition::ofSize(n, top);
    // Adding 1 to the largest qint64 would overflow, and no size lies above it, so the condition
    // is refused.
    if (operatorText == u">")
        return n == top ? std::nullopt : std::optional(Condition::ofSize(n + 1, top));
    if (operatorText == u"<=")
        return Condition::ofSize(0, n);
    if (operatorText == u"<")
        return Condition::ofSize(0, n <= 1 ? 0 : n - 1);
    return Condition::ofSize(n, top);
}

// Tries the fixed words first, then an optional «>» or «<» followed by a day. Without an operator
// the condition means that day itself.
std::optional<Condition> parseDate(QString value)
{
    static const QHash<QString, DateCriterion> words{
        {QStringLiteral("today"), {DateCriterion::Type::since, Within::today, {}}},
        {QStringLiteral("yesterday"), {DateCriterion::Type::yesterday, Within::anyTime, {}}},
        {QStringLiteral("week"), {DateCriterion::Type::since, Within::pastWeek, {}}},
        {QStringLiteral("month"), {DateCriterion::Type::since, Within::pastMonth, {}}},
        {QStringLiteral("year"), {DateCriterion::Type::since, Within::pastYear, {}}},
    };
    if (const auto found = words.constFind(value); found != words.cend())
        return Condition::modified(*found);
    auto type = DateCriterion::Type::onDay;
    if (value.startsWith(u'>')) {
        type = DateCriterion::Type::afterDay;
        value.remove(0, 1);
    } else if (value.startsWith(u'<')) {
        type = DateCriterion::Type::beforeDay;
        value.remove(0, 1);
    }
    const auto day = QuickSelectPattern::parseDay(value);
    if (!day)
        return std::nullopt;
    return Condition::modified({type, Within::anyTime, *day});
}

// The order decides: «.tar*» begins with a dot but is a glob, because wildcards are tested first.
// A lone «.» is no suffix and is searched for as a substring.
Condition nameCondition(const QString& text)
{
    if (text.contains(u'*') || text.contains(u'?'))
        return Condition::name(Condition::Type::wildcard, text);
    if (text.startsWith(u'.') && text.size() > 1)
        return Condition::name(Condition::Type::suffix, text);
    return Condition::name(Condition::Type::contains, text);
}

// The result of one piece of the text. A single problem is enough for the constructor to leave out
// its conditions.
struct Alternative {
    QList<Condition> conditions;
    QStringList problems;
};

Alternative parseAlternative(const QString& piece)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    static const QStringList criterionKeys{QStringLiteral("kind"), QStringLiteral("size"),
                                           QStringLiteral("date"), QStringLiteral("tag")};
    Alternative alternative;
    QStringList nameWords;
    for (const QString& word : piece.split(whiteSpace, Qt::SkipEmptyParts)) {
        // Only the first colon separates key and value, so «tag:a:b» asks for the tag «a:b».
        const qsizetype colon = word.indexOf(u':');
        if (colon >= 0) {
            const QString key = QuickSelectPattern::folded(word.left(colon));
            if (criterionKeys.contains(key)) {
                const auto condition =
                    QuickSelectPattern::parseCondition(key, QuickSelectPattern::folded(word.mid(colon + 1)));
                if (condition)
                    alternative.conditions.append(*condition);
                else
                    alternative.problems.append(word);
                continue;
            }
        }
        // A word with an unknown key, such as «10:30», also ends up here and is searched for in
        // the name.
        nameWords.append(word);
    }
    // Name words are joined even when criteria stand between them: «trip kind:image 2024» looks
    // for «trip 2024» as one text.
    const QString name = QuickSelectPattern::folded(nameWords.join(u' '));
    // The name condition goes to the front, so it is tested first and equal patterns list it in
    // the same place wherever its words were typed.
    if (!name.isEmpty())
        alternative.conditions.prepend(nameCondition(name));
    return alternative;
}

// The start of the day in zone; absent where the zone has no such time.
std::optional<QDateTime> startOfDay(const QDate& date, const QTimeZone& zone)
{
    const QDateTime start = date.startOfDay(zone);
    return start.isValid() ? std::optional(start) : std::nullopt;
}

// Day ranges include their start and exclude their end, so a moment at midnight belongs to exactly
// one day. If a needed day start does not exist in the zone, the condition fails.
bool dateHolds(const DateCriterion& criterion, const QDateTime& date, const QDateTime& now,
               const QTimeZone& zone)
{
    // The same instant can fall on different dates in two zones, so the current day is taken in
    // the given one.
    const QDate today = now.toTimeZone(zone).date();
    switch (criterion.type) {
    case DateCriterion::Type::since: {
        const auto cutoff = FileSearchDates::cutoffDate(criterion.within, now, zone);
        // Without a cutoff every date passes. There is no upper end either, so a date later than
        // now passes as well.
        return !cutoff || date >= *cutoff;
    }
    case DateCriterion::Type::yesterday: {
        const auto start = startOfDay(today.addDays(-1), zone);
        const auto end = startOfDay(today, zone);
        return start && end && date >= *start && date < *end;
    }
    case DateCriterion::Type::onDay:
    case DateCriterion::Type::afterDay:
    case DateCriterion::Type::beforeDay: {
        const QDate day(criterion.day.year, criterion.day.month, criterion.day.day);
        if (!day.isValid())
            return false;
        const auto start = startOfDay(day, zone);
        // The end is the start of the next calendar day, not 24 hours later, because a day with a
        // clock change can last 23 or 25 hours.
        const auto end = startOfDay(day.addDays(1), zone);
        if (!start || !end)
            return false;
        if (criterion.type == DateCriterion::Type::onDay)
            return date >= *start && date < *end;
        // «>2024-03-05» excludes the whole of the 5th and holds from the start of the 6th.
        if (criterion.type == DateCriterion::Type::afterDay)
            return date >= *end;
        return date < *start;
    }
    }
    return false;
}

// The name parameter must be the item's folded name, as condition texts are folded too. Missing
// data fails the condition: an item without a size or a modification date does not pass a test on
// it.
bool conditionHolds(const Condition& condition, const FileItem& item, const QString& name,
                    const QDateTime& now, const QTimeZone& zone)
{
    switch (condition.type) {
    case Condition::Type::wildcard:
        return QuickSelectPattern::wildcardMatches(condition.text, name);
    case Condition::Type::suffix:
        return name.endsWith(condition.text);
    case Condition::Type::contains:
        return name.contains(condition.text);
    case Condition::Type::tag:
        // A tag must equal the text as a whole; part of a tag's name is not enough.
        return std::any_of(item.tags.cbegin(), item.tags.cend(), [&](const FileTag& tag) {
            return QuickSelectPattern::folded(tag.name) == condition.text;
        });
    case Condition::Type::kind: {
        if (condition.kind.type == QuickSelectPattern::KindCriterion::Type::file)
            return !isFolder(item);
        // A folder is judged as a directory whatever its name, so a folder called «trip.jpg» is no
        // image.
        if (isFolder(item))
            return FileSearchKinds::conforms(QStringLiteral("inode/directory"), condition.kind.kind);
        return extensionConforms(item.name, condition.kind.kind);
    }
    case Condition::Type::size:
        // Tests isDirectory rather than isFolder, so a package fails every size condition although
        // it passes «kind:file».
        return !item.isDirectory && item.sizeInBytes && *item.sizeInBytes >= condition.minimumSize &&
               *item.sizeInBytes <= condition.maximumSize;
    case Condition::Type::modified:
        return item.modifiedAt && dateHolds(condition.date, *item.modifiedAt, now, zone);
    }
    return false;
}

// ASCII without a CR LF pair: one code unit per character.
bool isPlainAscii(const QString& text)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text.at(index).unicode();
        // CR LF is a single grapheme cluster. Matched by code unit, a «?» would take only half of
        // it.
        if (unit >= 0x80 || (unit == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n'))
            return false;
    }
    return true;
}

// The glob's rules in their order: "?" takes any one character, an equal character goes along, "*"
// remembers itself, a remembered star takes one more character, else the match fails.
template <typename PatternAt, typename NameAt, typename Character>
bool globMatches(qsizetype patternLength, qsizetype nameLength, PatternAt patternAt, NameAt nameAt,
                 const Character& star, const Character& question)
{
    // p and n are the next positions in pattern and name; starAt is the latest star and m the name
    // position up to which it has taken characters. Each rule checks p against the length first,
    // because the pattern can be used up while name characters remain. With «a*c» and «abcc», the
    // star first takes nothing, then «b», then «bc», and the last «c» completes the match.
    qsizetype p = 0;
    qsizetype n = 0;
    std::optional<qsizetype> starAt;
    qsizetype m = 0;
    while (n < nameLength) {
        // A question mark and a matching character are two rules that advance alike.
        if (p < patternLength && patternAt(p) == question) { // NOLINT(bugprone-branch-clone)
            ++p;
            ++n;
        } else if (p < patternLength && patternAt(p) == nameAt(n)) {
            ++p;
            ++n;
        } else if (p < patternLength && patternAt(p) == star) {
            // The star starts out taking nothing. It replaces an earlier star, which never needs
            // to be revisited.
            starAt = p;
            m = n;
            ++p;
        } else if (starAt) {
            // Restarts the pattern just after the star with one more character given to it. As m
            // grows each time and is never reset to a smaller value, the loop ends.
            p = *starAt + 1;
            ++m;
            n = m;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so «a*» matches «a»; anything else left over makes the match
    // fail.
    while (p < patternLength && patternAt(p) == star)
        ++p;
    return p == patternLength;
}

} // namespace

// Meant for the four types that are decided by text: wildcard, suffix, contains and tag. The text
// is stored as given, so the caller must fold it first.
Condition Condition::name(Type type, const QString& text)
{
    Condition condition;
    condition.type = type;
    condition.text = text;
    return condition;
}

Condition Condition::ofKind(KindCriterion kind)
{
    Condition condition;
    condition.type = Type::kind;
    condition.kind = kind;
    return condition;
}

// Both ends count as matching, so a strict comparison has to be shifted by one before the call, as
// parseSize does.
Condition Condition::ofSize(qint64 minimum, qint64 maximum)
{
    Condition condition;
    condition.type = Type::size;
    condition.minimumSize = minimum;
    condition.maximumSize = maximum;
    return condition;
}

Condition Condition::modified(DateCriterion date)
{
    Condition condition;
    condition.type = Type::modified;
    condition.date = date;
    return condition;
}

QuickSelectPattern::QuickSelectPattern(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        Alternative alternative = parseAlternative(piece);
        problems.append(alternative.problems);
        // A piece of nothing but white space yields neither conditions nor problems. It must not
        // be stored, since an empty condition list would hold for every item.
        if (!alternative.conditions.isEmpty() && alternative.problems.isEmpty())
            alternatives.append(alternative.conditions);
    }
}

QString QuickSelectPattern::folded(const QString& text)
{
    return TextMatching::folded(text);
}

// Expects key and value already folded. An empty value, as in «tag:», is absent and so becomes a
// problem word.
std::optional<Condition> QuickSelectPattern::parseCondition(const QString& key, const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    if (key == u"tag")
        return Condition::name(Condition::Type::tag, value);
    if (key == u"kind")
        return parseKind(value);
    if (key == u"size")
        return parseSize(value);
    if (key == u"date")
        return parseDate(value);
    return std::nullopt;
}

std::optional<qint64> QuickSelectPattern::parseByteCount(const QString& text)
{
    // The order matters because every unit ends in «b»: with «b» first, «10mb» would be cut to
    // «10m», which is no number. The units are lower case to suit folded input.
    static const QList<std::pair<QLatin1String, double>> units{
        {QLatin1String("tb"), 1e12}, {QLatin1String("gb"), 1e9}, {QLatin1String("mb"), 1e6},
        {QLatin1String("kb"), 1e3},  {QLatin1String("b"), 1.0},
    };
    QString number = text;
    double multiplier = 1.0;
    for (const auto& [suffix, factor] : units) {
        if (number.endsWith(suffix)) {
            number.chop(suffix.size());
            multiplier = factor;
            break;
        }
    }
    bool isNumber = false;
    const double value = number.toDouble(&isNumber);
    if (!isNumber || std::isnan(value) || value < 0)
        return std::nullopt;
    // A fraction of a byte is dropped after multiplying, so «1.5kb» is 1500 and «0.5b» is 0.
    const double bytes = std::trunc(value * multiplier);
    // 2^63 and more, or infinity, is no byte count.
    if (!std::isfinite(bytes) || bytes >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(bytes);
}

// Takes the numbers as year, month and day in that order; leading zeros make no difference, so
// «2024-3-5» and «2024-03-05» are the same day.
std::optional<QuickSelectPattern::Day> QuickSelectPattern::parseDay(const QString& text)
{
    QList<int> numbers;
    for (const QString& piece : text.split(u'-', Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const int number = piece.toInt(&isNumber, 10);
        if (isNumber)
            numbers.append(number);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    const Day day{numbers.at(0), numbers.at(1), numbers.at(2)};
    if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > 31)
        return std::nullopt;
    // A day the calendar does not have (the 31st of February) would hold for no item.
    if (!QDate(day.year, day.month, day.day).isValid())
        return std::nullopt;
    return day;
}

// Compares characters exactly as they are; matches() gets its tolerance for case and diacritics by
// passing folded texts.
bool QuickSelectPattern::wildcardMatches(const QString& patternText, const QString& nameText)
{
    // Plain ASCII texts are matched by code unit (each is one character), others by grapheme cluster.
    if (isPlainAscii(patternText) && isPlainAscii(nameText)) {
        return globMatches(
            patternText.size(), nameText.size(), [&](qsizetype p) { return patternText.at(p).unicode(); },
            [&](qsizetype n) { return nameText.at(n).unicode(); }, char16_t(u'*'), char16_t(u'?'));
    }
    // A character outside the basic plane takes two UTF-16 units, yet one «?» must match it, so
    // both texts are split into clusters first.
    const QStringList pattern = FuzzyMatch::characters(patternText);
    const QStringList name = FuzzyMatch::characters(nameText);
    return globMatches(
        pattern.size(), name.size(), [&](qsizetype p) -> const QString& { return pattern.at(p); },
        [&](qsizetype n) -> const QString& { return name.at(n); }, QStringLiteral("*"), QStringLiteral("?"));
}

// A pattern without alternatives matches nothing. The caller supplies the time, so a whole list of
// items can be judged against the same moment.
bool QuickSelectPattern::matches(const FileItem& item, const QDateTime& now, const QTimeZone& zone) const
{
    if (alternatives.isEmpty())
        return false;
    const QString name = folded(item.name);
    for (const auto& alternative : alternatives) {
        const bool holds =
            std::all_of(alternative.cbegin(), alternative.cend(), [&](const Condition& condition) {
                return conditionHolds(condition, item, name, now, zone);
            });
        if (holds)
            return true;
    }
    return false;
}

QStringList QuickSelectPattern::recentPatterns(const Defaults& defaults)
{
    return defaults.stringList(recentPatternsKey).value_or(QStringList());
}

// Removing equal entries before the insert moves a repeated pattern to the front. Equality is
// exact here, so «*.JPG» and «*.jpg» are kept as two entries.
void QuickSelectPattern::recordRecentPattern(const QString& text, Defaults& defaults)
{
    const QString trimmed = trimmingWhitespaces(text, TrimmedWhitespace::spacesAndTabs);
    if (trimmed.isEmpty())
        return;
    QStringList patterns = recentPatterns(defaults);
    patterns.removeAll(trimmed);
    patterns.prepend(trimmed);
    while (patterns.size() > recentPatternLimit)
        patterns.removeLast();
    defaults.setStringList(recentPatternsKey, patterns);
}

} // namespace Pallesk
