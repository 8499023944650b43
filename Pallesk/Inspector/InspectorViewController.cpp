// The inspector's views, its update flow and the sections of items and selections.
#include "InspectorViewController.h"

#include "AudioCDInfoStore.h"
#include "AudioCDVolumes.h"
#include "AudioControlsView.h"
#include "ByteCountFormatter.h"
#include "ChecksumsSectionView.h"
#include "CoverArt.h"
#include "Defaults.h"
#include "FlippedStackView.h"
#include "InspectorImageView.h"
#include "InspectorPreviewBar.h"
#include "InspectorSectionViews.h"
#include "InspectorTexts.h"
#include "LocalPath.h"
#include "MakeMKVApplication.h"
#include "MovieDiscStores.h"
#include "NotificationCenter.h"
#include "S3VersionsSectionView.h"
#include "SymbolIcons.h"
#include "TextFileEditor.h"
#include "TransferViewStyle.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace Pallesk {

// Wires each service to the program's shared stores and helpers. The disc stores are passed as
// plain pointers and are not owned by the controller.
InspectorViewController::Services InspectorViewController::Services::standard()
{
    Services services;
    services.audioCDVolume = [](const QString& path) -> std::optional<AudioCDVolume> {
        auto volume = AudioCDVolumes::shared().containing(path);
        // The lookup also finds the volume of a path deeper inside it. Only the volume's root may
        // count as the disc, so a folder on a CD is shown as an ordinary folder.
        return volume && volume->rootPath == path ? volume : std::nullopt;
    };
    services.cachedAudioCDInfo = [](const AudioCDVolume& volume) {
        return AudioCDInfoStore::shared().cachedInfo(volume);
    };
    services.audioCDInfo = [](const AudioCDVolume& volume, QObject* receiver,
                              std::function<void(const AudioCDInfo&)> done) {
        AudioCDInfoStore::shared().info(volume, receiver, std::move(done));
    };
    services.looksUpAudioCDsOnline = [] {
        // A setting that was never stored counts as on.
        return Defaults::standard().boolean(QStringLiteral("LooksUpAudioCDsOnline")).value_or(true);
    };
    services.bluRayDiscs = &MovieDiscStores::bluRayDiscs();
    services.dvdDiscs = &MovieDiscStores::dvdDiscs();
    services.loadMediaInfo = [](const QString& path) { return MediaInfo::load(path); };
    // The namespace is needed: inside Services the bare name would find the member of the same
    // name instead of the free function.
    services.loadCoverArt = [](const QString& path, int side) { return Pallesk::loadCoverArt(path, side); };
    services.makeMKVCommand = [] { return MakeMKVApplication::command(); };
    services.openMakeMKV = [] { MakeMKVApplication::open(); };
    return services;
}

InspectorViewController::InspectorViewController(QWidget* parent)
    : InspectorViewController(Services::standard(), parent)
{}

InspectorViewController::InspectorViewController(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    resize(280, 600);
    // Single shot and restarted by every update(), so a quick run of selection changes ends in one
    // showSelection().
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(updateDelayMilliseconds);
    connect(&m_updateTimer, &QTimer::timeout, this, &InspectorViewController::showSelection);
    m_resizeTimer.setSingleShot(true);
    m_resizeTimer.setInterval(resizeDelayMilliseconds);
    connect(&m_resizeTimer, &QTimer::timeout, this, &InspectorViewController::rerenderPreview);
    buildViews();
    observeNotifications();
}

InspectorViewController::~InspectorViewController()
{
    // Must happen in the destructor's body: the text view is a child widget and the editor a
    // member, and both still exist here. They are destroyed only after the body has run.
    endTextEditing();
    releasePlayer();
}

void InspectorViewController::buildViews()
{
    // Widgets are made without a parent and get one when a layout or the scroll area takes them
    // in. Qt's parent chain then deletes them, so the member pointers to them own nothing.
    m_previewContainer = new QWidget;
    m_previewStack = new QStackedLayout(m_previewContainer);
    m_previewStack->setStackingMode(QStackedLayout::StackOne);
    m_emptyPreview = new QWidget;
    m_iconPage = new QWidget;
    auto* iconLayout = new QVBoxLayout(m_iconPage);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    m_iconView = new QLabel;
    m_iconView->setFixedSize(128, 128);
    m_iconView->setAlignment(Qt::AlignCenter);
    iconLayout->addWidget(m_iconView, 0, Qt::AlignCenter);
    m_thumbnailView = new InspectorImageView;
    m_pdfPageView = new InspectorImageView;
    m_pdfPageView->setScalesUp(true);
    m_textView = new QPlainTextEdit;
    m_textView->setReadOnly(true);
    m_textView->setFrameShape(QFrame::Box);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks inside words too, so that long runs without spaces stay within the narrow view, which
    // wraps at its own width.
    m_textView->setWordWrapMode(QTextOption::WrapAnywhere);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(TransferViewStyle::smallFont().pointSizeF());
    m_textView->setFont(mono);
    m_textView->document()->setDocumentMargin(4);
    m_textView->setAccessibleName(QStringLiteral("Preview"));
    // The video view is made with the first film: making one starts the media framework.
    for (QWidget* page : {m_emptyPreview, m_iconPage, static_cast<QWidget*>(m_thumbnailView),
                          static_cast<QWidget*>(m_pdfPageView), static_cast<QWidget*>(m_textView)})
        m_previewStack->addWidget(page);
    m_previewStack->setCurrentWidget(m_emptyPreview);
    // The container's size follows from the layout, so its resize events are the signal that the
    // preview may need rendering again.
    m_previewContainer->installEventFilter(this);

    m_previewBar = new InspectorPreviewBar;
    // The bar's callbacks hold a guarded pointer, which reads as null once the controller is gone;
    // a late call then does nothing.
    const QPointer<InspectorViewController> self(this);
    m_previewBar->onShowsHexChange = [self] {
        if (self)
            self->previewModeDidChange();
    };
    m_previewBar->onEdit = [self] {
        if (self)
            self->startEditing();
    };
    m_previewBar->onDone = [self] {
        if (self)
            self->finishEditing();
    };
    m_previewBar->onRevert = [self] {
        // The editor may be closed already, so it is checked besides the controller.
        if (self && self->m_textFileEditor)
            self->m_textFileEditor->revertChanges();
    };

    m_pageControls = new QWidget;
    auto* pageLayout = new QHBoxLayout(m_pageControls);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(8);
    m_previousPageButton = new QPushButton(SymbolIcons::icon(QStringLiteral("chevron.left")), {});
    m_previousPageButton->setAccessibleName(QStringLiteral("Previous Page"));
    m_previousPageButton->setFlat(true);
    m_nextPageButton = new QPushButton(SymbolIcons::icon(QStringLiteral("chevron.right")), {});
    m_nextPageButton->setAccessibleName(QStringLiteral("Next Page"));
    m_nextPageButton->setFlat(true);
    m_pageLabel = TransferViewStyle::makePlainLabel();
    m_pageLabel->setFont(TransferViewStyle::smallFont());
    TransferViewStyle::setTextColor(m_pageLabel, TransferViewStyle::secondaryTextColor(palette()));
    pageLayout->addWidget(m_previousPageButton);
    pageLayout->addWidget(m_pageLabel);
    pageLayout->addWidget(m_nextPageButton);
    m_pageControls->hide();
    // Both buttons ask for a page relative to the one shown.
    connect(m_previousPageButton, &QPushButton::clicked, this, [this] { showPDFPage(m_pdfPageIndex - 1); });
    connect(m_nextPageButton, &QPushButton::clicked, this, [this] { showPDFPage(m_pdfPageIndex + 1); });

    m_audioControls = new AudioControlsView;

    m_titleLabel = TransferViewStyle::makePlainLabel();
    m_titleLabel->setFont(TransferViewStyle::systemFont(2, QFont::Bold));
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_subtitleLabel = TransferViewStyle::makePlainLabel();
    m_subtitleLabel->setFont(TransferViewStyle::smallFont());
    m_subtitleLabel->setAlignment(Qt::AlignHCenter);
    TransferViewStyle::setTextColor(m_subtitleLabel, TransferViewStyle::secondaryTextColor(palette()));
    m_sectionsStack = new FlippedStackView(18);

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(14, 12, 14, 16);
    stack->setSpacing(6);
    stack->addWidget(m_previewContainer);
    stack->addWidget(m_previewBar);
    stack->addWidget(m_pageControls, 0, Qt::AlignHCenter);
    stack->addWidget(m_audioControls);
    stack->addWidget(m_titleLabel);
    stack->addWidget(m_subtitleLabel);
    stack->addSpacing(12);
    stack->addWidget(m_sectionsStack);
    stack->addStretch(1);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the scroll area, which is why no horizontal scroll bar is
    // needed and labels wrap.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidget(content);
    // The preview's height depends on the size of this area, so its resize events are watched as
    // well.
    m_scrollArea->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    // Gives the preview a first height before any resize event has arrived.
    layOutPreviewContainer();
}

void InspectorViewController::observeNotifications()
{
    NotificationCenter::shared().observe(
        Notifications::volumeWillUnmount, this, [this](const Notification& notification) {
            // A notification without a path gives an empty string, which volumeWillUnmount()
            // ignores.
            volumeWillUnmount(notification.userInfo.value(QStringLiteral("path")).toString());
        });
    // Edits are saved before the program quits.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &InspectorViewController::endTextEditing);
}

void InspectorViewController::layOutPreviewContainer()
{
    // As tall as the inspector, but no taller than 1.42 times its width and no lower than 200. The width is
    // taken as if the scroll bar showed, so that its coming and going never changes the height (which could
    // make it come and go again).
    const int width =
        std::max(0, m_scrollArea->width() - m_scrollArea->verticalScrollBar()->sizeHint().width() - 28);
    // The 28 taken off the width is the content's side margins (14 + 14), and 12 + 16 are its top
    // and bottom margins. With an area of 300 x 800 and a scroll bar of 15, the width is 257, and
    // 257 * 1.42 gives 364, below the 772 available, so 364 is used. An area only 200 high leaves
    // 172, which is raised to 200.
    const int height = std::max(200, std::min(int(width * 1.42), m_scrollArea->height() - 12 - 16));
    m_previewContainer->setFixedHeight(height);
}

// The two resizes form a chain: the scroll area's sets the container's fixed height, and the
// container's own resize then leads to previewContainerResized(). Events are only observed here
// and go on to their widgets.
bool InspectorViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_scrollArea)
            layOutPreviewContainer();
        else if (watched == m_previewContainer)
            previewContainerResized();
    }
    return QWidget::eventFilter(watched, event);
}

void InspectorViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden inspector keeps no open edit.
    endTextEditing();
}

// MARK: Update flow

void InspectorViewController::update(const QList<FileItem>& items, const QString& folderPath,
                                     const FileSystemProviderPtr& provider)
{
    // Only the newest selection is kept; one replaced before the timer fires is never shown.
    m_pending = {items, folderPath, provider};
    m_updateTimer.start();
}

// Runs when the timer fires. Several items are summarised at once from the facts already in the
// list; a single item, or the folder when nothing is selected, first goes through a worker that
// gathers ItemFacts. The worker's result comes back to the main thread and ends in
// showSingleItem() or showError().
void InspectorViewController::showSelection()
{
    // A copy, so that a slot calling update() while this runs cannot change the items in use.
    const Selection selection = m_pending;
    // Raised before any return, so a result still on its way is stale even when nothing new gets
    // loaded. Cancelling alone would not do, as a job may already have finished.
    ++m_selectionGeneration;
    if (m_detailsJob)
        m_detailsJob->cancel();
    m_detailsJob.reset();
    // Without a provider the inspector keeps what it shows.
    if (!selection.provider)
        return;
    if (selection.items.size() == 1) {
        // Selecting the same file again, for example after its list was refreshed, must not close
        // its edit, hence the comparison by path. An edit load with no previewed file counts as
        // one of another file.
        const QString& path = selection.items.first().path;
        // An edit of another file is saved first; a load of another file for editing is dropped.
        if ((m_textFileEditor && m_textFileEditor->path() != path) ||
            (m_editLoad && (!m_previewedFile || m_previewedFile->path != path)))
            endTextEditing();
    } else {
        // No selection or several items leave no single file to edit.
        endTextEditing();
        if (selection.items.size() > 1) {
            hidePreviewBar();
            cancelDiscAndMediaTasks();
            showSelectionSummary(selection.items);
            return;
        }
    }
    // With nothing selected, the pane's folder is treated as the single item.
    const QString path = selection.items.size() == 1 ? selection.items.first().path : selection.folderPath;
    const auto provider = selection.provider;
    const bool isLocal = provider->isLocal();
    // The worker gets copies of all it needs and no pointer to the controller, which belongs to
    // the main thread and may be gone before the job ends.
    const auto audioCDVolume = m_services.audioCDVolume;
    const quint64 generation = m_selectionGeneration;
    m_detailsJob = Jobs::run(
        this,
        [provider, path, isLocal, audioCDVolume] {
            ItemFacts facts{provider->details(path), std::nullopt, false, false};
            if (isLocal && facts.details.item.isDirectory) {
                // The service may be left empty; the folder is then never taken for an audio CD.
                if (audioCDVolume)
                    facts.audioCD = audioCDVolume(path);
                // The first match wins in the order audio CD, Blu-ray, DVD, so at most one kind is
                // set. A disc holding both BDMV and VIDEO_TS folders is shown as a Blu-ray, and
                // later checks are skipped once one has matched.
                facts.isBluRay = !facts.audioCD && BluRayDisc::containsBDMV(path);
                facts.isDVD = !facts.audioCD && !facts.isBluRay && DVDDisc::containsVideoTS(path);
            }
            return facts;
        },
        [this, generation, provider](JobResult<ItemFacts>& result) {
            // Must come before the reset below: for a stale result, m_detailsJob already holds the
            // job of a newer selection, and resetting it would lose that handle.
            if (generation != m_selectionGeneration)
                return;
            m_detailsJob.reset();
            if (result.hasValue()) {
                showSingleItem(result.get(), provider);
                return;
            }
            // A cancelled read is no failure to report; what is shown stays.
            if (isCancellation(result.error()))
                return;
            hidePreviewBar();
            cancelDiscAndMediaTasks();
            showError(errorDescription(result.error()));
        });
}

// The previewed file is forgotten along with the bar, so nothing can go on acting on a file that
// is no longer shown.
void InspectorViewController::hidePreviewBar()
{
    m_previewedFile.reset();
    m_previewBar->hide();
}

// Called before new content is shown, so that late facts of the former item cannot land in it.
// Disc reads are made stale by the raised generation; the media job is cancelled through its
// handle.
void InspectorViewController::cancelDiscAndMediaTasks()
{
    ++m_discGeneration;
    if (m_mediaJob)
        m_mediaJob->cancel();
    m_mediaJob.reset();
}

void InspectorViewController::setTitle(const QString& title, const QString& subtitle)
{
    m_titleLabel->setText(title);
    m_subtitleLabel->setText(subtitle);
}

void InspectorViewController::showSelectionSummary(const QList<FileItem>& items)
{
    // A selection of several items has no preview of its own and shows one common symbol.
    showIcon(SymbolIcons::icon(QStringLiteral("doc.on.doc")));
    const auto summary = InspectorTexts::summary(items);
    setTitle(summary.title, summary.subtitle);
    setSections({InspectorSectionViews::makeSection(summary.section)});
    emit selectionShown();
}

// Fills the inspector for one item, in order: disc displays first, which take over entirely, then
// preview, title, sections and at last the media facts. Each path through it emits
// selectionShown() exactly once.
void InspectorViewController::showSingleItem(const ItemFacts& facts, const FileSystemProviderPtr& provider)
{
    const auto& details = facts.details;
    const auto& item = details.item;
    // The bar stays when this very file is being edited, since it carries the Done and Revert
    // buttons.
    if (!m_textFileEditor || m_textFileEditor->path() != item.path)
        hidePreviewBar();
    cancelDiscAndMediaTasks();
    if (provider->isLocal()) {
        if (facts.audioCD)
            showAudioCD(*facts.audioCD);
        else if (facts.isBluRay)
            showBluRayDisc(item.path);
        else if (facts.isDVD)
            showDVD(item.path);
        // The disc displays bring their own header and sections, so the ordinary ones below must
        // not replace them.
        if (facts.audioCD || facts.isBluRay || facts.isDVD) {
            emit selectionShown();
            return;
        }
    }
    showPreview(item, provider->isLocal());
    const QString kind = m_types.kindName(item);
    // The root of a provider goes by the provider's display name in place of its item name.
    setTitle(item.path == provider->rootPath() ? provider->displayName() : LocalPath::displayText(item.name),
             InspectorTexts::itemSubtitle(details, kind));

    QList<QWidget*> views;
    views.append(InspectorSectionViews::makeSection(
        {QStringLiteral("General"), InspectorTexts::generalRows(details, kind)}));
    // Checked here although permissionRows() copes without permissions: its empty list would leave
    // a heading with no rows.
    if (details.permissions)
        views.append(InspectorSectionViews::makeSection(
            {QStringLiteral("Permissions"), InspectorTexts::permissionRows(details)}));
    if (!details.additionalAttributes.isEmpty()) {
        InspectorSection attributes{details.additionalAttributesTitle, {}};
        for (const auto& attribute : details.additionalAttributes)
            attributes.rows.append({attribute.name, attribute.value});
        views.append(InspectorSectionViews::makeSection(attributes));
    }
    // Gives nothing where versions do not apply. The list holds plain pointers, so the view is
    // released from its owner here.
    if (auto versions = S3VersionsSectionView::makeIfApplicable(item, provider))
        views.append(versions.release());
    // Checksums are offered for files only, and not where the provider lists managed objects.
    if (!item.isDirectory && !provider->listsManagedObjects())
        views.append(new ChecksumsSectionView(item, provider, InspectorSectionViews::minimumLabelWidth));
    setSections(views);
    // Comes after setSections(), which clears the stack: media sections added earlier would be
    // removed again.
    if (provider->isLocal())
        showMediaInfo(item);
    emit selectionShown();
}

void InspectorViewController::showError(const QString& description)
{
    showIcon(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle")));
    // The symbol alone says nothing to a screen reader, so the state is named.
    m_iconView->setAccessibleName(QStringLiteral("Error"));
    setTitle(QStringLiteral("No information available"), {});
    setSections({InspectorSectionViews::makeNoteLabel(description,
                                                      TransferViewStyle::secondaryTextColor(palette()))});
    emit selectionShown();
}

void InspectorViewController::setSections(const QList<QWidget*>& views)
{
    // Goes through a copy of the list, because removing a view changes the stack's own list during
    // the loop.
    for (QWidget* view : QList<QWidget*>(m_sectionsStack->arrangedViews()))
        m_sectionsStack->removeArrangedView(view);
    for (QWidget* view : views)
        m_sectionsStack->addArrangedView(view);
}

// Makes one view per section in the given order, ready for the stack; an empty list gives no
// views.
QList<QWidget*> InspectorViewController::sectionViews(const QList<InspectorSection>& sections) const
{
    QList<QWidget*> views;
    for (const auto& section : sections)
        views.append(InspectorSectionViews::makeSection(section));
    return views;
}

void InspectorViewController::volumeWillUnmount(const QString& volumePath)
{
    // With an empty path the prefix below would be "/" and match every absolute path, ending edits
    // that have nothing to do with the volume.
    if (volumePath.isEmpty())
        return;
    const auto onVolume = [&](const QString& path) {
        // The slash keeps volumes with similar names apart: "/Volumes/Disk" covers
        // "/Volumes/Disk/a.txt" but not "/Volumes/Disk 2/a.txt". An empty path, as when there is
        // no player, is on no volume.
        return !path.isEmpty() && (path == volumePath || path.startsWith(volumePath + u'/'));
    };
    // The edit is saved now, while the volume is still there.
    if (m_textFileEditor && onVolume(m_textFileEditor->path()))
        endTextEditing();
    // What plays from the volume gives way to the icon page, which is then cleared. The title and
    // sections stay as they are until the next selection arrives.
    if (onVolume(m_playerPath)) {
        showPreviewView(m_iconPage);
        m_iconView->clear();
    }
}

} // namespace Pallesk
