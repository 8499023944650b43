/*
 * Turns the property list describing a CD's sessions and tracks into a table of audio track
 * starts, and derives track durations and the MusicBrainz identifier from that table. Decoding has
 * two stages: decodeSessions checks the tree and copies it into plain structs, then read() folds
 * those into one map keyed by track number. A malformed tree ends in TableOfContentsDecodingError,
 * a well-formed one without audio in AudioCDError.
 */
#include "AudioCDTableOfContents.h"

#include "AudioCDError.h"

#include <QCryptographicHash>
#include <QList>

#include <plist/plist.h>

#include <algorithm>
#include <memory>

namespace Pallesk {

namespace {

struct TOCTrack {
    int number = 0;
    qint64 startBlock = 0;
    bool isData = false;
};

struct TOCSession {
    qint64 leadOutBlock = 0;
    QList<TOCTrack> tracks;
};

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

[[noreturn]] void decodingFailed(const QString& reason)
{
    throw TableOfContentsDecodingError(QStringLiteral("The CD’s track list is damaged: %1.").arg(reason));
}

// The returned node still belongs to the dictionary, so callers must not free it or keep it beyond
// the root. Checking the type here lets integerMember and booleanMember read the value without a
// further test.
plist_t member(plist_t dictionary, const char* key, plist_type type)
{
    plist_t item = plist_dict_get_item(dictionary, key);
    if (!item)
        decodingFailed(QStringLiteral("“%1” is missing").arg(QLatin1String(key)));
    if (plist_get_node_type(item) != type)
        decodingFailed(QStringLiteral("“%1” has the wrong type").arg(QLatin1String(key)));
    return item;
}

qint64 integerMember(plist_t dictionary, const char* key)
{
    uint64_t value = 0;
    plist_get_uint_val(member(dictionary, key, PLIST_UINT), &value);
    return static_cast<qint64>(value);
}

bool booleanMember(plist_t dictionary, const char* key)
{
    uint8_t value = 0;
    plist_get_bool_val(member(dictionary, key, PLIST_BOOLEAN), &value);
    return value != 0;
}

QList<plist_t> arrayItems(plist_t array, plist_type itemType, const char* key)
{
    QList<plist_t> items;
    const uint32_t count = plist_array_get_size(array);
    for (uint32_t index = 0; index < count; ++index) {
        plist_t item = plist_array_get_item(array, index);
        if (plist_get_node_type(item) != itemType)
            decodingFailed(QStringLiteral("an entry of “%1” has the wrong type").arg(QLatin1String(key)));
        items.append(item);
    }
    return items;
}

QList<TOCSession> decodeSessions(const QByteArray& bytes)
{
    plist_t parsed = nullptr;
    // The parser takes a 32-bit length. Larger input is not parsed at all, which leaves parsed
    // null and is reported below as no property list.
    if (bytes.size() < 0x7fffffff)
        plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &parsed);
    // Frees the whole tree on return and also when a nested check throws. The sessions hold copied
    // values, so nothing returned points into it.
    const std::unique_ptr<void, PlistDeleter> root(parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_DICT)
        decodingFailed(QStringLiteral("it is no property list"));
    QList<TOCSession> sessions;
    for (plist_t sessionNode : arrayItems(member(parsed, "Sessions", PLIST_ARRAY), PLIST_DICT, "Sessions")) {
        TOCSession session;
        session.leadOutBlock = integerMember(sessionNode, "Leadout Block");
        for (plist_t trackNode :
             arrayItems(member(sessionNode, "Track Array", PLIST_ARRAY), PLIST_DICT, "Track Array")) {
            session.tracks.append({static_cast<int>(integerMember(trackNode, "Point")),
                                   integerMember(trackNode, "Start Block"),
                                   booleanMember(trackNode, "Data")});
        }
        sessions.append(session);
    }
    return sessions;
}

} // namespace

AudioCDTableOfContents AudioCDTableOfContents::read(const QByteArray& bytes)
{
    const QList<TOCSession> sessions = decodeSessions(bytes);
    AudioCDTableOfContents table;
    std::optional<qint64> firstLaterDataStart;
    for (qsizetype index = 0; index < sessions.size(); ++index) {
        for (const TOCTrack& track : sessions[index].tracks) {
            // A data track of the first session is left out altogether; one of a later session
            // takes part only in finding where the audio ends.
            if (!track.isData)
                table.startBlocksByTrackNumber.insert(track.number, track.startBlock);
            else if (index > 0)
                firstLaterDataStart =
                    std::min(firstLaterDataStart.value_or(track.startBlock), track.startBlock);
        }
    }
    // Must come before the lines below: firstKey(), lastKey() and first() need a container that is
    // not empty.
    if (sessions.isEmpty() || table.startBlocksByTrackNumber.isEmpty())
        throw AudioCDError::unreadableTableOfContents();
    table.firstTrackNumber = table.startBlocksByTrackNumber.firstKey();
    table.lastTrackNumber = table.startBlocksByTrackNumber.lastKey();
    // With the earliest later data track at block 252000 the audio ends at 240600; without such a
    // track the first session's own lead-out counts.
    table.leadOutBlock = firstLaterDataStart ? *firstLaterDataStart - 11400 : sessions.first().leadOutBlock;
    return table;
}

std::optional<double> AudioCDTableOfContents::durationOfTrack(int number) const
{
    const auto start = startBlocksByTrackNumber.constFind(number);
    if (start == startBlocksByTrackNumber.cend())
        return std::nullopt;
    // The map has no entry for a data track, so an audio track followed by one runs to the
    // lead-out. The comparison keeps number + 1 from overflowing. A start of 150 and a next start
    // of 15150 give 15000 / 75 = 200 seconds.
    const qint64 end = number < std::numeric_limits<int>::max()
                           ? startBlocksByTrackNumber.value(number + 1, leadOutBlock)
                           : leadOutBlock;
    return double(end - *start) / blocksPerSecond;
}

QString AudioCDTableOfContents::musicBrainzDiscID() const
{
    // The fields are 2, 2 and 8 hexadecimal digits wide; wider values keep all their digits, as printf would.
    const auto hex = [](qint64 value, int width) {
        return QByteArray::number(static_cast<quint32>(value), 16).toUpper().rightJustified(width, '0');
    };
    // The hash is taken over this text, so digit case and padding matter: block 150 becomes
    // "00000096" and an absent track number "00000000". With fields of normal width the text is 2
    // + 2 + 8 + 99 × 8 = 804 characters long.
    QByteArray text = hex(firstTrackNumber, 2) + hex(lastTrackNumber, 2) + hex(leadOutBlock, 8);
    for (int number = 1; number <= 99; ++number)
        text += hex(startBlocksByTrackNumber.value(number, 0), 8);
    QByteArray id = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toBase64();
    id.replace('+', '.').replace('/', '_').replace('=', '-');
    return QString::fromLatin1(id);
}

} // namespace Pallesk
