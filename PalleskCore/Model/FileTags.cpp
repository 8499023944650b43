/*
 * Tags travel between a file's extended attribute and FileTag lists through libplist. The readers
 * fetch the attribute's bytes and hand them to decode, which answers every problem with an empty
 * list. Writing goes the other way and throws instead: setTags checks the file and the names,
 * reads the present tags to keep their colours, encodes the new list and stores it. Both
 * directions share one attribute name and one size limit.
 */
#include "FileTags.h"

#include "Error.h"
#include "ExtendedAttributes.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <plist/plist.h>

#include <QHash>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace Pallesk::FileTags {

namespace {

// Larger attributes are not read (nor written), so that a hostile file cannot make the parser work hard.
constexpr qint64 maximumAttributeSize = 64 * 1024;

// The node pointer type of libplist is a plain void pointer, so unique_ptr holds void and this
// deleter casts back. Freeing a root also frees its children, so only roots may be held this way.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// The buffer comes from libplist's allocator and must go back through its own free function, not
// delete.
struct PlistBufferDeleter {
    void operator()(char* buffer) const { plist_to_bin_free(buffer); }
};

// Names that get their label colour when they are not on the file yet.
std::optional<FileTagColor> labelColor(const QString& name)
{
    // The lookup is exact and case-sensitive: "Red" finds a colour, "red" does not.
    static const QHash<QString, FileTagColor> labels{
        {QStringLiteral("Gray"), FileTagColor::gray},     {QStringLiteral("Green"), FileTagColor::green},
        {QStringLiteral("Purple"), FileTagColor::purple}, {QStringLiteral("Blue"), FileTagColor::blue},
        {QStringLiteral("Yellow"), FileTagColor::yellow}, {QStringLiteral("Red"), FileTagColor::red},
        {QStringLiteral("Orange"), FileTagColor::orange},
    };
    const auto found = labels.constFind(name);
    if (found == labels.cend())
        return std::nullopt;
    return *found;
}

// A decimal integer with an optional leading sign and nothing else.
std::optional<int> strictInteger(const QString& text)
{
    // QString::toInt accepts surrounding white space, so the characters are checked by hand first.
    // "6" and "+6" pass, while " 6", "6a" and a lone "-" do not.
    qsizetype start = 0;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype index = start; index < text.size(); ++index) {
        const auto character = text.at(index);
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return std::nullopt;
    }
    // Digits alone don't ensure that the value fits: a number beyond the range of int fails here
    // and gives no value.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Splits at the first line feed: "Red\n6" gives the name Red with red. "Work" without a number,
// "Work\n9" and "Work\nx" all give Work with no colour, so a bad number never loses the name.
FileTag decodeEntry(const QString& entry)
{
    const auto lineFeed = entry.indexOf(QLatin1Char('\n'));
    if (lineFeed < 0)
        return {entry, FileTagColor::none};
    const auto number = strictInteger(entry.mid(lineFeed + 1));
    const auto color = number ? FileTagColors::fromNumber(*number) : std::nullopt;
    return {entry.left(lineFeed), color.value_or(FileTagColor::none)};
}

// Builds the binary property list from entries such as "Work\n0"; the number is written even for
// no colour. An empty result means that libplist gave no buffer.
QByteArray encode(const QList<FileTag>& tags)
{
    PlistPtr array(plist_new_array());
    for (const auto& tag : tags) {
        const auto entry = tag.name + QLatin1Char('\n') + QString::number(static_cast<int>(tag.color));
        // The array takes ownership of the new string node, so the node isn't freed separately.
        // The text is passed as a C string and would be cut at a null character, which setTags
        // rules out beforehand.
        plist_array_append_item(array.get(), plist_new_string(entry.toUtf8().constData()));
    }
    char* buffer = nullptr;
    uint32_t length = 0;
    plist_to_bin(array.get(), &buffer, &length);
    const std::unique_ptr<char, PlistBufferDeleter> owned(buffer);
    if (!buffer)
        return {};
    // Copies the bytes, since the buffer is freed on return.
    return QByteArray(buffer, static_cast<qsizetype>(length));
}

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    // Both values go into one arg call, which fills the places in a single pass. With two chained
    // calls, a file name containing "%2" would itself be replaced by the reason.
    throw GenericError(QStringLiteral("The tags of “%1” couldn’t be changed. %2")
                           .arg(ProviderPath::lastComponent(path), reason));
}

// Ends the system's message with a full stop, so that it reads as the second sentence of the text
// built by fail.
QString systemReason(int error)
{
    auto text = QString::fromStdString(std::generic_category().message(error));
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

void checkTaggable(const QString& path)
{
    struct stat status {};
    // lstat looks at the link itself; stat would report on its target, and the link test below
    // could never match.
    if (::lstat(LocalPath::toBytes(path).constData(), &status) != 0)
        fail(path, systemReason(errno));
    if (S_ISLNK(status.st_mode))
        fail(path, QStringLiteral("Symbolic links can’t have tags on this system."));
}

// The new tags: each name keeps the colour it has on the file, else its label colour, else none.
QList<FileTag> resolveColors(const QStringList& names, const QList<FileTag>& existing)
{
    QHash<QString, FileTagColor> existingColors;
    for (const auto& tag : existing) {
        // Of several coloured tags with the same name, the first wins. Uncoloured ones are left
        // out so that the label colour can still apply: a file holding "Red\n0" gets "Red\n6" when
        // Red is set again, while "Red\n4" stays blue.
        if (tag.color != FileTagColor::none && !existingColors.contains(tag.name))
            existingColors.insert(tag.name, tag.color);
    }
    QList<FileTag> tags;
    tags.reserve(names.size());
    for (const auto& name : names) {
        const auto kept = existingColors.constFind(name);
        const auto color =
            kept != existingColors.cend() ? *kept : labelColor(name).value_or(FileTagColor::none);
        tags.append({name, color});
    }
    return tags;
}

} // namespace

QString attributeName()
{
    return QStringLiteral("user.com.apple.metadata:_kMDItemUserTags");
}

QList<FileTag> decode(const QByteArray& attribute)
{
    // The size limit also keeps the length within the 32 bits that the parser takes.
    if (attribute.isEmpty() || attribute.size() > maximumAttributeSize)
        return {};
    plist_t parsed = nullptr;
    plist_from_memory(attribute.constData(), static_cast<uint32_t>(attribute.size()), &parsed);
    const PlistPtr root(parsed);
    // The root stays null when parsing fails, so it must be tested before its type is asked for.
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY)
        return {};
    const uint32_t count = plist_array_get_size(root.get());
    QList<FileTag> tags;
    tags.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        const plist_t node = plist_array_get_item(root.get(), index);
        // One entry that isn't a string discards the whole list, not just that entry.
        if (!node || plist_get_node_type(node) != PLIST_STRING)
            return {};
        uint64_t length = 0;
        // The text belongs to the node, and the node to root. QString::fromUtf8 copies it, so the
        // tags outlive both.
        const char* text = plist_get_string_ptr(node, &length);
        tags.append(decodeEntry(QString::fromUtf8(text, static_cast<qsizetype>(length))));
    }
    return tags;
}

QList<FileTag> tags(const QString& path)
{
    return tagsOfLocalFile(LocalPath::toBytes(path));
}

QList<FileTag> tagsOfLocalFile(const QByteArray& fsPath)
{
    static const QByteArray name = attributeName().toUtf8();
    const auto attribute = ExtendedAttributes::get(fsPath, name.constData(), maximumAttributeSize);
    if (!attribute)
        return {};
    return decode(*attribute);
}

QList<FileTag> tagsOfLocalEntry(int directoryFd, const QByteArray& folderPrefix, const char* entryName)
{
    static const QByteArray name = attributeName().toUtf8();
    const auto attribute = ExtendedAttributes::getAt(directoryFd, folderPrefix, entryName, name.constData(),
                                                     maximumAttributeSize);
    if (!attribute)
        return {};
    return decode(*attribute);
}

void setTags(const QStringList& names, const QString& path)
{
    // All checks come before the first write, so a refused link or name leaves the stored tags as
    // they were.
    checkTaggable(path);
    for (const auto& name : names) {
        // A line feed would split the name from its colour number when the list is read back.
        if (name.contains(QLatin1Char('\n')))
            fail(path, QStringLiteral("A tag name can’t contain a line break."));
        // The stored strings end at a null character.
        if (name.contains(QChar(0)))
            fail(path, QStringLiteral("A tag name can’t contain a null character."));
    }
    int error = 0;
    if (names.isEmpty()) {
        error = ExtendedAttributes::remove(path, attributeName());
    } else {
        // The present tags must be read before the attribute is replaced, because their colours
        // exist nowhere else. Unreadable tags count as none here, and then only label names get a
        // colour.
        const auto attribute = encode(resolveColors(names, tags(path)));
        if (attribute.isEmpty())
            fail(path, QStringLiteral("The tag list couldn’t be encoded."));
        // Keeps to the limit used for reading; a larger attribute would be written but then read
        // back as no tags.
        if (attribute.size() > maximumAttributeSize)
            fail(path, QStringLiteral("There are too many tags."));
        error = ExtendedAttributes::set(path, attributeName(), attribute);
    }
    if (error != 0)
        fail(path, systemReason(error));
}

} // namespace Pallesk::FileTags
