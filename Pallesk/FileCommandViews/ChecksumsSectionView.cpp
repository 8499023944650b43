/*
 * Builds the section's widgets and switches its content between a Calculate row, a progress row,
 * results, an error and a refusal. The constructor first looks in a process-wide cache, then picks
 * a start state from the item's provider, cloud status, type and size. Hashing and the look-up of
 * a link's target run as jobs whose answers come back to the main thread and swap the content. A
 * generation counter, raised by each cancel, tells a current answer from an outdated one, so a job
 * has to capture it after the cancel that precedes it.
 */
#include "ChecksumsSectionView.h"

#include "ChecksumValueView.h"
#include "Error.h"
#include "LocalPath.h"
#include "ProgressThrottle.h"
#include "SymbolIcons.h"
#include "SystemColors.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <sys/stat.h>

namespace Pallesk {

namespace {

QLabel* noteLabel(const QString& text, const QString& colorRole = QStringLiteral("palette(mid)"))
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colorRole));
    // The ignored width keeps a long note from widening the section: the label takes the width it
    // is given and wraps.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QPushButton* smallButton(const QString& title)
{
    auto* button = new QPushButton(title);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    button->setFont(font);
    return button;
}

// What a file of this computer is, its links followed.
struct LocalTarget {
    bool isRegular = false;
    qint64 size = 0;
    // What it is when it has no contents to hash.
    std::optional<FileChecksum::NonFileKind> special;
};

// The same from the type the listing gave ("inode/chardevice"…); absent for other files.
std::optional<FileChecksum::NonFileKind> specialKind(const std::optional<QString>& contentType)
{
    using Kind = FileChecksum::NonFileKind;
    // An unknown type counts as nothing special here, so the later checks decide; a calculation
    // can still end in a refusal.
    if (!contentType)
        return std::nullopt;
    if (*contentType == u"inode/chardevice" || *contentType == u"inode/blockdevice")
        return Kind::device;
    if (*contentType == u"inode/fifo")
        return Kind::pipe;
    if (*contentType == u"inode/socket")
        return Kind::socket;
    return std::nullopt;
}

// Blocking (a stat): workers only. stat never waits on a pipe.
LocalTarget examineLocalTarget(const QString& path)
{
    LocalTarget target;
    struct stat status {};
    // A failed stat, such as for a broken link, returns the defaults: not regular and not special.
    // The caller then leaves the Calculate button as it is.
    if (::stat(LocalPath::toBytes(path).constData(), &status) != 0)
        return target;
    target.isRegular = S_ISREG(status.st_mode);
    target.size = qint64(status.st_size);
    target.special = FileChecksum::nonFileKind(status.st_mode);
    return target;
}

} // namespace

QHash<ChecksumsSectionView::Key, ChecksumsSectionView::Checksums>& ChecksumsSectionView::cache()
{
    // Lives until the process ends and has no lock, so it must be touched on the main thread
    // alone.
    static QHash<Key, Checksums> checksums;
    return checksums;
}

ChecksumsSectionView::Key ChecksumsSectionView::keyOf(const FileItem& item,
                                                      const FileSystemProvider& provider)
{
    // Size and date are part of the key, so a changed file misses the cache and is hashed again;
    // the entry under the old key stays.
    return {provider.id(), item.path, item.sizeInBytes, item.modifiedAt};
}

bool ChecksumsSectionView::isCacheable(const Key& key)
{
    // Tests whether the values are present, not what they are: an empty file with a known size of
    // 0 is cacheable.
    return key.sizeInBytes || key.modifiedAt;
}

bool ChecksumsSectionView::isCached(const FileItem& item, const FileSystemProvider& provider)
{
    return cache().contains(keyOf(item, provider));
}

ChecksumsSectionView::ChecksumsSectionView(FileItem item, FileSystemProviderPtr provider, int rowLabelWidth,
                                           QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_provider(std::move(provider)),
      m_rowLabelWidth(rowLabelWidth)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Checksums"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setSpacing(6);
    layout->addLayout(m_contentLayout);

    // The cache comes before every other check, so known checksums appear even for a file that
    // would otherwise wait for the button.
    const Key key = keyOf(m_item, *m_provider);
    if (const auto found = cache().find(key); found != cache().end()) {
        showResults(*found);
        return;
    }
    // Only regular files of this computer are hashed without asking, sized by what a link leads to: a
    // device or a pipe would be read without end.
    const bool present = !m_item.cloudStatus || *m_item.cloudStatus != FileCloudStatus::notDownloaded;
    // Each case on its own, in the order they are checked; two of them only offer the button.
    if (!m_provider->isLocal() || !present) { // NOLINT(bugprone-branch-clone)
        showCalculate();
    } else if (const auto special = specialKind(m_item.contentType)) {
        showRefusal(*special);
    } else if (m_item.isSymbolicLink) {
        // The button is shown first so that the section is usable while the worker examines the
        // target. The answer may replace it with a refusal or a running calculation.
        showCalculate();
        // The item's own size isn't used for a link; the look-up takes the size of the target.
        examineLinkTarget();
    } else if (m_item.sizeInBytes && *m_item.sizeInBytes <= automaticLimit) {
        // The limit is inclusive: 100,000,000 bytes start at once, while 100,000,001 bytes or an
        // unknown size lead to the button.
        calculate();
    } else {
        showCalculate();
    }
}

void ChecksumsSectionView::examineLinkTarget()
{
    const int generation = m_generation;
    const QString path = m_item.path;
    m_job = Jobs::run(
        this, [path] { return examineLocalTarget(path); },
        [this, generation](JobResult<LocalTarget>& result) {
            // If Calculate was clicked in the meantime, cancelJob() has raised the generation and
            // this answer is dropped, so it can't restart or replace the newer run. A failed
            // look-up leaves the button in place.
            if (m_generation != generation || !result.hasValue())
                return;
            m_job.reset();
            const LocalTarget& target = result.get();
            if (target.special)
                showRefusal(*target.special);
            else if (target.isRegular && target.size <= automaticLimit)
                calculate();
        });
}

void ChecksumsSectionView::showRefusal(FileChecksum::NonFileKind special)
{
    // Reached from the listing's type, from the link look-up and from a calculation that was
    // refused. The note replaces the whole row, so no button remains.
    m_state = State::refused;
    m_messageText = FileChecksum::refusalText(m_item.name, m_item.isSymbolicLink, special);
    setContent(noteLabel(m_messageText));
}

ChecksumsSectionView::~ChecksumsSectionView()
{
    cancelJob();
}

void ChecksumsSectionView::cancelJob()
{
    // Cancelling may come too late for an answer that is already on its way; the new number makes
    // its handler ignore it. This happens even without a job, so calculate() always starts with a
    // fresh number.
    ++m_generation;
    if (m_job)
        m_job->cancel();
    m_job.reset();
}

bool ChecksumsSectionView::event(QEvent* event)
{
    // Taken out of the inspector: a running computation is no longer wanted.
    if (event->type() == QEvent::ParentChange && !parentWidget())
        cancelJob();
    return QWidget::event(event);
}

void ChecksumsSectionView::setContent(QWidget* content)
{
    // Deleted later, not at once: the old content may hold the Calculate or Stop button whose
    // click is being handled right now.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    // The bar belonged to the old content. Clearing the pointer here keeps late progress updates
    // from reaching a widget about to be deleted.
    m_progressBar = nullptr;
    m_contentLayout->addWidget(content);
}

void ChecksumsSectionView::showCalculate()
{
    m_state = State::calculate;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* button = smallButton(QStringLiteral("Calculate"));
    connect(button, &QPushButton::clicked, this, &ChecksumsSectionView::calculate);
    m_messageText = m_provider->isLocal() ? QStringLiteral("Reads the whole file.")
                                          : QStringLiteral("Downloads the whole file to read it.");
    layout->addWidget(button);
    layout->addWidget(noteLabel(m_messageText), 1);
    setContent(row);
}

void ChecksumsSectionView::showComputing()
{
    m_state = State::computing;
    m_messageText.clear();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    bar->setAccessibleName(QStringLiteral("Making checksums"));
    // The maximum is at least 1 because Qt shows a range of 0 to 0 as a busy indicator. That form
    // is kept for an unknown size, in the other branch.
    if (m_item.sizeInBytes) {
        // Byte counts past the int range are shown in KiB steps.
        const qint64 maximum = std::max<qint64>(1, *m_item.sizeInBytes);
        bar->setRange(0, int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
    } else {
        bar->setRange(0, 0);
    }
    auto* stopButton = smallButton(QStringLiteral("Stop"));
    connect(stopButton, &QPushButton::clicked, this, &ChecksumsSectionView::stop);
    layout->addWidget(bar, 1);
    layout->addWidget(stopButton);
    setContent(row);
    // Has to follow setContent(), which resets this pointer to null.
    m_progressBar = bar;
}

void ChecksumsSectionView::calculate()
{
    // Must come before the generation is captured below; otherwise this run's own answers would
    // count as outdated.
    cancelJob();
    showComputing();
    const int generation = m_generation;
    // Taken before the work starts, so the result is stored under the size and date the item had
    // then, and the handler needs no living section for it.
    const Key key = keyOf(m_item, *m_provider);
    auto provider = m_provider;
    const QString path = m_item.path;
    const qint64 size = m_item.sizeInBytes.value_or(0);
    QPointer<ChecksumsSectionView> self(this);
    // Shared because the callback is copied into the job: all copies must count against the same
    // throttle.
    auto throttle = std::make_shared<ProgressThrottle>(0.1);
    const FileChecksum::Progress progress = [throttle, self, generation, size](qint64 bytesRead) {
        // A skipped update loses nothing, as the next one carries the full number of bytes read so
        // far.
        if (!throttle->shouldUpdate() || !self)
            return;
        Jobs::deliver(self.data(), [self, generation, bytesRead, size] {
            // Checked again on delivery: between sending and arrival the section may have gone,
            // Stop may have removed the bar, or a new run may have begun.
            if (!self || self->m_generation != generation || !self->m_progressBar)
                return;
            // Maps bytes to the bar's int range. For 4,294,967,294 bytes the maximum is
            // 2,147,483,647 and the scale 0.5, so 1,000,000,000 bytes read set the bar to
            // 500,000,000. Smaller or unknown sizes use the byte count itself.
            const double scale = size > std::numeric_limits<int>::max()
                                     ? double(self->m_progressBar->maximum()) / double(size)
                                     : 1.0;
            self->m_progressBar->setValue(int(double(bytesRead) * scale));
        });
    };
    auto work = [provider, path, progress] {
        Outcome outcome;
        // Asked for by hand too, a device or a pipe of this computer is refused before anything is read.
        try {
            outcome.checksums = FileChecksum::checksums(FileChecksum::allCases(), path, *provider, progress);
        } catch (const FileChecksum::NotAFileError& refusal) {
            // A refusal becomes part of a normal outcome, so the handler can show it as a note.
            // Other exceptions aren't caught here and surface as a result without a value.
            outcome.refusal = refusal.kind();
        }
        return outcome;
    };
    // The cache is filled on the main thread through the application object, so a result also counts
    // when this section is gone.
    m_job = Jobs::run(QCoreApplication::instance(), std::move(work),
                      [self, generation, key](JobResult<Outcome>& result) {
                          if (result.isCancelled())
                              return;
                          // A refused outcome carries an empty checksum map. Caching it would make
                          // the next section for this file show an empty result instead of the
                          // reason.
                          const bool hashed = result.hasValue() && !result.get().refusal;
                          if (hashed && isCacheable(key))
                              cache().insert(key, result.get().checksums);
                          // Stands after the cache insert on purpose: a finished hash is kept even
                          // when this section is gone or has moved on, but then nothing on screen
                          // changes.
                          if (!self || self->m_generation != generation)
                              return;
                          self->m_job.reset();
                          if (!result.hasValue())
                              self->showError(result.errorText());
                          else if (const auto& refusal = result.get().refusal)
                              self->showRefusal(*refusal);
                          else
                              self->showResults(result.get().checksums);
                      });
}

void ChecksumsSectionView::stop()
{
    // The cancel also outdates progress updates already under way, so none of them touches the
    // Calculate row shown next.
    cancelJob();
    showCalculate();
}

void ChecksumsSectionView::showError(const QString& description)
{
    m_state = State::error;
    // Errors aren't cached, so a new section for the same file starts over.
    m_messageText = QStringLiteral("Couldn’t read the file: ") + description;
    setContent(noteLabel(m_messageText, QStringLiteral("#d70015")));
}

void ChecksumsSectionView::showResults(const Checksums& checksums)
{
    m_state = State::results;
    m_messageText.clear();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(10);
    grid->setColumnMinimumWidth(0, m_rowLabelWidth);
    // The checksums take the room the titles leave.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto algorithm : FileChecksum::allCases()) {
        // The row number grows with shown checksums alone, so a missing algorithm leaves no gap in
        // the grid.
        if (!checksums.contains(algorithm))
            continue;
        grid->addWidget(noteLabel(FileChecksum::title(algorithm)), row, 0, Qt::AlignLeading | Qt::AlignTop);
        grid->addWidget(new ChecksumValueView(checksums.value(algorithm)), row++, 1);
    }
    layout->addLayout(grid);

    // Read once, when the results are shown; a later change of the clipboard doesn't update the
    // row.
    const QString clipboard = QGuiApplication::clipboard()->text();
    for (const auto algorithm : FileChecksum::allCases()) {
        // The first algorithm whose format the clipboard text fits decides, and the loop ends
        // there, so at most one row appears. Text that fits none adds no row.
        const auto normalized = FileChecksum::normalizedChecksum(clipboard, algorithm);
        if (!normalized || !checksums.contains(algorithm))
            continue;
        const bool matches = *normalized == checksums.value(algorithm);
        const QString name = FileChecksum::title(algorithm);
        m_messageText = matches ? name + QStringLiteral(" matches the clipboard")
                                : name + QStringLiteral(" doesn’t match the clipboard");
        auto* clipboardRow = new QWidget;
        auto* rowLayout = new QHBoxLayout(clipboardRow);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(4);
        auto* image = new QLabel;
        const QString symbol =
            matches ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.octagon.fill");
        const QColor tint = QColor(matches ? SystemColors::green : SystemColors::red);
        // Without the symbol the image label stays empty, and the text alone tells the outcome.
        if (SymbolIcons::hasSymbol(symbol))
            image->setPixmap(SymbolIcons::tintedIcon(symbol, tint, 12).pixmap(12, 12));
        rowLayout->addWidget(image);
        auto* label = new QLabel(m_messageText);
        label->setWordWrap(true);
        rowLayout->addWidget(label, 1);
        clipboardRow->setAccessibleName(m_messageText);
        layout->addWidget(clipboardRow);
        break;
    }
    setContent(content);
}

} // namespace Pallesk
