/*
 * Pins the mapping from a key press to a file view action, and from an action to a pane command.
 * fileViewKeyAction turns key and modifiers into an action, with none for keys the table does not
 * claim. fileViewKeyCommand then gives the command id for that action, or an empty one.
 */
#include "FileViewKeys.h"
#include "PaneCommands.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using Action = FileViewKeyAction;

TEST(FileViewKeys, OneTableForEveryFileView)
{
    const auto none = Qt::NoModifier;
    const auto ctrl = Qt::ControlModifier; // Command
    const auto alt = Qt::AltModifier;      // Option
    const auto meta = Qt::MetaModifier;    // Control
    const auto shift = Qt::ShiftModifier;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        Action action;
    };
    // Modifiers count differently per key. Space accepts Shift but not Control, Option or Command,
    // while the Escape and Return rows keep their action with modifiers held. Qt can report
    // Shift+Tab as Key_Backtab, so control-shift-tab is tested in both forms. Keypad Enter arrives
    // with KeypadModifier set, which must not hide the match. Arrows, paging keys and letters give
    // none.
    const Case cases[] = {
        {"space", Qt::Key_Space, none, Action::toggleQuickLook},
        {"shift-space", Qt::Key_Space, shift, Action::toggleQuickLook},
        {"control-space", Qt::Key_Space, meta, Action::none},
        {"option-space", Qt::Key_Space, alt, Action::none},
        {"command-space", Qt::Key_Space, ctrl, Action::none},
        {"escape", Qt::Key_Escape, none, Action::dismissQuickLookOrFilter},
        {"command-escape", Qt::Key_Escape, ctrl | shift, Action::dismissQuickLookOrFilter},
        {"control-tab", Qt::Key_Tab, meta, Action::selectNextTab},
        {"control-shift-tab as tab", Qt::Key_Tab, meta | shift, Action::selectPreviousTab},
        {"control-shift-tab as back tab", Qt::Key_Backtab, meta | shift, Action::selectPreviousTab},
        {"return", Qt::Key_Return, none, Action::openSelection},
        {"command-return", Qt::Key_Return, ctrl, Action::openSelection},
        {"keypad enter with control", Qt::Key_Enter, meta | Qt::KeypadModifier, Action::openSelection},
        {"tab", Qt::Key_Tab, none, Action::focusNextView},
        {"command-tab", Qt::Key_Tab, ctrl, Action::focusNextView},
        {"shift-tab", Qt::Key_Backtab, shift, Action::focusPreviousView},
        {"down arrow", Qt::Key_Down, none, Action::none},
        {"page down", Qt::Key_PageDown, none, Action::none},
        {"home", Qt::Key_Home, none, Action::none},
        {"end", Qt::Key_End, none, Action::none},
        {"letter", Qt::Key_A, none, Action::none},
        {"delete", Qt::Key_Backspace, ctrl, Action::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileViewKeyAction(c.key, c.modifiers), c.action) << c.name;
    EXPECT_EQ(fileViewKeyCommand(Action::selectPreviousTab), PaneCommands::selectPreviousTab);
    EXPECT_EQ(fileViewKeyCommand(Action::openSelection), PaneCommands::openSelection);
    // Moving the focus has an action but no pane command, so callers must handle an empty id.
    EXPECT_TRUE(fileViewKeyCommand(Action::focusNextView).isEmpty());
}
