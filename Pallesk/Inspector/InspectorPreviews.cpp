// The inspector's previews: which one an item gets, and the one preview view that is visible at a time.
#include "InspectorViewController.h"

#include "AudioControlsView.h"
#include "ByteCountFormatter.h"
#include "HexDump.h"
#include "InspectorImageView.h"
#include "InspectorPreviewBar.h"
#include "LocalFileDevice.h"
#include "LocalPath.h"
#include "PdfRenderer.h"
#include "PreviewThumbnail.h"
#include "SymbolIcons.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QUrl>
#include <QVideoWidget>
#include <QWindow>

namespace Pallesk {

namespace {

// The first bytes of a local file; empty when it cannot be opened or read (pipes, sockets and devices are
// never opened).
QByteArray firstBytes(const QString& path, qint64 limit)
{
    const auto file = LocalFileDevice::openForReading(path);
    if (!file)
        return {};
    return file->read(limit);
}

bool conformsTo(const QMimeType& type, const QString& name)
{
    return type.inherits(name);
}

bool isAudiovisual(const QMimeType& type)
{
    const auto matches = [](const QString& name) {
        return name.startsWith(u"audio/") || name.startsWith(u"video/");
    };
    if (matches(type.name()))
        return true;
    // A type whose own name begins otherwise still counts when it inherits from an audio or video
    // type.
    for (const auto& ancestor : type.allAncestors()) {
        if (matches(ancestor))
            return true;
    }
    return false;
}

bool isAudio(const QMimeType& type)
{
    if (type.name().startsWith(u"audio/"))
        return true;
    for (const auto& ancestor : type.allAncestors()) {
        if (ancestor.startsWith(u"audio/"))
            return true;
    }
    return false;
}

} // namespace

// The icon view sits inside a page of the stack, so that page is translated to m_iconView here,
// and showPreviewView translates the other way. The empty page counts as no preview.
QWidget* InspectorViewController::shownPreview() const
{
    QWidget* current = m_previewStack->currentWidget();
    if (current == m_emptyPreview)
        return nullptr;
    return current == m_iconPage ? m_iconView : current;
}

QSize InspectorViewController::renderPixelSize() const
{
    // Without a native window the scale is not known yet and 2.0 is taken: a container of 300 x
    // 200 then gives 600 x 400 pixels.
    const qreal scale =
        window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : 2.0;
    return (QSizeF(m_previewContainer->size()) * scale).toSize();
}

void InspectorViewController::showPreview(const FileItem& item, bool isLocal)
{
    // While this path is being edited, showing the item again leaves the preview and the bar
    // untouched.
    if (m_textFileEditor && m_textFileEditor->path() == item.path)
        return;
    if (!isLocal) {
        // Files of other sources are never read for a preview.
        showIcon(m_types.icon(item, false));
        return;
    }
    preparePreviewBar(item);
    // A directory has an inode/ type as well, so the test below lets directories through by
    // isDirectory.
    const QMimeType type = m_types.contentType(item);
    // Pipes, sockets, devices and broken links cannot be read: they show their icon.
    if (type.name().startsWith(u"inode/") && !item.isDirectory) {
        showIcon(m_types.icon(item, true));
        return;
    }
    // The order of the tests decides: the hex choice beats the file's type, and audio is taken out
    // before isAudiovisual is asked, so that only video is left for the last branch.
    if (InspectorPreviewBar::showsHex() && !item.isFolder())
        showHexPreview(item);
    else if (m_types.isPlainText(item))
        showTextPreview(item);
    else if (conformsTo(type, QStringLiteral("application/pdf")))
        showPDFPreview(item);
    else if (isAudio(type))
        showAudioPreview(item);
    else if (!isAudiovisual(type))
        showThumbnailPreview(item);
    else
        showVideoPreview(item);
}

// Switches the stack to another view and ends what belonged to the old one. Result handlers
// compare the generation they captured with m_previewGeneration, so raising it makes them drop
// results of earlier previews, even where a job finishes in spite of being cancelled. State of the
// new preview, such as m_hexItem, has to be set after this call, which would clear it. A null view
// shows the empty page.
void InspectorViewController::showPreviewView(QWidget* view, bool keepsAudio)
{
    ++m_previewGeneration;
    if (m_previewJob)
        m_previewJob->cancel();
    m_previewJob.reset();
    m_resizeTimer.stop();
    m_hexItem.reset();
    if (!keepsAudio)
        releasePlayer();
    if (view != m_thumbnailView)
        m_thumbnailItem.reset();
    if (view != m_pdfPageView) {
        // Without a path showPDFPage and renderPDFPage return at once. The null image matters too:
        // showPDFPage takes it as the sign that the first page is still to come.
        m_pdfPath.reset();
        m_pdfPageCount = 0;
        m_pdfPageView->setImage({});
        m_pageControls->hide();
    }
    if (view == m_iconView)
        view = m_iconPage;
    m_previewStack->setCurrentWidget(view ? view : m_emptyPreview);
}

void InspectorViewController::showIcon(const QIcon& icon)
{
    // This also stops a player and raises the generation, so methods that begin with a placeholder
    // icon capture the generation afterwards.
    showPreviewView(m_iconPage);
    m_iconView->setAccessibleName({});
    m_iconView->setPixmap(icon.pixmap(128, 128));
}

QIcon InspectorViewController::placeholderIcon(const FileItem& item)
{
    // The item's own symbol is used only if SymbolIcons has it; otherwise the icon comes from
    // m_types.
    if (item.symbolName && SymbolIcons::hasSymbol(*item.symbolName))
        return SymbolIcons::icon(*item.symbolName);
    return m_types.icon(item, true);
}

// MARK: Text and hex

void InspectorViewController::showTextPreview(const FileItem& item)
{
    showPreviewView(m_textView);
    m_textView->clear();
    const quint64 generation = m_previewGeneration;
    const QString path = item.path;
    m_previewJob = Jobs::run(
        this, [path] { return QString::fromUtf8(firstBytes(path, previewByteLimit)); },
        [this, generation](JobResult<QString>& result) {
            // Dropped if another preview has been shown since, or if editing began during the
            // load, as the loaded text would replace what is being edited.
            if (generation != m_previewGeneration || m_textFileEditor)
                return;
            m_textView->setPlainText(result.hasValue() ? result.get() : QString());
            m_textView->verticalScrollBar()->setValue(0);
            emit previewDidLoad();
        });
}

// Counts how many characters of the width of "0" fit on a line, which presumes a fixed-pitch font.
// A viewport of 500 with a margin of 4 and digits 8 wide gives 492 / 8 = 61.5, so 61. The lower
// bounds prevent a division by zero and a negative count in a view narrower than its margins.
int InspectorViewController::hexColumns() const
{
    const QFontMetricsF metrics(m_textView->font());
    const qreal zero = std::max<qreal>(1, metrics.horizontalAdvance(u'0'));
    const qreal width = m_textView->viewport()->width() - 2 * m_textView->document()->documentMargin();
    return std::max(0, int(width / zero));
}

void InspectorViewController::showHexPreview(const FileItem& item)
{
    showPreviewView(m_textView);
    m_hexItem = item;
    // previewContainerResized compares the new width with this one to see whether the lines have
    // to be laid out again.
    m_renderedPreviewSize = m_previewContainer->size();
    m_textView->clear();
    m_hexBytesPerLine = HexDump::bytesPerLine(hexColumns());
    const quint64 generation = m_previewGeneration;
    const QString path = item.path;
    const int bytesPerLine = m_hexBytesPerLine;
    // An unknown size counts as 0, which leaves out the note on how much of the file is shown.
    const qint64 size = item.sizeInBytes.value_or(0);
    m_previewJob = Jobs::run(
        this,
        [path, bytesPerLine] { return HexDump::lines(firstBytes(path, previewByteLimit), bytesPerLine, 0); },
        [this, generation, size](JobResult<QString>& result) {
            if (generation != m_previewGeneration || m_textFileEditor)
                return;
            QString text = result.hasValue() ? result.get() : QString();
            if (text.isEmpty())
                text = QStringLiteral("This file is empty.");
            if (size > previewByteLimit)
                text += QStringLiteral("\n\nThe first ") + ByteCountFormatter::string(previewByteLimit) +
                        QStringLiteral(" of ") + ByteCountFormatter::string(size) + u'.';
            m_textView->setPlainText(text);
            m_textView->verticalScrollBar()->setValue(0);
            emit previewDidLoad();
        });
}

// MARK: PDF

void InspectorViewController::showPDFPreview(const FileItem& item)
{
    showIcon(placeholderIcon(item));
    // Captured after showIcon, which raises the counter; a number taken earlier would make the
    // result look stale. If the page count is missing or below 1, the icon simply stays.
    const quint64 generation = m_previewGeneration;
    const QString path = item.path;
    const QSize box = renderPixelSize();
    // The page count and the first page in one job; poppler reads the file itself, page by page.
    struct FirstPage {
        std::optional<int> pageCount;
        std::optional<QImage> image;
    };
    m_previewJob = Jobs::run(
        this,
        [path, box] {
            FirstPage page{PdfRenderer::pageCount(path), std::nullopt};
            if (page.pageCount && *page.pageCount > 0)
                page.image = PdfRenderer::renderPage(path, 0, box);
            return page;
        },
        [this, generation, path](JobResult<FirstPage>& result) {
            if (generation != m_previewGeneration || !result.hasValue() || !result.get().pageCount ||
                *result.get().pageCount < 1)
                return;
            // This raises the generation once more, so the captured number is out of date from
            // here on and the check has to stand before it.
            showPreviewView(m_pdfPageView);
            m_pdfPath = path;
            m_pdfPageCount = *result.get().pageCount;
            m_pageControls->setVisible(m_pdfPageCount >= 2);
            // -1 stands for no page, so page 0 counts as a change. The image is still null from
            // showIcon, hence showPDFPage sets just the label and the buttons, and the picture is
            // taken from this result.
            m_pdfPageIndex = -1;
            showPDFPage(0);
            if (result.get().image) {
                m_pdfPageView->setImage(*result.get().image);
                m_renderedPreviewSize = m_previewContainer->size();
            }
            emit previewDidLoad();
        });
}

// The index counts from 0 and one outside the document is ignored. With 5 pages, 0 reads "Page 1
// of 5" and has only the next button enabled, 4 reads "Page 5 of 5" with only the previous one.
void InspectorViewController::showPDFPage(int index)
{
    if (!m_pdfPath || index < 0 || index >= m_pdfPageCount)
        return;
    const bool changes = index != m_pdfPageIndex;
    m_pdfPageIndex = index;
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(index + 1).arg(m_pdfPageCount));
    m_previousPageButton->setEnabled(index != 0);
    m_nextPageButton->setEnabled(index < m_pdfPageCount - 1);
    // The first page comes with the document.
    if (changes && !(index == 0 && m_pdfPageView->image().isNull()))
        renderPDFPage();
}

void InspectorViewController::renderPDFPage()
{
    if (!m_pdfPath)
        return;
    if (m_previewJob)
        m_previewJob->cancel();
    // Noted when the job starts, so that a resize back to this size asks for no second drawing.
    m_renderedPreviewSize = m_previewContainer->size();
    const quint64 generation = m_previewGeneration;
    const QString path = *m_pdfPath;
    const int index = m_pdfPageIndex;
    const QSize box = renderPixelSize();
    m_previewJob = Jobs::run(
        this, [path, index, box] { return PdfRenderer::renderPage(path, index, box); },
        [this, generation, index](JobResult<std::optional<QImage>>& result) {
            // Turning pages does not raise the generation, so the index is compared as well: a
            // late result for the second page must not appear once the third is chosen.
            if (generation != m_previewGeneration || index != m_pdfPageIndex || !result.hasValue() ||
                !result.get())
                return;
            m_pdfPageView->setImage(*result.get());
            emit previewDidLoad();
        });
}

// MARK: Audio and video

void InspectorViewController::makePlayer(const QString& path)
{
    // The previous player has to be released first, which showPreviewView does for both callers;
    // otherwise the controls would still point to a player destroyed here.
    m_player = std::make_unique<QMediaPlayer>();
    m_audioOutput = std::make_unique<QAudioOutput>();
    m_player->setAudioOutput(m_audioOutput.get());
    // A name that is not UTF-8 has no file URL: the player gets the opened file's descriptor by its /proc
    // name, kept open as long as the player.
    if (LocalPath::hasEscapedBytes(path)) {
        m_playerFile = LocalFileDevice::openForReading(path);
        if (m_playerFile)
            m_player->setSource(
                QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(m_playerFile->handle())));
    } else {
        m_player->setSource(QUrl::fromLocalFile(path));
    }
    m_playerPath = path;
    m_audioControls->setPlayer(m_player.get());
    m_audioControls->show();
}

// The controls let go of the player before it is destroyed, and the player goes before the audio
// output and the open file it uses. With no player this only resets the controls and members, so
// showPreviewView can call it at any change of view.
void InspectorViewController::releasePlayer()
{
    m_audioControls->setPlayer(nullptr);
    m_audioControls->hide();
    if (m_player) {
        m_player->stop();
        m_player->setVideoOutput(nullptr);
        m_player->setSource({});
    }
    m_player.reset();
    m_audioOutput.reset();
    m_playerFile.reset();
    m_playerPath.clear();
}

void InspectorViewController::showAudioPreview(const FileItem& item)
{
    showIcon(placeholderIcon(item));
    // Playback does not wait for the cover. The icon stays if there is no loader or no cover is
    // found.
    makePlayer(item.path);
    const quint64 generation = m_previewGeneration;
    const QString path = item.path;
    const auto load = m_services.loadCoverArt;
    // The cover is asked for by the longer side: a box of 600 x 400 pixels gives 600.
    const int side = std::max(renderPixelSize().width(), renderPixelSize().height());
    if (!load)
        return;
    m_previewJob = Jobs::run(
        this, [load, path, side] { return load(path, side); },
        [this, generation](JobResult<std::optional<QImage>>& result) {
            if (generation != m_previewGeneration || !result.hasValue() || !result.get())
                return;
            // true keeps the player made above; without it the sound would end when the cover
            // appears. m_thumbnailItem stays empty, so a resize requests no thumbnail and the view
            // merely scales the cover.
            showPreviewView(m_thumbnailView, true);
            m_thumbnailView->setScalesUp(true);
            m_thumbnailView->setImage(*result.get());
            emit previewDidLoad();
        });
}

void InspectorViewController::showVideoPreview(const FileItem& item)
{
    // Made for the first video and then kept in the stack for later ones.
    if (!m_videoView) {
        m_videoView = new QVideoWidget;
        m_previewStack->addWidget(m_videoView);
    }
    // Has to come before makePlayer, because it releases the current player.
    showPreviewView(m_videoView);
    makePlayer(item.path);
    m_player->setVideoOutput(m_videoView);
}

// MARK: Thumbnails

void InspectorViewController::showThumbnailPreview(const FileItem& item)
{
    showIcon(placeholderIcon(item));
    if (item.isFolder())
        return; // Folders keep their icon.
    // Set after showIcon, which clears it, and before the picture arrives, so that a resize during
    // the load can already ask for the new size.
    m_thumbnailItem = item;
    requestThumbnail(item);
}

void InspectorViewController::requestThumbnail(const FileItem& item)
{
    if (m_previewJob)
        m_previewJob->cancel();
    m_renderedPreviewSize = m_previewContainer->size();
    const QSize pixels = renderPixelSize();
    const quint64 generation = m_previewGeneration;
    const QString path = item.path;
    m_previewJob = Jobs::run(
        this, [path, pixels] { return previewThumbnail(path, pixels); },
        [this, generation, item](JobResult<std::optional<QImage>>& result) {
            // Without a picture the view stays as it is: the icon at first, the old thumbnail
            // after a resize.
            if (generation != m_previewGeneration || !result.hasValue() || !result.get())
                return;
            if (shownPreview() != m_thumbnailView) {
                showPreviewView(m_thumbnailView);
                m_thumbnailItem = item;
            }
            // Ends the stretching that previewContainerResized switched on.
            m_thumbnailView->setScalesUp(false);
            m_thumbnailView->setImage(*result.get());
            emit previewDidLoad();
        });
}

// MARK: Resizing

void InspectorViewController::previewContainerResized()
{
    // Only a PDF page, a thumbnail and a hex dump are made for a certain size; other previews need
    // no new job.
    if (!m_pdfPath && !m_thumbnailItem && !m_hexItem)
        return;
    const QSize size = m_previewContainer->size();
    // Hex lines depend on the width alone: going from 400 x 300 to 400 x 500 changes nothing,
    // going to 420 x 300 starts the timer.
    if (m_hexItem && size.width() == m_renderedPreviewSize.width())
        return;
    if (size == m_renderedPreviewSize)
        return;
    // The old picture stretches until the new one is drawn.
    m_thumbnailView->setScalesUp(true);
    // Starting a running timer begins its interval again, so a series of quick resizes ends in one
    // redraw instead of many.
    m_resizeTimer.start();
}

void InspectorViewController::rerenderPreview()
{
    if (m_pdfPath)
        renderPDFPage();
    else if (m_thumbnailItem)
        requestThumbnail(*m_thumbnailItem);
    else if (m_hexItem) {
        // A copy is needed: showHexPreview resets m_hexItem through showPreviewView before it
        // reads the item, so a reference into it would be left without its object.
        const FileItem item = *m_hexItem;
        showHexPreview(item);
    }
}

} // namespace Pallesk
