// The media sections of audio and video files, and the displays of Blu-ray and DVD folders and audio CDs.
#include "InspectorViewController.h"

#include "CommandRouter.h"
#include "DiscSections.h"
#include "FlippedStackView.h"
#include "InspectorImageView.h"
#include "InspectorSectionViews.h"
#include "InspectorTexts.h"
#include "LanguageNames.h"
#include "LocalPath.h"
#include "MediaInfoSections.h"
#include "ProviderPath.h"
#include "Sheets.h"
#include "SymbolIcons.h"
#include "SystemColors.h"
#include "TransferViewStyle.h"

#ifdef PALLESK_HAS_AUDIO_CD_COMMANDS
#include "AudioCDCommands.h"
#endif

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

#ifdef PALLESK_HAS_AUDIO_CD_COMMANDS
// The audio-CD display's Import buttons send the audio-CD commands, answered by the pane; a build without
// them shows the disc without the buttons.
constexpr bool importsAudioCDs = true;
using AudioCDCommands::importAudioCD;
using AudioCDCommands::importAudioCDTrack;
#else
// Import buttons are guarded by a plain "if", whose body is compiled even when this is false. The
// two command names below must therefore exist in this build as well.
constexpr bool importsAudioCDs = false;
const QString importAudioCD;
const QString importAudioCDTrack;
#endif

// For labels only: lookups and jobs keep using the path itself, not this text.
QString folderDisplayName(const QString& path)
{
    return LocalPath::displayText(ProviderPath::lastComponent(path));
}

QIcon folderIcon()
{
    return QFileIconProvider().icon(QFileIconProvider::Folder);
}

// Sends a command down the responder chain from the inspector, as a menu item would; the browser window
// hands it to the active pane.
void sendCommand(const QString& id, QWidget* sender, int tag)
{
    // The tag carries the track number when a single track is imported and 0 when the whole CD is.
    // The sender is both recorded in the command and the widget where the search for a handler
    // starts.
    Command command;
    command.id = id;
    command.sender = sender;
    command.tag = tag;
    CommandRouter::shared().perform(command, sender);
}

} // namespace

// MARK: Media sections

void InspectorViewController::showMediaInfo(const FileItem& item)
{
    // A file whose contents are not on this machine is left alone, since its media data cannot be
    // read from here yet.
    if (item.isFolder() || item.cloudStatus == FileCloudStatus::notDownloaded)
        return;
    if (!MediaInfo::canRead(item.pathExtension()) || !m_services.loadMediaInfo)
        return;
    // The generation as it stands now. The answer comes later, and if the number has moved on by
    // then, it belongs to a display that is gone and is dropped.
    const quint64 generation = m_discGeneration;
    // Copied, so that the worker's function holds what it needs and never reaches into the
    // controller from another thread.
    const auto load = m_services.loadMediaInfo;
    const QString path = item.path;
    const auto size = item.sizeInBytes;
    m_mediaJob = Jobs::run(
        this, [load, path] { return load(path); },
        [this, generation, size](JobResult<std::optional<MediaInfo>>& result) {
            // The order matters: a result is asked for its value only once it is known to have
            // one. A stale, failed or cancelled job, or a file without media data, leaves the
            // display as it is.
            if (generation != m_discGeneration || !result.hasValue() || !result.get())
                return;
            const auto sections = MediaInfoSections::sections(*result.get(), size, languageName);
            // The sections go in behind the stack's first view, in their own order: with A, B, C
            // in the stack and X, Y new, the result is A, X, Y, B, C. The index is capped at the
            // current count, so an empty stack takes X at 0 and Y at 1.
            int position = 1;
            for (auto* view : sectionViews(sections)) {
                m_sectionsStack->insertArrangedView(
                    std::min<int>(int(m_sectionsStack->arrangedViews().size()), position), view);
                ++position;
            }
            emit contentDidChange();
        });
}

// MARK: Audio CDs

void InspectorViewController::showAudioCD(const AudioCDVolume& volume)
{
    // The service is optional; without it the disc counts as not looked up yet.
    const auto cached =
        m_services.cachedAudioCDInfo ? m_services.cachedAudioCDInfo(volume) : std::optional<AudioCDInfo>();
    // Drawn at once from what is known, so that the tracks show while a lookup is still running.
    renderAudioCD(volume, cached);
    // A cached answer ends it here. Otherwise the online lookup needs both the service and an
    // explicit yes from the setting; a missing setting counts as no. Each function is tested
    // before it is called.
    if (cached || !m_services.audioCDInfo || !m_services.looksUpAudioCDsOnline ||
        !m_services.looksUpAudioCDsOnline())
        return;
    const quint64 generation = m_discGeneration;
    // The volume is captured by value, because the caller's reference may be gone by the time the
    // answer comes. The info then replaces the first drawing, unless another display has taken
    // over.
    m_services.audioCDInfo(volume, this, [this, generation, volume](const AudioCDInfo& info) {
        if (generation == m_discGeneration)
            renderAudioCD(volume, info);
    });
}

// Runs once or twice for a disc, first with cached info or none and then with the looked-up info,
// so it builds the picture, the titles and the sections anew each time.
void InspectorViewController::renderAudioCD(const AudioCDVolume& volume,
                                            const std::optional<AudioCDInfo>& info)
{
    QImage cover;
    if (info && info->coverJPEGData)
        cover.loadFromData(*info->coverJPEGData);
    // Missing picture data and data that cannot be decoded both leave the image null, so this one
    // test covers both and the icon steps in.
    if (!cover.isNull()) {
        showPreviewView(m_thumbnailView);
        m_thumbnailView->setScalesUp(true);
        m_thumbnailView->setImage(cover);
    } else {
        // The folder icon is the fallback for a theme that has no disc icon.
        showIcon(QIcon::fromTheme(QStringLiteral("media-optical-audio"), folderIcon()));
    }
    setTitle(DiscSections::audioCDTitle(volume, info), DiscSections::audioCDSubtitle(volume, info));

    // The container is made in every build, since the note below belongs to the display even when
    // there is no button.
    auto* importStack = new QWidget;
    auto* importLayout = new QVBoxLayout(importStack);
    importLayout->setContentsMargins(0, 0, 0, 0);
    importLayout->setSpacing(6);
    if (importsAudioCDs) {
        auto* importButton = new QPushButton(QStringLiteral("Import CD\u2026"));
        // The button itself is the sender, so the command starts its way up from the button's
        // place in the window.
        connect(importButton, &QPushButton::clicked, this,
                [importButton] { sendCommand(importAudioCD, importButton, 0); });
        importLayout->addWidget(importButton, 0, Qt::AlignLeft);
    }
    // Credits the online source only when a release was found; info without a release still shows
    // the disc's own track names.
    importLayout->addWidget(InspectorSectionViews::makeNoteLabel(
        info && info->release ? QStringLiteral("Album info from MusicBrainz")
                              : QStringLiteral("Track names from the disc"),
        TransferViewStyle::secondaryTextColor(palette())));
    setSections({tracksSection(volume, info), importStack});
    emit contentDidChange();
}

QWidget* InspectorViewController::tracksSection(const AudioCDVolume& volume,
                                                const std::optional<AudioCDInfo>& info)
{
    auto* view = new QWidget;
    auto* stack = new QVBoxLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(InspectorSectionViews::makeTitleLabel(QStringLiteral("Tracks")));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(8);
    const QFont font = TransferViewStyle::smallFont();
    const QColor secondary = TransferViewStyle::secondaryTextColor(palette());
    // Each track takes one grid row: number, title, length and, where importing is built in, a
    // button.
    for (int row = 0; row < volume.tracks.size(); ++row) {
        const auto& track = volume.tracks[row];
        auto* number = TransferViewStyle::makePlainLabel();
        number->setText(QString::number(track.number));
        number->setFont(font);
        TransferViewStyle::setTextColor(number, secondary);
        const QString title = DiscSections::trackTitle(track, info);
        auto* titleLabel = TransferViewStyle::makePlainLabel();
        titleLabel->setText(title);
        titleLabel->setFont(font);
        titleLabel->setToolTip(TransferViewStyle::plainToolTip(title));
        // With its width ignored, a long title cannot force the inspector wider. It takes the
        // space that the column stretch below leaves it, and the tooltip holds the full text.
        titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* length = TransferViewStyle::makePlainLabel();
        // The length comes from the table of contents by track number. A track without one gets an
        // empty label, so the row keeps its columns.
        const auto duration = volume.tableOfContents.durationOfTrack(track.number);
        length->setText(duration ? InspectorTexts::formattedDuration(*duration) : QString());
        length->setFont(font);
        TransferViewStyle::setTextColor(length, secondary);
        grid->addWidget(number, row, 0, Qt::AlignRight);
        grid->addWidget(titleLabel, row, 1);
        grid->addWidget(length, row, 2, Qt::AlignRight);
        if (!importsAudioCDs)
            continue;
        auto* button = new QToolButton;
        const QString description = QStringLiteral("Import \u201C") + title + QStringLiteral("\u201D\u2026");
        button->setIcon(SymbolIcons::icon(QStringLiteral("arrow.down.circle")));
        button->setAutoRaise(true);
        // The button shows only an icon, so this name is what a screen reader has to tell one
        // track's button from the next.
        button->setAccessibleName(description);
        button->setToolTip(TransferViewStyle::plainToolTip(description));
        button->setFixedWidth(18 + 4);
        // Copied out, since the track is a reference into the caller's volume and the click comes
        // long after this method has returned.
        const int trackNumber = track.number;
        connect(button, &QToolButton::clicked, this,
                [button, trackNumber] { sendCommand(importAudioCDTrack, button, trackNumber); });
        grid->addWidget(button, row, 3, Qt::AlignCenter);
    }
    grid->setColumnStretch(1, 1);
    stack->addLayout(grid);
    return view;
}

// MARK: Movie discs

void InspectorViewController::showReadingDisc(const QString& path)
{
    // Stands in while the disc is read. The empty section list keeps rows of an earlier display
    // from showing under the new title.
    showIcon(folderIcon());
    setTitle(folderDisplayName(path), QStringLiteral("Reading the disc\u2026"));
    setSections({});
}

void InspectorViewController::showBluRayDisc(const QString& path)
{
    auto* store = m_services.bluRayDiscs;
    if (!store)
        return;
    // A disc that the store has already read is drawn straight away, without the reading notice or
    // a request.
    if (const auto found = store->discsByRootPath().constFind(path);
        found != store->discsByRootPath().constEnd()) {
        renderBluRayDisc(*found, path);
        return;
    }
    showReadingDisc(path);
    const quint64 generation = m_discGeneration;
    store->disc(path, this, [this, generation, path](const std::optional<BluRayDisc>& disc) {
        if (generation != m_discGeneration)
            return;
        // On failure the icon and title set by the reading notice stay. Only the subtitle changes,
        // to the plain kind of disc, so that it no longer says that reading goes on.
        if (disc)
            renderBluRayDisc(*disc, path);
        else {
            m_subtitleLabel->setText(QStringLiteral("Blu-ray"));
            emit contentDidChange();
        }
    });
}

void InspectorViewController::renderBluRayDisc(const BluRayDisc& disc, const QString& path)
{
    const quint64 generation = m_discGeneration;
    // Shown first and replaced if the artwork job below delivers a picture; it stays when no
    // artwork can be decoded.
    showIcon(folderIcon());
    const QStringList artwork = disc.artworkPaths;
    if (!artwork.isEmpty()) {
        // The artwork fills the preview area, so it is checked against the preview's generation;
        // the disc's generation guards the sections instead.
        const quint64 previewGeneration = m_previewGeneration;
        m_previewJob = Jobs::run(
            this,
            [artwork]() -> std::optional<QImage> {
                // The first picture that decodes wins: if the first of three is broken and the
                // second is good, the third is never opened.
                for (const auto& picture : artwork) {
                    QImageReader reader(picture);
                    QImage image = reader.read();
                    if (!image.isNull())
                        return image;
                }
                return std::nullopt;
            },
            [this, previewGeneration](JobResult<std::optional<QImage>>& result) {
                if (previewGeneration != m_previewGeneration || !result.hasValue() || !result.get())
                    return;
                showPreviewView(m_thumbnailView);
                m_thumbnailView->setScalesUp(true);
                m_thumbnailView->setImage(*result.get());
            });
    }
    // The disc's own title is optional; the folder's name stands in for it.
    setTitle(disc.title ? *disc.title : folderDisplayName(path), DiscSections::bluRaySubtitle(disc));
    setSections(sectionViews(DiscSections::bluRaySections(disc, languageName)));
    // Called after the sections are set, because the hand-off is appended to the end of the same
    // stack.
    addDiscCopyHandOff(generation);
    emit contentDidChange();
}

void InspectorViewController::showDVD(const QString& path)
{
    auto* store = m_services.dvdDiscs;
    if (!store)
        return;
    // Works as for a Blu-ray, with the DVD store: a disc already read is drawn at once, another
    // one after the reading notice.
    if (const auto found = store->discsByRootPath().constFind(path);
        found != store->discsByRootPath().constEnd()) {
        renderDVD(*found, path);
        return;
    }
    showReadingDisc(path);
    const quint64 generation = m_discGeneration;
    store->disc(path, this, [this, generation, path](const std::optional<DVDDisc>& disc) {
        if (generation != m_discGeneration)
            return;
        if (disc)
            renderDVD(*disc, path);
        else {
            m_subtitleLabel->setText(QStringLiteral("DVD"));
            emit contentDidChange();
        }
    });
}

// Unlike a Blu-ray, a DVD starts no artwork job and has its title made from the folder's name.
void InspectorViewController::renderDVD(const DVDDisc& disc, const QString& path)
{
    showIcon(folderIcon());
    setTitle(DiscSections::dvdTitle(folderDisplayName(path)), DiscSections::dvdSubtitle(disc));
    setSections(sectionViews(DiscSections::dvdSections(disc, languageName)));
    addDiscCopyHandOff(m_discGeneration);
    emit contentDidChange();
}

void InspectorViewController::addDiscCopyHandOff(quint64 discGeneration)
{
    // Whether the program is installed is read on a worker; the hand-off joins the sections when it is.
    const auto lookup = m_services.makeMKVCommand;
    if (!lookup)
        return;
    // The job's handle is not kept here, so nothing in this class cancels it; the generation check
    // below is what keeps a late answer off another disc's display.
    Jobs::run(
        this, [lookup] { return lookup().has_value(); },
        [this, discGeneration](JobResult<bool>& result) {
            // A program that is not installed gives false and adds nothing, so the button appears
            // only where it has something to open.
            if (discGeneration != m_discGeneration || !result.hasValue() || !result.get())
                return;
            auto* handOff = new QWidget;
            handOff->setObjectName(QStringLiteral("discCopyHandOff"));
            auto* layout = new QVBoxLayout(handOff);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(6);
            auto* button = new QPushButton(QStringLiteral("Open in MakeMKV"));
            connect(button, &QPushButton::clicked, this, &InspectorViewController::openInMakeMKV);
            layout->addWidget(button, 0, Qt::AlignLeft);
            layout->addWidget(InspectorSectionViews::makeNoteLabel(
                QStringLiteral("MakeMKV reads the disc and makes the copies."),
                TransferViewStyle::secondaryTextColor(palette())));
            m_sectionsStack->addArrangedView(handOff);
            emit contentDidChange();
        });
}

void InspectorViewController::openInMakeMKV()
{
    const auto open = m_services.openMakeMKV;
    if (!open)
        return;
    // The answer may come after the inspector has closed, so the pointer is tested before its
    // window is used for the error sheet.
    const QPointer<InspectorViewController> self(this);
    Jobs::run(
        this, [open] { open(); },
        [self](JobResult<void>& result) {
            // Success needs no message, and a cancelled job is no error to report.
            if (self && !result.hasValue() && !isCancellation(result.error()))
                Sheets::presentError(self->window(), result.error());
        });
}

} // namespace Pallesk
