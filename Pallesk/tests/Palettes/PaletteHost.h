#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace Pallesk::Testing {

// A shown, active window with a file area for a palette and another field to move the focus to.
struct PaletteHost {
    PaletteHost(int width = 900, int height = 600)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        area = new QWidget(&window);
        area->setFocusPolicy(Qt::ClickFocus);
        layout->addWidget(area, 1);
        window.resize(width, height);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }

    QWidget window;
    QLineEdit* other = nullptr;
    QWidget* area = nullptr;
};

} // namespace Pallesk::Testing
