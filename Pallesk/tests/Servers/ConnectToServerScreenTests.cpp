// The Connect to Server sheet drawn by a real X server (Xvfb, the xcb platform): one screenshot per kind,
// kept as artefacts, with the checks that each shows its own rows and no field is cut off.
#include "ConnectToServerViewController.h"
#include "QueuedCalls.h"
#include "SavedServerKinds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pallesk;
using Testing::runQueuedCalls;

TEST(ConnectToServerScreen, EveryKindShowsItsRowsUnclipped)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QWidget window;
    window.resize(700, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The kinds present, in the order of the sheet's tabs; each shows its own grid.
    std::vector<std::string> names;
    for (const auto& present : SavedServerKinds::all())
        names.push_back(present->key().toStdString());
    const int count = int(names.size());
    const auto grid = [&](int kind) { return QString::fromStdString(names[kind]) + QStringLiteral("Grid"); };
    QDir().mkpath(QStringLiteral(PALLESK_ARTEFACTS_DIR));
    for (int kind = 0; kind < count; ++kind) {
        auto* sheet = new ConnectToServerViewController(std::nullopt, &window);
        sheet->present();
        sheet->findChild<QTabBar*>(QStringLiteral("kindControl"))->setCurrentIndex(kind);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        // The tab's grid shows, and the sheet lays out, in the event loop's own time.
        (void)QTest::qWaitFor(
            [&] {
                for (int other = 0; other < count; ++other) {
                    if (sheet->findChild<QWidget*>(grid(other))->isVisible() != (other == kind))
                        return false;
                }
                return true;
            },
            30000);
        ASSERT_TRUE(runQueuedCalls());
        for (int other = 0; other < count; ++other)
            EXPECT_EQ(sheet->findChild<QWidget*>(grid(other))->isVisible(), other == kind)
                << names[kind] << " " << grid(other).toStdString();
        const QRect inside = sheet->rect();
        int fields = 0;
        for (auto* field : sheet->findChildren<QWidget*>()) {
            const bool isField = qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field) ||
                                 qobject_cast<QAbstractButton*>(field);
            if (!isField || !field->isVisible() || qobject_cast<QComboBox*>(field->parentWidget()))
                continue;
            ++fields;
            const QRect place(field->mapTo(sheet, QPoint(0, 0)), field->size());
            EXPECT_TRUE(inside.contains(place)) << names[kind] << " " << field->objectName().toStdString();
            EXPECT_GE(field->height(), field->minimumSizeHint().height())
                << names[kind] << " " << field->metaObject()->className() << " "
                << field->objectName().toStdString() << " "
                << field->parentWidget()->metaObject()->className();
        }
        EXPECT_GT(fields, 8) << names[kind];
        // Wrapped texts get the height of all their lines.
        for (auto* label : sheet->findChildren<QLabel*>()) {
            if (label->isVisible() && label->wordWrap() && !label->text().isEmpty()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << names[kind] << " " << label->objectName().toStdString();
            }
        }
        const QPixmap shot = sheet->screen()->grabWindow(sheet->winId());
        EXPECT_FALSE(shot.isNull());
        shot.save(QStringLiteral(PALLESK_ARTEFACTS_DIR "/connect-to-server-%1.png")
                      .arg(QString::fromStdString(names[kind])));
        delete sheet;
    }
}
