/*
 * Finds a disc's title and its own thumbnails through one XML file in BDMV/META/DL. read() picks
 * that file by language, has parse() extract the title and the raw hrefs, and turns the hrefs into
 * paths of existing files. Each href is tested first as text and again after its links are
 * resolved. A missing or refused file gives an empty result, while a picture that fails its tests
 * costs only itself.
 */
#include "BluRayDiscMetadata.h"

#include "DiscFiles.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace Pallesk {

namespace {

std::optional<QString> chosenFile(const QString& folderPath, const QStringList& preferredLanguageCodes)
{
    QStringList candidates;
    for (const auto& name : DiscFiles::entryNames(folderPath)) {
        if (name.startsWith(QLatin1String("bdmt_")) && name.endsWith(QLatin1String(".xml")))
            candidates.append(name);
    }
    for (const auto& code : preferredLanguageCodes) {
        const QString name = QStringLiteral("bdmt_") + code + QStringLiteral(".xml");
        if (candidates.contains(name))
            return name;
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // The list isn't empty here, so the iterator can be dereferenced. Taking the smallest name
    // keeps the result independent of the listing order.
    return *std::min_element(candidates.cbegin(), candidates.cend(),
                             [](const QString& a, const QString& b) { return a.compare(b) < 0; });
}

// The thumbnail's path when it is a file inside the folder, with every link resolved.
std::optional<QString> thumbnailPath(const QString& folderPath, const QString& resolvedFolder,
                                     const QString& href)
{
    // Whole components are compared: "a/../b.jpg" is refused, but "a..b.jpg" passes.
    if (href.isEmpty() || href.startsWith(u'/') || href.split(u'/').contains(QStringLiteral("..")))
        return std::nullopt;
    const auto resolved = LocalPath::resolved(ProviderPath::joinRelative(folderPath, href));
    // The added slash matters: without it a file in a sibling folder such as "DL2" would pass as
    // being inside "DL".
    if (!resolved || !resolved->startsWith(resolvedFolder + u'/') || !DiscFiles::regularFileSize(*resolved))
        return std::nullopt;
    return resolved;
}

} // namespace

std::optional<BluRayDiscMetadata> BluRayDiscMetadata::parse(QByteArrayView xml)
{
    // The reader works on the caller's bytes without a copy, so they must stay valid until this
    // function returns.
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), xml.size()));
    BluRayDiscMetadata metadata;
    // The local names of the open elements, and the text gathered for the title's name element.
    QStringList openElements;
    // -1 while no title name has been met, the depth of the name element while it is open, and -2
    // once it has been read. Neither negative value can equal a stack size.
    int titleNameDepth = -1;
    QString titleText;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            if (!metadata.title && titleNameDepth < 0 && name == QLatin1String("name") &&
                !openElements.isEmpty() && openElements.last() == QLatin1String("title"))
                titleNameDepth = int(openElements.size());
            if (name == QLatin1String("thumbnail")) {
                for (const auto& attribute : reader.attributes()) {
                    if (attribute.namespaceUri().isEmpty() && attribute.name() == QLatin1String("href"))
                        metadata.thumbnailHrefs.append(attribute.value().toString());
                }
            }
            // Pushed only after the tests above, so that last() there is still the parent element.
            openElements.append(name);
            break;
        }
        case QXmlStreamReader::EndElement:
            openElements.removeLast();
            // With root/info/title/name the depth recorded is 3, and closing name brings the stack
            // back to 3. Closing an element nested in name leaves 4, so the gathering goes on.
            if (titleNameDepth == int(openElements.size())) {
                metadata.title = titleText.trimmed();
                titleNameDepth = -2;
            }
            break;
        case QXmlStreamReader::Characters:
            if (titleNameDepth >= 0)
                titleText += reader.text();
            break;
        default:
            break;
        }
    }
    // An error anywhere discards the title and hrefs already found; a document that breaks off
    // early ends here too.
    if (reader.hasError())
        return std::nullopt;
    return metadata;
}

BluRayDiscMetadata::Read BluRayDiscMetadata::read(const QString& rootPath,
                                                  const QStringList& preferredLanguageCodes)
{
    const QString folderPath = ProviderPath::joinRelative(rootPath, QStringLiteral("BDMV/META/DL"));
    const auto fileName = chosenFile(folderPath, preferredLanguageCodes);
    if (!fileName)
        return {};
    const auto bytes = DiscFiles::readWhole(ProviderPath::join(folderPath, *fileName));
    const auto metadata = bytes ? parse(*bytes) : std::nullopt;
    if (!metadata)
        return {};
    // From here on the title is kept, whatever happens to the pictures.
    Read result{metadata->title, {}};
    // The disc's own folder, even when BDMV, META or DL is a link that leads elsewhere.
    const auto resolvedRoot = LocalPath::resolved(rootPath);
    if (!resolvedRoot)
        return result;
    // Only the root is resolved. If DL is a link to /other, the pictures resolve to paths under
    // /other, which don't start with this folder, and are dropped.
    const QString resolvedFolder = ProviderPath::joinRelative(*resolvedRoot, QStringLiteral("BDMV/META/DL"));
    QList<std::pair<QString, qint64>> pictures;
    for (const auto& href : metadata->thumbnailHrefs) {
        if (const auto path = thumbnailPath(folderPath, resolvedFolder, href))
            pictures.append({*path, DiscFiles::regularFileSize(*path).value_or(0)});
    }
    // Stable, so pictures of equal size stay in document order.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& picture : pictures)
        result.artworkPaths.append(picture.first);
    return result;
}

} // namespace Pallesk
