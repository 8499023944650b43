/*
 * Scores how well a query fits a candidate when its characters must appear there in order, gaps
 * allowed, and reports which ones matched. Both texts are first reduced to integer ids, equal for
 * characters that fold alike, and the candidate's positions get bonuses for starting the text or a
 * word. A quick subsequence test then rejects hopeless candidates before a table of queryLength by
 * length cells is filled to find the best alignment. The path is read back through that table from
 * its last row.
 */
#include "FuzzyMatch.h"

#include "TextMatching.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <limits>
#include <vector>

namespace Pallesk {

namespace {

// Marks a table cell with no valid alignment. It lies far below any real score, yet far enough
// from the limit of qint64 that adding a bonus can't overflow.
constexpr qint64 impossible = -(qint64(1) << 62);
// Earned by a match directly after the previous one, on top of the bonus of its position.
constexpr qint64 runBonus = 6;

// Plain ASCII without a CR LF pair: every code unit is one character.
bool isSimpleText(const QString& text)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (data[index] >= 0x80 ||
            (data[index] == u'\r' && index + 1 < text.size() && data[index + 1] == u'\n'))
            return false;
    }
    return true;
}

char16_t asciiFolded(char16_t character)
{
    return character >= u'A' && character <= u'Z' ? char16_t(character + 32) : character;
}

bool isAsciiAlphanumeric(char16_t character)
{
    return (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z') ||
           (character >= u'0' && character <= u'9');
}

// Reduces a character to one comparable form. Folding may yield several characters, of which the
// first is kept, so that one character still gives one id; if it yields none, the character itself
// stands. NFC makes equivalent spellings equal.
QString foldedCharacter(const QString& character)
{
    const QString folded = TextMatching::folded(character);
    if (folded.isEmpty())
        return character.normalized(QString::NormalizationForm_C);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, folded);
    const qsizetype end = finder.toNextBoundary();
    return folded.left(end > 0 ? end : folded.size()).normalized(QString::NormalizationForm_C);
}

char32_t firstScalar(const QString& character)
{
    return character.isEmpty() ? 0 : character.toUcs4().value(0);
}

bool isSingleScalar(const QString& character)
{
    return character.size() == 1 || (character.size() == 2 && character.at(0).isHighSurrogate());
}

// A single scalar is judged by its Unicode property. Otherwise the case mappings decide: "E" with
// a separate accent is unchanged by uppercasing and changed by lowercasing, so it is uppercase. A
// digit changes in neither and is not cased, so it is neither upper nor lower.
bool isUppercase(const QString& character)
{
    const char32_t scalar = firstScalar(character);
    if (isSingleScalar(character) && u_hasBinaryProperty(UChar32(scalar), UCHAR_UPPERCASE))
        return true;
    if (character.toUpper() != character)
        return false;
    return (isSingleScalar(character) && u_hasBinaryProperty(UChar32(scalar), UCHAR_CASED)) ||
           character.toLower() != character;
}

bool isLowercase(const QString& character)
{
    const char32_t scalar = firstScalar(character);
    if (isSingleScalar(character) && u_hasBinaryProperty(UChar32(scalar), UCHAR_LOWERCASE))
        return true;
    if (character.toLower() != character)
        return false;
    return (isSingleScalar(character) && u_hasBinaryProperty(UChar32(scalar), UCHAR_CASED)) ||
           character.toUpper() != character;
}

// The first scalar decides, so combining marks after a letter don't turn it into a separator.
bool isLetterOrNumber(const QString& character)
{
    const char32_t scalar = firstScalar(character);
    return QChar::isLetter(scalar) || QChar::isNumber(scalar);
}

// The prepared inputs: folded characters as small ids (equal ids, equal folded characters) and bonuses.
struct Prepared {
    // candidate and bonus run in parallel, one entry per character. Ids have meaning within one
    // Prepared alone: code units in the simple case, positions in a list of known characters in
    // the general one.
    std::vector<int> query;
    std::vector<int> candidate;
    std::vector<qint64> bonus;
};

QString withoutWhiteSpace(const QString& query)
{
    QString result;
    result.reserve(query.size());
    for (const QChar character : query) {
        if (!character.isSpace())
            result.append(character);
    }
    return result;
}

void prepareSimple(const QString& query, const QString& candidate, Prepared& prepared)
{
    for (const QChar character : query)
        prepared.query.push_back(asciiFolded(character.unicode()));
    const char16_t* data = reinterpret_cast<const char16_t*>(candidate.constData());
    for (qsizetype index = 0; index < candidate.size(); ++index) {
        const char16_t current = data[index];
        prepared.candidate.push_back(asciiFolded(current));
        // In "fooBar_baz" the "f" gets 13, the "B" 9 for following a lowercase letter, the last
        // "b" 9 for following "_", and the rest 1.
        qint64 bonus = 1;
        if (index == 0)
            bonus = 13;
        else if ((current >= u'A' && current <= u'Z' && data[index - 1] >= u'a' && data[index - 1] <= u'z') ||
                 !isAsciiAlphanumeric(data[index - 1]))
            bonus = 9;
        prepared.bonus.push_back(bonus);
    }
}

void prepareGeneral(const QString& query, const QString& candidate, Prepared& prepared)
{
    // Shared by query and candidate, which is what makes their ids comparable; the query is
    // numbered first.
    QList<QString> known;
    auto idOf = [&known](const QString& folded) {
        const qsizetype index = known.indexOf(folded);
        if (index >= 0)
            return int(index);
        known.append(folded);
        return int(known.size() - 1);
    };
    for (const QString& character : FuzzyMatch::characters(query))
        prepared.query.push_back(idOf(foldedCharacter(character)));
    const QStringList characters = FuzzyMatch::characters(candidate);
    for (qsizetype index = 0; index < characters.size(); ++index) {
        const QString& current = characters.at(index);
        prepared.candidate.push_back(idOf(foldedCharacter(current)));
        qint64 bonus = 1;
        if (index == 0)
            bonus = 13;
        else if ((isUppercase(current) && isLowercase(characters.at(index - 1))) ||
                 !isLetterOrNumber(characters.at(index - 1)))
            bonus = 9;
        prepared.bonus.push_back(bonus);
    }
}

bool isSubsequence(const std::vector<int>& query, const std::vector<int>& candidate)
{
    // Taking the earliest match for each query character is enough to tell whether some alignment
    // exists, though not which one is best.
    size_t next = 0;
    for (size_t index = 0; index < candidate.size() && next < query.size(); ++index) {
        if (candidate[index] == query[next])
            ++next;
    }
    return next == query.size();
}

} // namespace

// Splits at grapheme boundaries, so a letter with its accents or an emoji sequence is one entry.
// The finder returns -1 past the end, which stops the loop.
QStringList FuzzyMatch::characters(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0 && start < text.size();
         end = finder.toNextBoundary()) {
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

QStringList FuzzyMatch::foldedCharacters(const QString& text)
{
    QStringList result;
    for (const QString& character : characters(text))
        result.append(foldedCharacter(character));
    return result;
}

std::optional<FuzzyMatch> FuzzyMatch::match(const QString& rawQuery, const QString& candidate)
{
    const QString query = withoutWhiteSpace(rawQuery);
    if (query.isEmpty() || candidate.size() < 1)
        return std::nullopt;
    Prepared prepared;
    if (isSimpleText(query) && isSimpleText(candidate))
        prepareSimple(query, candidate, prepared);
    else
        prepareGeneral(query, candidate, prepared);
    const qsizetype queryLength = qsizetype(prepared.query.size());
    const qsizetype length = qsizetype(prepared.candidate.size());
    if (queryLength == 0 || length < queryLength || !isSubsequence(prepared.query, prepared.candidate))
        return std::nullopt;

    // A cell holds the best score with query character q matched exactly at c, and back holds
    // where character q - 1 was matched for it.
    std::vector<qint64> values(size_t(queryLength * length), impossible);
    std::vector<qsizetype> back(size_t(queryLength * length), -1);
    auto at = [length](qsizetype q, qsizetype c) { return size_t(q * length + c); };
    for (qsizetype q = 0; q < queryLength; ++q) {
        qint64 best = impossible;
        qsizetype bestPosition = -1;
        // Starts at q because the q earlier characters need as many positions before it.
        for (qsizetype c = q; c < length; ++c) {
            // best gathers the row above up to c - 2, thus the predecessors that leave a gap. It
            // must be updated before the mismatch check below, or positions passed over there
            // would be missing for later cells.
            if (q >= 1 && c >= 2 && values[at(q - 1, c - 2)] > best) {
                best = values[at(q - 1, c - 2)];
                bestPosition = c - 2;
            }
            if (prepared.candidate[size_t(c)] != prepared.query[size_t(q)])
                continue;
            const qint64 bonus = prepared.bonus[size_t(c)];
            if (q == 0) {
                values[at(0, c)] = bonus;
                continue;
            }
            const qint64 previous = values[at(q - 1, c - 1)];
            // A run wins ties against a gap. For "fo" in "foo_bar", the first "o" scores 13 + 1 +
            // 6 = 20 and the second, after a gap, 13 + 1 = 14.
            if (previous > impossible && previous + runBonus >= best) {
                values[at(q, c)] = previous + bonus + runBonus;
                back[at(q, c)] = c - 1;
            } else if (best > impossible) {
                values[at(q, c)] = best + bonus;
                back[at(q, c)] = bestPosition;
            }
        }
    }
    qint64 maximum = impossible;
    qsizetype end = -1;
    for (qsizetype c = 0; c < length; ++c) {
        // The strict comparison keeps the earliest end among equal scores.
        if (values[at(queryLength - 1, c)] > maximum) {
            maximum = values[at(queryLength - 1, c)];
            end = c;
        }
    }
    if (maximum == impossible)
        return std::nullopt;
    FuzzyMatch result;
    // The factor lets the alignment outweigh the length, which mostly separates equal alignments
    // in favour of shorter candidates. "fb" in "foo_bar" gives 13 + 9 = 22, so 2200 - 7 = 2193,
    // with offsets 0 and 4.
    result.score = 100 * maximum - length;
    result.matchedOffsets.resize(queryLength);
    qsizetype c = end;
    // Fills the offsets from the last to the first, so they end up ascending. They count
    // characters, which equal UTF-16 units in simple text but not in general.
    for (qsizetype q = queryLength - 1; q >= 0; --q) {
        result.matchedOffsets[q] = c;
        c = back[at(q, c)];
    }
    return result;
}

} // namespace Pallesk
