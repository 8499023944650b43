/*
 * Tags an m4a file through a hidden sibling copy. write makes the copy, lets tagCopy edit and save
 * it with TagLib, then renames it over the original. tagCopy reports trouble as false, which write
 * turns into an error naming the track; each failure path removes the copy before throwing.
 */
#include "MP4TagWriter.h"

#include "AudioCDError.h"
#include "FileSystemProviderError.h"
#include "MakeProviderError.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/tstring.h>

#include <cerrno>
#include <cstdio>

namespace Pallesk {

namespace {

// Goes through UTF-8, named explicitly so that TagLib doesn't take the bytes for Latin-1.
TagLib::String text(const QString& value)
{
    return TagLib::String(value.toUtf8().constData(), TagLib::String::UTF8);
}

bool tagCopy(const QString& copy, const AudioTrackTags& tags)
{
    // The false tells TagLib not to read the audio properties, which tagging doesn't need. The
    // file object ends with this function, so the copy is closed before write renames it.
    TagLib::MP4::File file(QFile::encodeName(copy).constData(), false);
    if (!file.isValid() || !file.tag())
        return false;
    TagLib::MP4::Tag* tag = file.tag();
    // \251 is octal for the byte A9, the first of the four in these item names.
    tag->setItem("\251nam", TagLib::StringList(text(tags.title)));
    tag->setItem("\251ART", TagLib::StringList(text(tags.artist)));
    tag->setItem("\251alb", TagLib::StringList(text(tags.album)));
    tag->setItem("aART", TagLib::StringList(text(tags.albumArtist)));
    // Each number is cut to the 16 bits its field holds.
    tag->setItem("trkn", TagLib::MP4::Item(tags.trackNumber & 0xFFFF, tags.trackCount & 0xFFFF));
    tag->setItem("disk", TagLib::MP4::Item(tags.discNumber & 0xFFFF, tags.discCount & 0xFFFF));
    // Without a year, or a cover below, the item already in the file stays as it is.
    if (tags.year)
        tag->setItem("\251day", TagLib::StringList(text(*tags.year)));
    if (tags.coverJPEGData) {
        const TagLib::ByteVector bytes(tags.coverJPEGData->constData(), unsigned(tags.coverJPEGData->size()));
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, bytes));
        tag->setItem("covr", TagLib::MP4::Item(covers));
    }
    return file.save();
}

} // namespace

void MP4TagWriter::write(const QString& path, const AudioTrackTags& tags)
{
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/.") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".m4a");
    if (!QFile::copy(path, copy)) {
        QFile::remove(copy);
        throw FileSystemProviderError::operationFailed(path,
                                                       QStringLiteral("The tagged copy couldn’t be made."));
    }
    if (!tagCopy(copy, tags)) {
        QFile::remove(copy);
        throw AudioCDError::taggingFailed(tags.trackNumber, tags.title);
    }
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) != 0) {
        // Saved first, because removing the copy may change errno.
        const int error = errno;
        QFile::remove(copy);
        throw posixProviderError(error, path);
    }
}

} // namespace Pallesk
