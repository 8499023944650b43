// The inspector's costly previews, timed in process: the first page of PDFs drawn at 1,000 pixels high, and
// a large picture fitted into the preview. Also makes the fixtures. Run by bench/inspector.sh.
//   inspector_preview make-pdfs FOLDER COUNT | make-jpeg PATH WIDTH HEIGHT
//   inspector_preview pdf FILE...   | image FILE WIDTH HEIGHT     (prints the best of three, in seconds)

#include "PdfRenderer.h"
#include "PreviewThumbnail.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

using namespace Pallesk;

namespace {

// Returns the shortest of three runs, or -1 as soon as one run reports failure, so callers must
// test for a negative result before using it as a time.
double bestOfThree(const std::function<bool()>& run)
{
    double best = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

// Writes three-page files numbered from document-00.pdf, with at least two digits so that names
// sort in order up to 99.
void makePDFs(const QString& folder, int count)
{
    for (int index = 0; index < count; ++index) {
        QPdfWriter writer(
            QStringLiteral("%1/document-%2.pdf").arg(folder).arg(index, 2, 10, QLatin1Char('0')));
        // Declared after the writer, so it is destroyed first and finishes the document while the
        // writer still exists.
        QPainter painter(&writer);
        for (int page = 0; page < 3; ++page) {
            // The writer starts with its first page open, so only the second and third are asked
            // for.
            if (page > 0)
                writer.newPage();
            const QRect area = painter.viewport();
            // Filled before the text, which is drawn over it. The remainder keeps the hue within 0
            // to 359: document 10 gets 370 % 360 = 10.
            painter.fillRect(area.adjusted(400, 400, -400, -4000),
                             QColor::fromHsv((index * 37) % 360, 120, 230));
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
            for (int line = 0; line < 40; ++line)
                painter.drawText(400, 4400 + line * 220,
                                 QStringLiteral("Document %1, page %2, line %3: the quick brown fox")
                                     .arg(index)
                                     .arg(page + 1)
                                     .arg(line + 1));
        }
    }
}

// Red grows to the right and green downwards, while blue is noise from 96 to 159. The noise comes
// from the global generator, so the file differs between runs. A size of zero, as from an argument
// that is no number, gives a null image, and saving it returns false.
bool makeJPEG(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        // The 32-bit format is what allows a row to be written as QRgb values.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 255) / width, (y * 255) / height, int(random->bounded(64)) + 96);
    }
    return image.save(path, "JPEG", 90);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before the application object is made, since that is when Qt picks its
    // platform. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    // Empty when there are no arguments, which falls through to the usage text.
    const QString mode = arguments.value(0);
    if (mode == u"make-pdfs" && arguments.size() == 3) {
        makePDFs(arguments[1], arguments[2].toInt());
        return 0;
    }
    if (mode == u"make-jpeg" && arguments.size() == 4)
        return makeJPEG(arguments[1], arguments[2].toInt(), arguments[3].toInt()) ? 0 : 1;
    if (mode == u"pdf" && arguments.size() > 1) {
        const QStringList files = arguments.mid(1);
        // 1,000 pixels high; the width leaves the height to decide.
        const double seconds = bestOfThree([&] {
            // One timed run covers all the files together, and a single page that can't be drawn
            // fails the whole measurement.
            for (const auto& file : files) {
                if (!PdfRenderer::renderPage(file, 0, QSize(100'000, 1000)))
                    return false;
            }
            return true;
        });
        // After a failure this still prints -1.0000, and the exit status of 1 tells it apart from
        // a time.
        std::printf("%.4f\n", seconds);
        return seconds < 0 ? 1 : 0;
    }
    if (mode == u"image" && arguments.size() == 4) {
        const QSize box(arguments[2].toInt(), arguments[3].toInt());
        // Only whether a thumbnail came back is kept; the picture itself is dropped within the
        // timed run.
        const double seconds = bestOfThree([&] { return previewThumbnail(arguments[1], box).has_value(); });
        std::printf("%.4f\n", seconds);
        return seconds < 0 ? 1 : 0;
    }
    std::fprintf(stderr,
                 "usage: inspector_preview make-pdfs FOLDER COUNT | make-jpeg PATH W H | pdf FILE... | "
                 "image FILE W H\n");
    return 2;
}
