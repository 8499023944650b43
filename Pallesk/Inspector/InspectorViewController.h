#pragma once

#include "AudioCDInfo.h"
#include "AudioCDVolume.h"
#include "BluRayDisc.h"
#include "DVDDisc.h"
#include "FileDetails.h"
#include "FileItem.h"
#include "FileSystemProvider.h"
#include "FileTypeResolver.h"
#include "InspectorSection.h"
#include "Jobs.h"
#include "MediaInfo.h"
#include "MovieDiscStore.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAudioOutput;
class QFile;
class QLabel;
class QMediaPlayer;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVideoWidget;

namespace Pallesk {

class AudioControlsView;
class FlippedStackView;
class InspectorImageView;
class InspectorPreviewBar;
class TextFileEditor;

// The inspector's info page: for the active pane's selection a preview (text, hex, a PDF page, a picture, a
// player, or the icon), a title, a subtitle and sections of facts; with nothing selected the pane's folder;
// with several items a summary. Discs and audio CDs of this computer get displays of their own, media files
// media sections. Small text files are edited in place.
//
// Flow: update() waits 0.12 s for the selection to settle (each call restarts the wait), then reads the
// item's details (and, for this computer, whether it is a disc) on a worker; the result is shown only when
// no newer selection came meanwhile. Every read (details, previews, discs, media facts) runs on a worker and
// is dropped when superseded (generation numbers per task). Files of other sources are never read: they show
// their icon. Main thread only.
class InspectorViewController : public QWidget {
    Q_OBJECT
public:
    // The services of the media and disc displays; tests put their own in.
    struct Services {
        // Blocking (runs on a worker).
        std::function<std::optional<AudioCDVolume>(const QString& rootPath)> audioCDVolume;
        std::function<std::optional<AudioCDInfo>(const AudioCDVolume&)> cachedAudioCDInfo;
        std::function<void(const AudioCDVolume&, QObject* receiver, std::function<void(const AudioCDInfo&)>)>
            audioCDInfo;
        std::function<bool()> looksUpAudioCDsOnline;
        MovieDiscStore<BluRayDisc>* bluRayDiscs = nullptr;
        MovieDiscStore<DVDDisc>* dvdDiscs = nullptr;
        // Blocking.
        std::function<std::optional<MediaInfo>(const QString& path)> loadMediaInfo;
        // Blocking.
        std::function<std::optional<QImage>(const QString& path, int maxSide)> loadCoverArt;
        // Blocking: the command that starts the disc-copy program, none when it is not installed.
        std::function<std::optional<QList<QByteArray>>()> makeMKVCommand;
        // Blocking.
        std::function<void()> openMakeMKV;

        [[nodiscard]] static Services standard();
    };

    static constexpr int updateDelayMilliseconds = 120;
    static constexpr int resizeDelayMilliseconds = 150;
    static constexpr qint64 previewByteLimit = 65'536;

    explicit InspectorViewController(QWidget* parent = nullptr);
    explicit InspectorViewController(Services services, QWidget* parent = nullptr);
    ~InspectorViewController() override;

    // The active pane's selection (in selection order), its folder and its provider.
    void update(const QList<FileItem>& items, const QString& folderPath,
                const FileSystemProviderPtr& provider);
    // Saves and closes the in-place editor, if one is open.
    void endTextEditing();

    // The views, for tests and accessibility checks.
    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QLabel* subtitleLabel() const { return m_subtitleLabel; }
    [[nodiscard]] FlippedStackView* sectionsStack() const { return m_sectionsStack; }
    [[nodiscard]] QWidget* shownPreview() const;
    [[nodiscard]] QLabel* iconView() const { return m_iconView; }
    [[nodiscard]] InspectorImageView* thumbnailView() const { return m_thumbnailView; }
    [[nodiscard]] InspectorImageView* pdfPageView() const { return m_pdfPageView; }
    [[nodiscard]] QPlainTextEdit* textView() const { return m_textView; }
    // Made with the first film shown.
    [[nodiscard]] QVideoWidget* videoView() const { return m_videoView; }
    [[nodiscard]] AudioControlsView* audioControlsView() const { return m_audioControls; }
    [[nodiscard]] QMediaPlayer* player() const { return m_player.get(); }
    [[nodiscard]] InspectorPreviewBar* previewBar() const { return m_previewBar; }
    [[nodiscard]] QWidget* pageControls() const { return m_pageControls; }
    [[nodiscard]] QLabel* pageLabel() const { return m_pageLabel; }
    [[nodiscard]] QPushButton* previousPageButton() const { return m_previousPageButton; }
    [[nodiscard]] QPushButton* nextPageButton() const { return m_nextPageButton; }
    [[nodiscard]] QWidget* previewContainer() const { return m_previewContainer; }
    [[nodiscard]] TextFileEditor* textFileEditor() const { return m_textFileEditor.get(); }
    // The bytes per line of the hex dump shown; 0 without one.
    [[nodiscard]] int hexBytesPerLine() const { return m_hexItem ? m_hexBytesPerLine : 0; }

Q_SIGNALS:
    // The selection's header and sections are shown (previews and some sections follow).
    void selectionShown();
    // A preview's content landed.
    void previewDidLoad();
    // Sections or a disc's facts that follow the selection landed.
    void contentDidChange();

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Selection {
        QList<FileItem> items;
        QString folderPath;
        FileSystemProviderPtr provider;
    };
    // What a worker learns about one item before it is shown.
    struct ItemFacts {
        FileDetails details;
        std::optional<AudioCDVolume> audioCD;
        bool isBluRay = false;
        bool isDVD = false;
    };

    void buildViews();
    void observeNotifications();
    void layOutPreviewContainer();

    // The update flow.
    void showSelection();
    void showSelectionSummary(const QList<FileItem>& items);
    void showSingleItem(const ItemFacts& facts, const FileSystemProviderPtr& provider);
    void showError(const QString& description);
    void setSections(const QList<QWidget*>& views);
    void setTitle(const QString& title, const QString& subtitle);
    void cancelDiscAndMediaTasks();
    void hidePreviewBar();
    void volumeWillUnmount(const QString& volumePath);

    // Previews.
    void showPreview(const FileItem& item, bool isLocal);
    void showPreviewView(QWidget* view, bool keepsAudio = false);
    void showIcon(const QIcon& icon);
    [[nodiscard]] QIcon placeholderIcon(const FileItem& item);
    void showTextPreview(const FileItem& item);
    void showHexPreview(const FileItem& item);
    [[nodiscard]] int hexColumns() const;
    void showPDFPreview(const FileItem& item);
    void showPDFPage(int index);
    void renderPDFPage();
    void showAudioPreview(const FileItem& item);
    void showVideoPreview(const FileItem& item);
    void makePlayer(const QString& path);
    void releasePlayer();
    void showThumbnailPreview(const FileItem& item);
    void requestThumbnail(const FileItem& item);
    void previewContainerResized();
    void rerenderPreview();
    [[nodiscard]] QSize renderPixelSize() const;

    // The preview bar and editing.
    void preparePreviewBar(const FileItem& item);
    void previewModeDidChange();
    void startEditing();
    // Done: editing ends, and a file whose last save was refused shows again what it holds.
    void finishEditing();
    // Ends editing; answers whether the text view was left with text that its file does not hold.
    bool endEditing();
    // Answers the same of one editor; an editor waiting for the user's answer shows the file again itself.
    bool closeEditor(std::unique_ptr<TextFileEditor> editor);
    // The previewed file shown again from disk, while it is the one previewed and no editor is open.
    void showPreviewedFileAgain(const QString& path);

    // Media, discs and CDs.
    void showMediaInfo(const FileItem& item);
    void showAudioCD(const AudioCDVolume& volume);
    void renderAudioCD(const AudioCDVolume& volume, const std::optional<AudioCDInfo>& info);
    void showBluRayDisc(const QString& path);
    void renderBluRayDisc(const BluRayDisc& disc, const QString& path);
    void showDVD(const QString& path);
    void renderDVD(const DVDDisc& disc, const QString& path);
    void showReadingDisc(const QString& path);
    void addDiscCopyHandOff(quint64 discGeneration);
    void openInMakeMKV();
    [[nodiscard]] QList<QWidget*> sectionViews(const QList<InspectorSection>& sections) const;
    [[nodiscard]] QWidget* tracksSection(const AudioCDVolume& volume, const std::optional<AudioCDInfo>& info);

    Services m_services;
    FileTypeResolver m_types;

    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_previewContainer = nullptr;
    QStackedLayout* m_previewStack = nullptr;
    QWidget* m_emptyPreview = nullptr;
    QWidget* m_iconPage = nullptr;
    QLabel* m_iconView = nullptr;
    InspectorImageView* m_thumbnailView = nullptr;
    InspectorImageView* m_pdfPageView = nullptr;
    QPlainTextEdit* m_textView = nullptr;
    QVideoWidget* m_videoView = nullptr;
    InspectorPreviewBar* m_previewBar = nullptr;
    QWidget* m_pageControls = nullptr;
    QPushButton* m_previousPageButton = nullptr;
    QPushButton* m_nextPageButton = nullptr;
    QLabel* m_pageLabel = nullptr;
    AudioControlsView* m_audioControls = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_subtitleLabel = nullptr;
    FlippedStackView* m_sectionsStack = nullptr;

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audioOutput;
    std::unique_ptr<QFile> m_playerFile;
    QString m_playerPath;

    // The PDF shown: its path and page count.
    std::optional<QString> m_pdfPath;
    int m_pdfPageCount = 0;
    int m_pdfPageIndex = 0;
    std::optional<FileItem> m_thumbnailItem;
    std::optional<FileItem> m_hexItem;
    int m_hexBytesPerLine = 16;
    QSize m_renderedPreviewSize;
    QTimer m_resizeTimer;

    std::optional<FileItem> m_previewedFile;
    std::unique_ptr<TextFileEditor> m_textFileEditor;
    std::optional<JobHandle> m_editLoad;

    Selection m_pending;
    QTimer m_updateTimer;
    std::optional<JobHandle> m_detailsJob;
    std::optional<JobHandle> m_previewJob;
    std::optional<JobHandle> m_mediaJob;
    quint64 m_selectionGeneration = 0;
    quint64 m_previewGeneration = 0;
    quint64 m_discGeneration = 0;
};

} // namespace Pallesk
