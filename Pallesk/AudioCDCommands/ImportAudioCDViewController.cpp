/*
 * Shows the import sheet for a CD and turns its controls into an AudioCDImport, which is passed to
 * the start handler when the user confirms. The sheet opens with whatever the info store has
 * cached; if that holds no release and lookups are on, it asks the store and refreshes header and
 * notes when the answer comes. Texts and the final import are both built by makeImport() from the
 * controls' present state, so no second copy of the choices has to be kept in step. Defaults
 * supply the starting values and take the user's choices back.
 */
#include "ImportAudioCDViewController.h"

#include "AudioCDInfoStore.h"
#include "Defaults.h"
#include "ProviderPath.h"
#include "TransferViewStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

constexpr int coverSide = 64;

// Minutes are not broken into hours, and fractions are dropped: 185.7 seconds give "3:05", 3725
// give "62:05". Negative input counts as 0.
QString playingTime(double seconds)
{
    const auto whole = qint64(std::max(0.0, seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// The cover fitted into the cover view, its corners rounded.
QPixmap roundedCover(const QImage& cover, qreal scale)
{
    // Drawn in device pixels to stay sharp: at scale 2 the box is 128 × 128, and a 600 × 300 cover
    // becomes 128 × 64.
    const QImage fitted =
        cover.scaled(QSize(coverSide, coverSide) * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap rounded(fitted.size());
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(fitted.size())), 4 * scale, 4 * scale);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, fitted);
    painter.end();
    // Set after the painting, as the painter would otherwise scale its coordinates once more. At
    // scale 2 it makes 128 pixels show as 64.
    rounded.setDevicePixelRatio(scale);
    return rounded;
}

// A wrapping label of a fixed width. A grid asks for its height at the width of its cell, which may be wider
// than the label can be: the height is that of the lines at the label's own width, so a note that wraps to
// two lines gets the room for two.
class NoteLabel : public QLabel {
public:
    [[nodiscard]] int heightForWidth(int width) const override
    {
        return QLabel::heightForWidth(std::min(width, maximumWidth()));
    }
};

QLabel* noteLabel(int width, const QPalette& palette)
{
    auto* label = new NoteLabel;
    label->setWordWrap(true);
    label->setFont(TransferViewStyle::smallFont());
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, TransferViewStyle::secondaryTextColor(palette));
    label->setPalette(colors);
    // The fixed width is also the maximumWidth() that NoteLabel goes by: in a cell 340 wide, a
    // label of 300 works out its height at 300.
    label->setFixedWidth(width);
    return label;
}

} // namespace

// The initializer of m_info reads m_store and m_volume, so both must be declared before it in the
// class. The controls are made before the layout places them and before header and notes are
// filled; the lookup comes last, as its answer writes to them.
ImportAudioCDViewController::ImportAudioCDViewController(AudioCDVolume volume,
                                                         std::optional<QSet<int>> trackNumbers,
                                                         QWidget* parent, AudioCDInfoStore* store,
                                                         Defaults* defaults)
    : QDialog(parent), m_volume(std::move(volume)), m_trackNumbers(std::move(trackNumbers)),
      m_store(store ? *store : AudioCDInfoStore::shared()),
      m_defaults(defaults ? *defaults : Defaults::standard()),
      m_info(m_store.cachedInfo(m_volume).value_or(AudioCDInfo{}))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Import CD"));
    configureControls();
    layoutControls();
    updateHeader();
    updateNotes();
    startLookup();
}

ImportAudioCDViewController::~ImportAudioCDViewController() = default;

// Import, Cancel and Escape all come through here, by way of QDialog's accept and reject.
void ImportAudioCDViewController::done(int result)
{
    // Deleting a null receiver does nothing, so this also holds when no lookup was started;
    // clearing the pointer keeps a second call from deleting it twice.
    delete m_lookupReceiver;
    m_lookupReceiver = nullptr;
    m_isLookingUp = false;
    QDialog::done(result);
}

QString ImportAudioCDViewController::defaultDestination()
{
    // The Music location can be empty or name a folder that does not exist; the home folder then
    // serves.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return ProviderPath::normalize(music);
    return ProviderPath::normalize(QDir::homePath());
}

void ImportAudioCDViewController::configureControls()
{
    m_coverView = new QLabel;
    m_coverView->setFixedSize(coverSide, coverSide);
    m_coverView->setAlignment(Qt::AlignCenter);
    m_coverView->setAccessibleName(QStringLiteral("Album cover"));
    m_titleLabel = new QLabel;
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    // Names come from the disc or the lookup; as plain text, a title with "<b>" in it is shown as
    // written and not read as markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_subtitleLabel = new QLabel;
    m_subtitleLabel->setTextFormat(Qt::PlainText);
    QPalette secondary = m_subtitleLabel->palette();
    secondary.setColor(QPalette::WindowText, TransferViewStyle::secondaryTextColor(palette()));
    m_subtitleLabel->setPalette(secondary);
    auto* spinner = new QProgressBar;
    // A range of 0 to 0 turns the bar into a busy indicator, as the lookup has no measurable
    // progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(32, 8);
    spinner->setToolTip(QStringLiteral("Looking up the album"));
    spinner->hide();
    m_lookupIndicator = spinner;

    m_formatPopUp = new QComboBox;
    for (const AudioFileFormat format : allAudioFileFormats())
        m_formatPopUp->addItem(displayName(format), rawValue(format));
    const auto stored = audioFileFormat(m_defaults.string(formatKey).value_or(QString()));
    // Selected before the signal is connected: formatChanged would otherwise run now, write the
    // setting and reach for the note labels, which are made further down. A missing or unknown
    // stored format selects the first row.
    m_formatPopUp->setCurrentIndex(stored ? int(allAudioFileFormats().indexOf(*stored)) : 0);
    m_formatPopUp->setFixedWidth(200);
    connect(m_formatPopUp, &QComboBox::currentIndexChanged, this,
            &ImportAudioCDViewController::formatChanged);

    m_destinationControl = new QLineEdit;
    m_destinationControl->setAccessibleName(QStringLiteral("Destination folder"));
    // A remembered folder that is gone by now, say on an unplugged disk, gives way to the default
    // one.
    const auto storedFolder = m_defaults.string(destinationKey);
    m_destinationControl->setText(storedFolder && !storedFolder->isEmpty() && QFileInfo(*storedFolder).isDir()
                                      ? *storedFolder
                                      : defaultDestination());
    m_chooseButton = new QPushButton(QStringLiteral("Choose\u2026"));
    connect(m_chooseButton, &QPushButton::clicked, this, &ImportAudioCDViewController::chooseDestination);

    m_foldersCheckbox = new QCheckBox(QStringLiteral("Put the tracks in Artist and Album folders"));
    m_foldersCheckbox->setChecked(m_defaults.boolean(usesFoldersKey).value_or(true));

    m_formatNoteLabel = noteLabel(300, palette());
    m_sourceNoteLabel = noteLabel(380, palette());

    m_importButton = new QPushButton(QStringLiteral("Import"));
    m_importButton->setDefault(true);
    m_importButton->setAutoDefault(true);
    connect(m_importButton, &QPushButton::clicked, this, &ImportAudioCDViewController::importCD);
}

void ImportAudioCDViewController::layoutControls()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(20, 20, 20, 20);
    main->setSpacing(16);
    // The layout sets the dialog's size: the user cannot change it, and it follows when a note
    // wraps to another line.
    main->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(m_coverView, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_subtitleLabel);
    header->addLayout(texts, 1);
    header->addWidget(m_lookupIndicator, 0, Qt::AlignVCenter);
    main->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Format:")), 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_formatPopUp, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_formatNoteLabel, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Save to:")), 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* destination = new QHBoxLayout;
    destination->setSpacing(8);
    // Field, gap and button together take the 300 of the format note above: a button 90 wide
    // leaves 300 - 8 - 90 = 202 for the field.
    m_destinationControl->setFixedWidth(300 - 8 - m_chooseButton->sizeHint().width());
    destination->addWidget(m_destinationControl);
    destination->addWidget(m_chooseButton);
    grid->addLayout(destination, 2, 1);
    grid->addWidget(m_foldersCheckbox, 3, 1);
    main->addLayout(grid);

    main->addWidget(m_sourceNoteLabel);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    // Push buttons in a dialog are auto-default; without this, Cancel would take the Return key
    // from Import whenever it has the focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addWidget(m_importButton);
    main->addLayout(buttons);
    // The source note's 380 plus the left and right margins of 20 each, 420 in all.
    setFixedWidth(380 + 40);
}

QString ImportAudioCDViewController::titleText(const AudioCDImport& import)
{
    const qsizetype count = import.selectedTracks().size();
    // On a disc of 12 tracks, all 12 give the album's title, one gives that track's title, and 3
    // give "Import 3 Tracks from" with the album's title.
    if (count == import.volume.tracks.size() || count == 1)
        return QStringLiteral("Import \u201c") + import.subject() + u'\u201d';
    const QString album = import.info.release ? import.info.release->title : import.volume.name;
    return QStringLiteral("Import %1 Tracks from \u201c").arg(count) + album + u'\u201d';
}

QString ImportAudioCDViewController::subtitleText(const AudioCDImport& import)
{
    const auto selected = import.selectedTracks();
    // A track whose length the table of contents does not give adds 0, so the sum can fall short
    // of the real playing time.
    double seconds = 0;
    for (const auto& track : selected)
        seconds += import.volume.tableOfContents.durationOfTrack(track.number).value_or(0);
    const QString count =
        selected.size() == 1 ? QStringLiteral("1 track") : QStringLiteral("%1 tracks").arg(selected.size());
    // With a release the line reads like "Artist — 3 tracks, 12:05", without one just "3 tracks,
    // 12:05".
    QStringList parts;
    if (import.info.release)
        parts.append(import.info.release->artist);
    parts.append(count + QStringLiteral(", ") + playingTime(seconds));
    return parts.join(QStringLiteral(" \u2014 "));
}

void ImportAudioCDViewController::updateHeader()
{
    // The header is worked out from the same kind of plan that Import hands over, so count and
    // titles match what will be imported.
    const AudioCDImport import = makeImport();
    m_titleLabel->setText(titleText(import));
    m_subtitleLabel->setText(subtitleText(import));
    QImage cover;
    // Bytes that do not decode leave the image null, and the disc icon is shown just as for a
    // missing cover.
    if (m_info.coverJPEGData)
        cover.loadFromData(*m_info.coverJPEGData);
    const qreal scale = devicePixelRatioF();
    if (!cover.isNull()) {
        m_coverView->setPixmap(roundedCover(cover, scale));
        m_coverView->setProperty("showsCover", true);
    } else {
        const QIcon icon = QIcon::fromTheme(QStringLiteral("media-optical-audio"),
                                            QIcon::fromTheme(QStringLiteral("media-optical")));
        m_coverView->setPixmap(icon.pixmap(QSize(coverSide, coverSide)));
        m_coverView->setProperty("showsCover", false);
    }
}

// The texts depend on the chosen format and on whether a cover is known, so this has to run again
// when either changes.
void ImportAudioCDViewController::updateNotes()
{
    if (selectedFormat() == AudioFileFormat::wav)
        m_formatNoteLabel->setText(
            QStringLiteral("WAV files keep no album, artist or cover, only what\u2019s in their names."));
    else
        m_formatNoteLabel->setText(QStringLiteral("Each file gets the album, artist, track number") +
                                   (m_info.coverJPEGData ? QStringLiteral(" and cover") : QString()) + u'.');
    m_sourceNoteLabel->setText(
        m_store.looksUpOnline()
            ? QStringLiteral(
                  "Album and track names and the cover come from MusicBrainz, a free online music "
                  "database. Pallesk sends it only an ID made from the CD\u2019s track lengths. You "
                  "can turn this off in Settings \u25b8 General.")
            : QStringLiteral(
                  "Looking up CDs online is off in Settings \u25b8 General, so the tracks keep the "
                  "names on the CD and get no cover."));
}

void ImportAudioCDViewController::startLookup()
{
    // A cached release is taken as it is, even without a cover. With lookups off nothing is asked.
    if (!m_store.looksUpOnline() || m_info.release)
        return;
    // Flag, indicator and receiver are set before the request, so even an answer that came during
    // the call would find them in place and its resets would not be overwritten.
    m_isLookingUp = true;
    m_lookupIndicator->show();
    // As a child of the dialog, the receiver also goes when the dialog is destroyed without
    // done().
    m_lookupReceiver = new QObject(this);
    m_store.info(m_volume, m_lookupReceiver, [this](const AudioCDInfo& info) {
        m_isLookingUp = false;
        m_lookupIndicator->hide();
        m_info = info;
        updateHeader();
        updateNotes();
    });
}

AudioFileFormat ImportAudioCDViewController::selectedFormat() const
{
    const auto formats = allAudioFileFormats();
    const int index = m_formatPopUp->currentIndex();
    // The rows were added in the order of allAudioFileFormats(), so a row number is an index into
    // it; sorting the rows would break this. With no row selected (-1) the first format is used.
    return index >= 0 && index < formats.size() ? formats[index] : formats.first();
}

void ImportAudioCDViewController::formatChanged()
{
    // Stored at each change, so the format is remembered even when the sheet is cancelled, unlike
    // the folder and the checkbox, which are stored on Import.
    m_defaults.setString(formatKey, rawValue(selectedFormat()));
    updateNotes();
}

void ImportAudioCDViewController::chooseDestination()
{
    auto* chooser = new QFileDialog(this, QStringLiteral("Choose a folder"), m_destinationControl->text());
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // open() returns at once, so the chooser lives on the heap and deletes itself when closed; the
    // chosen folder arrives through the signal.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (!folder.isEmpty())
            m_destinationControl->setText(ProviderPath::normalize(folder));
    });
    chooser->open();
}

AudioCDImport ImportAudioCDViewController::makeImport() const
{
    // Does not check the path, which may be empty or relative at this point; importCD() turns such
    // paths away before it calls this. cleanPath resolves dots and double slashes, so
    // "/music/../cds//x" becomes "/cds/x".
    AudioCDImport import;
    import.volume = m_volume;
    import.info = m_info;
    import.format = selectedFormat();
    import.destinationFolderPath =
        ProviderPath::normalize(QDir::cleanPath(m_destinationControl->text().trimmed()));
    import.usesArtistAndAlbumFolders = m_foldersCheckbox->isChecked();
    import.trackNumbers = m_trackNumbers;
    return import;
}

void ImportAudioCDViewController::importCD()
{
    // When the path is refused, the sheet stays open and nothing is stored. The folder need not
    // exist yet, as AudioCDImport::makeFolder makes it with its parents.
    const QString folder = m_destinationControl->text().trimmed();
    // Only an absolute folder path is a destination.
    if (folder.isEmpty() || !QDir::isAbsolutePath(QDir::fromNativeSeparators(folder)))
        return;
    const AudioCDImport import = makeImport();
    m_defaults.setString(destinationKey, import.destinationFolderPath);
    m_defaults.setBoolean(usesFoldersKey, import.usesArtistAndAlbumFolders);
    // With no handler set, the sheet still stores the choices and closes, but no import begins.
    if (start)
        start(import);
    accept();
}

} // namespace Pallesk
