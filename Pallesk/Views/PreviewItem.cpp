/*
 * Decides how an item is previewed, as a local file or as a placeholder with a title, without
 * touching the file system or starting a download. choose tests its cases in order, and each test
 * relies on the earlier ones having returned.
 */
#include "PreviewItem.h"

#include "ByteCountFormatter.h"

namespace Pallesk::PreviewItems {

namespace {

PreviewItem placeholder(const FileItem& item, QString title, bool needsDownload = false)
{
    PreviewItem preview;
    preview.kind = PreviewItem::Kind::placeholder;
    preview.item = item;
    preview.title = std::move(title);
    preview.needsDownload = needsDownload;
    return preview;
}

PreviewItem localFile(const FileItem& item, QString path)
{
    PreviewItem preview;
    preview.kind = PreviewItem::Kind::localFile;
    preview.item = item;
    preview.localPath = std::move(path);
    return preview;
}

} // namespace

PreviewItem choose(const FileItem& item, bool providerIsLocal, const std::optional<QString>& cachedCopyPath)
{
    if (providerIsLocal)
        return localFile(item, item.path);
    if (cachedCopyPath)
        return localFile(item, *cachedCopyPath);
    if (item.isDirectory)
        return placeholder(item, item.name);
    // An unknown size counts as within the limit, and the limit is included: 262144000 bytes are
    // downloaded, 262144001 are not.
    if (!item.sizeInBytes || *item.sizeInBytes <= downloadLimit)
        return placeholder(item, QStringLiteral("Downloading \u201C%1\u201D\u2026").arg(item.name), true);
    // The size is known here, since an absent one took the branch above.
    return placeholder(
        item, QStringLiteral("\u201C%1\u201D is too large to preview from the server (%2). Open it to "
                             "download it.")
                  .arg(item.name, ByteCountFormatter::string(*item.sizeInBytes)));
}

} // namespace Pallesk::PreviewItems
