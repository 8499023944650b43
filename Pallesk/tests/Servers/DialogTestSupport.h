#pragma once

// Finding the dialogs and buttons that questions open, for the tests of the question presenter.
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// The visible top-level dialog of type T, waiting up to five seconds for it.
template <class T> T* openDialog()
{
    T* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        },
        5000));
    return found;
}

inline QPushButton* buttonNamed(QWidget* dialog, const QString& text)
{
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace Pallesk::Testing
