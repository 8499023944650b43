/*
 * Builds the space map panel and keeps it in step with the folder shown. show() picks one of two
 * routes, local scan or size-reporting provider, and both end in apply(), which fills the blocks,
 * the summary and the owner's size table. m_folderPath and m_sizeReporter together say what is
 * shown: a path with no reporter means a local folder. cancelMeasuring() starts each route and
 * raises m_generation, the number results are checked against before they touch the widgets.
 * Volume usage travels separately, in its own job with its own staleness check.
 */
#include "SpaceMapViewController.h"

#include "ByteCountFormatter.h"
#include "FileSystemChange.h"
#include "FolderSizeScanner.h"
#include "MountTable.h"
#include "NotificationCenter.h"
#include "PlatformWords.h"
#include "ProviderPath.h"
#include "SpaceMapBlocksView.h"
#include "SymbolIcons.h"
#include "TaggedItemsProvider.h"
#include "TitlebarStrip.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/statvfs.h>

namespace Pallesk {

namespace {

// A change carrying this provider id concerns the files the shared scanner measures; other ids are
// only matched against m_sizeReporter.
const QString localProviderID = QStringLiteral("local");

// Name and sizes are found independently, so a volume can have a name while isKnown is false. The
// sizes are in bytes and mean something only when isKnown is true.
struct VolumeUsage {
    std::optional<QString> name;
    qint64 total = 0;
    qint64 available = 0;
    bool isKnown = false;
};

// Blocks on a dead network mount: call it on a thread of its own.
VolumeUsage readVolumeUsage(const QString& folderPath)
{
    VolumeUsage usage;
    struct statvfs stats {};
    if (::statvfs(QFile::encodeName(folderPath).constData(), &stats) == 0 && stats.f_frsize > 0) {
        // Block counts are in units of f_frsize, and f_bavail leaves out blocks reserved for
        // privileged users, which therefore count as used. With 1000 blocks of 4096 bytes and 250
        // available, total is 4096000 and available 1024000. The casts come first so that the
        // product is computed in 64 bits.
        usage.total = qint64(stats.f_blocks) * qint64(stats.f_frsize);
        usage.available = qint64(stats.f_bavail) * qint64(stats.f_frsize);
        // A file system that reports zero blocks stays unknown, which also keeps the percentage in
        // showVolumeUsage() from dividing by zero.
        usage.isKnown = usage.total > 0;
    }
    if (const auto mount = MountTable::holding(MountTable::current(), QFile::encodeName(folderPath)))
        usage.name = MountTable::label(QString::fromUtf8(mount->source));
    return usage;
}

// Only 1 takes the singular, so an empty folder reads "0 items". Larger numbers follow the system
// locale's digit grouping.
QString itemCountText(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 item");
    return QLocale::system().toString(qint64(count)) + QStringLiteral(" items");
}

// What a total leaves out, on a line of its own: "Not counting 2 unreadable folders"; nothing when all was
// read.
QString unreadableText(int count)
{
    if (count <= 0)
        return {};
    return count == 1 ? QStringLiteral("\nNot counting 1 unreadable folder")
                      : QStringLiteral("\nNot counting ") + QLocale::system().toString(count) +
                            QStringLiteral(" unreadable folders");
}

// The tool tip that names the entries Pallesk couldn't read whole.
QString unreadableToolTip(const FolderSizes& sizes)
{
    // An entry lands in at most one list: one that is unreadable itself is named as such, whatever
    // its count of unreadable folders inside. With both lists empty the result is an empty string,
    // which clears an earlier tool tip.
    QStringList whole;
    QStringList partly;
    for (const auto& entry : sizes.entries) {
        if (entry.isUnreadable)
            whole.append(u'\u201c' + entry.name + u'\u201d');
        else if (entry.unreadableFolderCount > 0)
            partly.append(u'\u201c' + entry.name + u'\u201d');
    }
    QStringList lines;
    if (!whole.isEmpty())
        lines.append(QStringLiteral("Can’t be read, so not counted: ") + whole.join(QStringLiteral(", ")) +
                     u'.');
    if (!partly.isEmpty())
        lines.append(QStringLiteral("Counted without the folders inside them that can’t be read: ") +
                     partly.join(QStringLiteral(", ")) + u'.');
    return lines.join(u'\n');
}

QFont smallFont(const QFont& base, QFont::Weight weight)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() - 1);
    font.setWeight(weight);
    return font;
}

QLabel* makeSecondaryLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(smallFont(label->font(), QFont::Normal));
    QPalette palette = label->palette();
    QColor text = palette.color(QPalette::WindowText);
    // The dimming is an alpha on the palette's own text colour rather than a fixed grey, so it
    // suits light and dark palettes alike.
    text.setAlphaF(0.6f);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    return label;
}

} // namespace

SpaceMapViewController::SpaceMapViewController(QWidget* parent) : QWidget(parent)
{
    // The widgets must exist before the observer is registered, because a change notification can
    // lead to a measurement that writes to them.
    buildView();
    NotificationCenter::shared().observe(Notifications::fileSystemDidChange, this,
                                         [this](const Notification& n) { fileSystemDidChange(n); });
}

SpaceMapViewController::~SpaceMapViewController()
{
    cancelMeasuring();
    m_volumeJob.cancel();
}

// The static is built on the first call, and C++ makes that initialisation thread-safe. This
// matters because measureLocally() calls it from its own thread while invalidations come from the
// main one.
FolderSizeScanner& SpaceMapViewController::sharedScanner()
{
    static FolderSizeScanner scanner(1800);
    return scanner;
}

void SpaceMapViewController::buildView()
{
    resize(280, 600);
    m_titleLabel = new QLabel(this);
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
    m_titleLabel->setFont(titleFont);
    // The Ignored policy keeps a long folder name from widening the panel.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Folder names are arbitrary text; with the default automatic format, a name such as
    // "<b>x</b>" would be rendered as markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    pinToTitlebarStrip(m_titleLabel, 14, this);

    m_contentStack = new QWidget(this);
    m_summaryLabel = makeSecondaryLabel(m_contentStack);
    m_summaryLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The note of unreadable folders takes a second line, wrapped rather than cut.
    m_summaryLabel->setWordWrap(true);
    m_progressIndicator = new QProgressBar(m_contentStack);
    // An empty range turns the bar into a busy indicator without a percentage.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedSize(40, 8);
    m_progressIndicator->hide();
    m_measureAgainButton = new QToolButton(m_contentStack);
    m_measureAgainButton->setIcon(SymbolIcons::icon(QStringLiteral("arrow.clockwise")));
    m_measureAgainButton->setToolTip(QStringLiteral("Measure Again"));
    m_measureAgainButton->setAccessibleName(QStringLiteral("Measure Again"));
    m_measureAgainButton->setAutoRaise(true);
    connect(m_measureAgainButton, &QToolButton::clicked, this, &SpaceMapViewController::measureAgain);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(m_summaryLabel, 1);
    header->addWidget(m_progressIndicator);
    header->addWidget(m_measureAgainButton);

    m_blocksView = new SpaceMapBlocksView(m_contentStack);
    m_blocksView->setMinimumHeight(140);
    m_blocksView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The callbacks check that the controller still exists, and look up onSelect and onOpen at the
    // moment of the call, so the owner may set or replace them after construction.
    QPointer<SpaceMapViewController> self(this);
    m_blocksView->onSelect = [self](const QString& path) {
        if (self && self->onSelect)
            self->onSelect(path);
    };
    m_blocksView->onOpen = [self](const QString& path) {
        if (self && self->onOpen)
            self->onOpen(path);
    };

    m_volumeLabel = new QLabel(m_contentStack);
    m_volumeLabel->setFont(smallFont(m_volumeLabel->font(), QFont::Medium));
    m_volumeUsageLabel = makeSecondaryLabel(m_contentStack);
    m_volumeUsageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_volumeBar = new QProgressBar(m_contentStack);
    m_volumeBar->setRange(0, 100);
    m_volumeBar->setTextVisible(false);
    m_volumeBar->setFixedHeight(6);
    m_volumeBar->hide();
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(m_volumeLabel);
    volumeRow->addStretch(1);
    volumeRow->addWidget(m_volumeUsageLabel);

    auto* content = new QVBoxLayout(m_contentStack);
    content->setContentsMargins(14, 6, 14, 14);
    content->setSpacing(10);
    content->addLayout(header);
    content->addWidget(m_blocksView, 1);
    auto* volumeStack = new QVBoxLayout;
    volumeStack->setSpacing(4);
    volumeStack->addLayout(volumeRow);
    volumeStack->addWidget(m_volumeBar);
    content->addLayout(volumeStack);

    m_messageLabel = new QLabel(this);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setContentsMargins(20, 0, 20, 0);
    QPalette messagePalette = m_messageLabel->palette();
    QColor messageColor = messagePalette.color(QPalette::WindowText);
    messageColor.setAlphaF(0.6f);
    messagePalette.setColor(QPalette::WindowText, messageColor);
    m_messageLabel->setPalette(messagePalette);
    m_messageLabel->hide();

    // No layout is set in this method, so the cast relies on pinToTitlebarStrip() having given the
    // widget a box layout. The pinning must therefore stay ahead of this line.
    auto* root = qobject_cast<QBoxLayout*>(layout());
    root->setContentsMargins(0, 0, 0, 0);
    // Both widgets get the same stretch because showContent() and showMessage() show one and hide
    // the other; the visible one fills the panel.
    root->addWidget(m_contentStack, 1);
    root->addWidget(m_messageLabel, 1);
}

void SpaceMapViewController::show(const QString& folderPath, const FileSystemProviderPtr& provider,
                                  const QSet<QString>& selectedPaths)
{
    // The selection is passed on before any early return, so selecting another item in the folder
    // already shown updates the highlight without a new measurement.
    m_blocksView->setSelectedPaths(selectedPaths);
    if (!provider)
        return;
    const QString path = ProviderPath::normalize(folderPath);
    // This test precedes the local one, so a provider that reports sizes itself is asked even if
    // it is also local.
    if (dynamic_cast<FolderSizeReporting*>(provider.get())) {
        // The path alone is not enough: "/srv" on one provider and "/srv" on another are different
        // folders, so the ids must match too.
        if (m_folderPath == path && m_sizeReporter && m_sizeReporter->id() == provider->id())
            return;
        m_folderPath = path;
        m_sizeReporter = provider;
        measureThroughProvider();
        return;
    }
    // The tagged-items root belongs to a local provider but is excluded here and falls through to
    // the message.
    if (provider->isLocal() && path != TaggedItemsProvider::taggedItemsRootPath) {
        // A set m_sizeReporter means the same path was shown through a provider, so it has to be
        // measured again from this computer's disk.
        if (m_folderPath == path && !m_sizeReporter)
            return;
        m_folderPath = path;
        m_sizeReporter.reset();
        measureLocally();
        return;
    }
    // Stopping also forgets the folder, so going back to the one shown before passes the checks
    // above and measures it afresh.
    stopMeasuring();
    showMessage(QStringLiteral("Space Map measures folders ") + PlatformWords::onThisComputer() +
                QStringLiteral("."));
}

// Raising the generation and cancelling the job do different work: cancelling asks the worker to
// stop, while the new number rejects results that were already queued. The widgets, m_measuring
// and the volume job are left alone.
void SpaceMapViewController::cancelMeasuring()
{
    ++m_generation;
    m_measureJob.cancel();
    m_measureJob = {};
}

void SpaceMapViewController::showContent(const QString& title)
{
    m_titleLabel->setText(title);
    m_messageLabel->hide();
    m_contentStack->show();
}

void SpaceMapViewController::showMessage(const QString& text)
{
    m_contentStack->hide();
    m_messageLabel->setText(text);
    m_messageLabel->show();
}

void SpaceMapViewController::setMeasuringState(bool measuring)
{
    m_measuring = measuring;
    m_progressIndicator->setVisible(measuring);
    m_measureAgainButton->setEnabled(!measuring);
}

// Needs both m_folderPath and m_sizeReporter set, as show() leaves them. Unlike the local route,
// it gets a single final answer, or an error.
void SpaceMapViewController::measureThroughProvider()
{
    cancelMeasuring();
    const QString path = *m_folderPath;
    const auto provider = m_sizeReporter;
    showContent(path == ProviderPath::normalize(provider->rootPath()) ? provider->displayName()
                                                                      : ProviderPath::lastComponent(path));
    m_summaryLabel->setText(QStringLiteral("Measuring…"));
    setMeasuringState(true);
    // The volume row describes a mount of this computer, so it is emptied for a provider's folder,
    // and a lookup still running is cancelled.
    m_volumeJob.cancel();
    m_volumeBar->hide();
    m_volumeLabel->clear();
    m_volumeUsageLabel->clear();
    // Read after cancelMeasuring(); a number taken before it would be out of date at once and the
    // result would be dropped.
    const quint64 generation = m_generation;
    // The worker uses its own copies of the provider pointer and path, since the members may be
    // reset on the main thread meanwhile. The reference cast throws on a mismatch, but show()
    // stores only providers that passed the same cast.
    m_measureJob = Jobs::run(
        this, [provider, path] { return dynamic_cast<FolderSizeReporting&>(*provider).folderSizes(path); },
        [this, generation](JobResult<FolderSizes>& result) {
            if (generation != m_generation || result.isCancelled())
                return;
            if (result.hasValue()) {
                apply(result.get());
                return;
            }
            // The text is taken before stopMeasuring() replaces the job this result came from. As
            // the folder is then forgotten, the next show() of it tries again.
            const QString text = result.errorText();
            stopMeasuring();
            showMessage(text);
        });
}

void SpaceMapViewController::measureLocally()
{
    cancelMeasuring();
    const QString path = *m_folderPath;
    // The root has no last component to use as a title, so "/" stands in until showVolumeUsage()
    // finds a volume name.
    showContent(path == ProviderPath::root() ? QStringLiteral("/") : ProviderPath::lastComponent(path));
    showVolumeUsage(path);
    const quint64 generation = m_generation;
    QPointer<SpaceMapViewController> self(this);
    CancellationToken token;
    m_measureJob = JobHandle(token);
    // The thread never touches the view: each partial result is handed over through the
    // application object, and self is examined only in the delivered function. If a scan started
    // at generation 4 and Measure Again raised it to 5, results of 4 still in the queue are
    // ignored.
    Jobs::startThread(token, [self, token, path, generation] {
        try {
            auto stream = sharedScanner().measure(path);
            while (!token.isCancelled()) {
                auto sizes = stream->next();
                if (!sizes)
                    break;
                Jobs::deliver(QCoreApplication::instance(), [self, generation, sizes = std::move(*sizes)] {
                    if (self && self->m_generation == generation)
                        self->apply(sizes);
                });
            }
        } catch (...) {
            // Only a cancellation ends the stream early; the stream is dropped with it, which stops the scan.
        }
    });
}

// Runs for every partial result as well as the last one, so each call replaces the blocks, the
// owner's table and the summary as a whole instead of adding to them.
void SpaceMapViewController::apply(const FolderSizes& sizes)
{
    m_blocksView->setEntries(sizes.folderPath, sizes.entries, sizes.isComplete);
    if (onFolderSizesChange) {
        // A folder that can't be read has no size to show (it is not empty).
        QHash<QString, qint64> folders;
        for (const auto& entry : sizes.entries) {
            if (entry.isFolder && !entry.isUnreadable)
                folders.insert(entry.path, entry.sizeInBytes);
        }
        onFolderSizesChange(folders);
    }
    const QString sizeText = ByteCountFormatter::string(sizes.totalSizeInBytes());
    m_summaryLabel->setToolTip(unreadableToolTip(sizes));
    if (sizes.isComplete) {
        // Without this case an unreadable folder would be summed up like an empty one.
        if (sizes.isUnreadable)
            m_summaryLabel->setText(QStringLiteral("This folder can’t be read."));
        else
            m_summaryLabel->setText(sizeText + QStringLiteral(" · ") + itemCountText(sizes.entries.size()) +
                                    unreadableText(sizes.unreadableFolderCount()));
        setMeasuringState(false);
    } else {
        m_summaryLabel->setText(QStringLiteral("Measuring… ") + sizeText + QStringLiteral(" so far"));
        // On the local route the spinner first appears here, with the first incomplete result.
        setMeasuringState(true);
    }
    Q_EMIT measurementApplied(sizes);
}

void SpaceMapViewController::showVolumeUsage(const QString& folderPath)
{
    m_volumeJob.cancel();
    const bool isRoot = folderPath == ProviderPath::root();
    m_volumeJob = Jobs::runOnThread(
        this, [folderPath] { return readVolumeUsage(folderPath); },
        [this, folderPath, isRoot](JobResult<VolumeUsage>& result) {
            // Staleness is judged by folder, not by generation. A reset m_folderPath compares
            // unequal to any path, so a late answer after stopMeasuring() is dropped as well.
            if (!result.hasValue() || m_folderPath != folderPath || m_sizeReporter)
                return;
            const auto& usage = result.get();
            // Only the root takes the volume's name as its title; other folders keep their own
            // name.
            if (isRoot && usage.name)
                m_titleLabel->setText(*usage.name);
            if (!usage.isKnown) {
                m_volumeBar->hide();
                m_volumeLabel->clear();
                m_volumeUsageLabel->clear();
                return;
            }
            // Clamped at zero in case a file system reports more available than total. With
            // 4096000 total and 1024000 available, 3072000 is used and the bar stands at 75;
            // fractions are cut off, so 99.6 shows as 99.
            const qint64 used = std::max<qint64>(usage.total - usage.available, 0);
            m_volumeBar->setValue(int(double(used) / double(usage.total) * 100));
            m_volumeBar->show();
            m_volumeLabel->setText(usage.name.value_or(QString()));
            m_volumeUsageLabel->setText(ByteCountFormatter::string(used) + QStringLiteral(" of ") +
                                        ByteCountFormatter::string(usage.total) + QStringLiteral(" used"));
        });
}

void SpaceMapViewController::measureAgain()
{
    if (!m_folderPath)
        return;
    if (m_sizeReporter) {
        measureThroughProvider();
        return;
    }
    // Without this the scanner could answer from sizes it still holds. The provider route above
    // does not use that scanner, so it has nothing to forget.
    sharedScanner().invalidate(*m_folderPath);
    measureLocally();
}

void SpaceMapViewController::stopMeasuring()
{
    cancelMeasuring();
    m_folderPath.reset();
    m_sizeReporter.reset();
    m_measuring = false;
    // Reported after the cancel, so no queued result of the old measurement can fill the owner's
    // table again.
    if (onFolderSizesChange)
        onFolderSizesChange({});
}

bool SpaceMapViewController::isRelated(const QString& path, const QString& changed)
{
    const auto below = [](const QString& inner, const QString& outer) {
        if (inner == outer)
            return true;
        // The root already ends in a slash, so the check below would look one character too far:
        // in "/etc" it would find "e".
        if (outer == ProviderPath::root())
            return inner.startsWith(QLatin1Char('/'));
        // The prefix must end at a separator: "/a/bc" starts with "/a/b" but has "c" at index 4,
        // so it is not below it. Equal paths have returned already, so a matching inner is longer
        // than outer and the index is in range.
        return inner.startsWith(outer) && inner.at(outer.size()) == QLatin1Char('/');
    };
    const QString a = ProviderPath::normalize(path);
    const QString b = ProviderPath::normalize(changed);
    return below(a, b) || below(b, a);
}

void SpaceMapViewController::fileSystemDidChange(const Notification& notification)
{
    const auto change = FileSystemChange::from(notification);
    if (!change)
        return;
    // Any change of the reporting provider counts, without comparing folders.
    if (m_sizeReporter && m_folderPath && m_sizeReporter->id() == change->providerID) {
        measureThroughProvider();
        return;
    }
    if (change->providerID != localProviderID || m_sizeReporter)
        return;
    // All changed folders are forgotten before anything is measured, and even when no folder is
    // shown, because the scanner serves every map and a later show() would otherwise get old
    // sizes.
    for (const auto& folder : change->folderPaths)
        sharedScanner().invalidate(folder);
    if (!m_folderPath)
        return;
    for (const auto& folder : change->folderPaths) {
        if (isRelated(*m_folderPath, folder)) {
            measureLocally();
            // One related folder is enough; going on would cancel the scan just started and begin
            // it again for each further match.
            return;
        }
    }
}

} // namespace Pallesk
