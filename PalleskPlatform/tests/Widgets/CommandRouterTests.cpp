/*
 * Routes commands by their id along a chain that starts at a widget, normally the focused one,
 * climbs through its parents' registered responders and ends at the application's. The first
 * responder that takes the id both validates and performs the command. Actions are bound to ids
 * and validated when their menu opens, just before their shortcut fires, or on a later event loop
 * turn for toolbars. The fixture builds a window with one field inside a pane and one beside it,
 * so moving the focus between them changes the chain.
 */
#include "CommandRouter.h"
#include "SymbolIcons.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// A responder that takes some commands, records what it performs and answers validation from a table.
class RecordingResponder : public Responder {
public:
    explicit RecordingResponder(QStringList ids) : m_ids(std::move(ids)) {}

    bool respondsToCommand(const QString& id) const override { return m_ids.contains(id); }
    // Keeps the ids in the order performed, so a refused command shows as an unchanged list.
    void performCommand(const Command& command) override { performed.append(command.id); }
    // Changes go back through the item, while the return value decides whether it is enabled.
    // Items other than "toggle" are left as they came in.
    bool validateCommand(CommandItem& item) override
    {
        if (item.id == u"toggle") {
            item.checked = isOn;
            item.title = isOn ? QStringLiteral("Hide") : QStringLiteral("Show");
        }
        return enabled;
    }

    QStringList performed;
    // One switch for every command of this responder: turning it off disables "open" and "toggle"
    // alike.
    bool enabled = true;
    bool isOn = false;

private:
    QStringList m_ids;
};

class CommandRouterTest : public ::testing::Test {
protected:
    // The field "other" is a child of the window and not of the pane, so its chain goes past the
    // pane's responder.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        pane = new QWidget(&window);
        auto* paneLayout = new QVBoxLayout(pane);
        field = new QLineEdit(pane);
        paneLayout->addWidget(field);
        other = new QLineEdit(&window);
        layout->addWidget(pane);
        layout->addWidget(other);
        router.registerResponder(pane, &paneResponder);
        router.registerResponder(&window, &windowResponder);
        router.setApplicationResponder(&applicationResponder);
        window.show();
        // Calls without a widget start from the focus, so the tests rely on it being in the field
        // when they begin.
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Members are destroyed in reverse order, so the window and its child widgets go while the
    // router still exists.
    CommandRouter router;
    QWidget window;
    QWidget* pane = nullptr;
    QLineEdit* field = nullptr;
    QLineEdit* other = nullptr;
    // The ids overlap on purpose: "shared" is taken by pane and window, "closeWindow" by window
    // and application. The nearer responder has to win in both cases.
    RecordingResponder paneResponder{{"open", "toggle", "shared"}};
    RecordingResponder windowResponder{{"shared", "closeWindow"}};
    RecordingResponder applicationResponder{{"quit", "closeWindow"}};
};

} // namespace

TEST_F(CommandRouterTest, CommandsGoToTheFirstResponderOfTheFocusedChain)
{
    EXPECT_EQ(router.chain(field),
              (QList<Responder*>{&paneResponder, &windowResponder, &applicationResponder}));
    EXPECT_EQ(router.target("shared"), &paneResponder);
    EXPECT_EQ(router.target("closeWindow"), &windowResponder);
    EXPECT_EQ(router.target("quit"), &applicationResponder);
    EXPECT_EQ(router.target("nothing"), nullptr);

    // With the focus outside the pane, the pane is not asked.
    EXPECT_EQ(router.chain(other), (QList<Responder*>{&windowResponder, &applicationResponder}));
    // A widget passed in takes the place of the focus as the start of the chain; the focus itself
    // is still in the field.
    EXPECT_EQ(router.target("shared", other), &windowResponder);
    // The pane alone takes "open", so from the other field nobody answers and perform reports
    // false instead of failing.
    EXPECT_FALSE(router.perform(Command{"open"}, other));
    EXPECT_TRUE(router.perform(Command{"open"}, field));
    EXPECT_EQ(paneResponder.performed, QStringList{"open"});

    // A disabled command is not performed.
    paneResponder.enabled = false;
    EXPECT_FALSE(router.perform(Command{"open"}, field));
    EXPECT_EQ(paneResponder.performed, QStringList{"open"});
}

// Emitting aboutToShow by hand runs the validation without popping up the menu, which would need a
// user to close it.
TEST_F(CommandRouterTest, MenusValidateTitlesAndChecksWhenTheyOpen)
{
    QMenu menu;
    auto* toggle = router.bind(menu.addAction("Toggle"), "toggle");
    auto* orphan = router.bind(menu.addAction("Orphan"), "nobodyDoesThis");
    router.attachMenu(&menu);

    paneResponder.isOn = true;
    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(toggle->text(), QStringLiteral("Hide"));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(toggle->isEnabled());
    // An id that no responder in the chain takes leaves its action disabled.
    EXPECT_FALSE(orphan->isEnabled());

    paneResponder.isOn = false;
    paneResponder.enabled = false;
    // The title and check still follow the responder when it disables the item: validation applies
    // both its changes and its answer.
    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(toggle->text(), QStringLiteral("Show"));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(toggle->isEnabled());
}

// Qt doesn't fire the shortcut of a disabled action, so the router has to validate on the key
// press, before Qt looks for a matching shortcut.
TEST_F(CommandRouterTest, ShortcutsAreValidatedRightBeforeTheyFire)
{
    auto* action = new QAction("Open", &window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // A shortcut works in the windows of the widgets its action was added to, so the window must
    // own it for a key press in the field to reach it.
    window.addAction(action);
    router.bind(action, "open");

    // Disabled by an earlier validation, enabled again when the key is pressed.
    action->setEnabled(false);
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(paneResponder.performed, QStringList{"open"});

    paneResponder.enabled = false;
    // The action was left enabled by the first press, so this shows that validation can also take
    // a shortcut away in time.
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(paneResponder.performed, QStringList{"open"});
    EXPECT_FALSE(action->isEnabled());
}

TEST_F(CommandRouterTest, ToolbarsFollowFocusAndState)
{
    // Toolbars are validated on a later turn of the event loop: each state is waited for, from the other
    // one (set by hand where the validation before would have left it so).
    QToolBar toolBar;
    auto* open = router.bind(toolBar.addAction("Open"), "open");
    // A new action is enabled, so without this the wait below would succeed before any validation
    // had run.
    open->setEnabled(false);
    router.attachToolBar(&toolBar);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open->isEnabled(); }, 30000));

    // Moving the focus out of the pane is enough to bring on a new validation; setNeedsValidation
    // isn't called here.
    other->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open->isEnabled(); }, 30000));

    field->setFocus();
    paneResponder.enabled = false;
    // The focus move before left the action disabled, which is also the expected result. Enabling
    // it by hand makes the wait prove a real change.
    open->setEnabled(true);
    router.setNeedsValidation();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open->isEnabled(); }, 30000));
}

TEST_F(CommandRouterTest, TriggeredActionsCarryTheirRepresentedObject)
{
    struct Capturing : Responder {
        bool respondsToCommand(const QString& id) const override { return id == u"arrange"; }
        void performCommand(const Command& command) override { received = command; }
        // A copy, so the command can be examined after trigger has returned.
        Command received;
    } capturing;
    // The field had no responder of its own; with this one it becomes the first in the chain,
    // ahead of the pane.
    router.registerResponder(field, &capturing);
    QAction action("By Size");
    // The last two arguments travel with the command, so several actions can share one id and
    // differ by their object or tag.
    router.bind(&action, "arrange", QStringLiteral("size"), 7);
    action.trigger();
    EXPECT_EQ(capturing.received.id, QStringLiteral("arrange"));
    EXPECT_EQ(capturing.received.representedObject.toString(), QStringLiteral("size"));
    EXPECT_EQ(capturing.received.tag, 7);
    EXPECT_EQ(capturing.received.sender, &action);
}

// The inner widget is a child of the pane beside the field, so it is passed explicitly as the
// start. Its responder outlives it: deleting the widget has to be enough to drop the registration,
// and lookups from the field must go on as before.
TEST_F(CommandRouterTest, DestroyedWidgetsLeaveTheChain)
{
    auto* inner = new QWidget(pane);
    RecordingResponder innerResponder({"open"});
    router.registerResponder(inner, &innerResponder);
    EXPECT_EQ(router.target("open", inner), &innerResponder);
    delete inner;
    EXPECT_EQ(router.target("open", field), &paneResponder);
}

TEST_F(CommandRouterTest, EachValidationStartsFromTheItemsStandingState)
{
    // The pane adjusts each item its own way; the window answers the same commands without adjusting them.
    struct Adjusting : Responder {
        bool respondsToCommand(const QString& id) const override { return id.startsWith(u"adjusted."); }
        void performCommand(const Command&) override {}
        // Touches one aspect per id, so a value that isn't put back later can be traced to the
        // title, the check, or the icon and tooltip.
        bool validateCommand(CommandItem& item) override
        {
            if (item.id == u"adjusted.title")
                item.title = QStringLiteral("New Bucket…");
            else if (item.id == u"adjusted.check")
                item.checked = true;
            else if (item.id == u"adjusted.picture") {
                item.symbolName = QStringLiteral("eye");
                item.toolTip = QStringLiteral("Hide Hidden Files");
            }
            return true;
        }
    } adjusting;
    // Doesn't override validateCommand, so its items come out enabled and exactly as they were
    // handed in.
    struct Plain : Responder {
        bool respondsToCommand(const QString& id) const override { return id.startsWith(u"adjusted."); }
        void performCommand(const Command&) override {}
    } plain;
    router.registerResponder(pane, &adjusting);
    router.registerResponder(&window, &plain);

    QMenu menu;
    router.attachMenu(&menu);
    auto* title = router.bind(menu.addAction("New Folder"), "adjusted.title");
    auto* check = router.bind(menu.addAction("Show Hidden Files"), "adjusted.check");
    // Copies of an icon share its cacheKey, so comparing keys shows whether this very icon was put
    // back rather than another one.
    const QIcon standingIcon = SymbolIcons::icon(QStringLiteral("eye.slash"));
    auto* picture = router.bind(menu.addAction(standingIcon, "Hidden Files"), "adjusted.picture");
    picture->setToolTip(QStringLiteral("Show Hidden Files"));
    // Has no tooltip of its own. QAction then answers with its text, and that fallback has to
    // return once an adjusted tooltip is withdrawn.
    auto* plainTip = router.bind(menu.addAction("Plain"), "adjusted.picture");

    const auto shows = [&](const char* title_, bool checked, qint64 icon, const char* tip) {
        EXPECT_EQ(title->text(), QString::fromUtf8(title_));
        EXPECT_EQ(check->isChecked(), checked);
        EXPECT_EQ(picture->icon().cacheKey(), icon) << "the picture";
        EXPECT_EQ(picture->toolTip(), QString::fromUtf8(tip));
    };
    Q_EMIT menu.aboutToShow();
    // The key of the adjusted icon isn't known beforehand, so the current one is passed in and the
    // next line checks that it differs from the standing icon.
    shows("New Bucket…", true, picture->icon().cacheKey(), "Hide Hidden Files");
    EXPECT_NE(picture->icon().cacheKey(), standingIcon.cacheKey());
    EXPECT_EQ(plainTip->toolTip(), QStringLiteral("Hide Hidden Files"));

    // Another responder that adjusts nothing, then none at all: the items as built, whatever came before.
    for (QWidget* focus : {static_cast<QWidget*>(other), static_cast<QWidget*>(nullptr)}) {
        // Both rounds put the focus in the other field; the pointer just tells them apart. In the
        // first the window answers and the items are enabled, in the second its responder is gone
        // and they are disabled, with the same standing look.
        if (!focus)
            router.unregisterResponder(&window);
        other->setFocus();
        Q_EMIT menu.aboutToShow();
        shows("New Folder", false, standingIcon.cacheKey(), "Show Hidden Files");
        // Setting a check made the action checkable, so restoring it means undoing that as well as
        // clearing the mark.
        EXPECT_FALSE(check->isCheckable());
        EXPECT_EQ(plainTip->toolTip(), QStringLiteral("Plain")) << "a tooltip that follows the title";
        EXPECT_EQ(title->isEnabled(), focus != nullptr);
        // Returns to the adjusted look, so the next round again has something to undo.
        field->setFocus();
        Q_EMIT menu.aboutToShow();
        EXPECT_EQ(title->text(), QStringLiteral("New Bucket…"));
        router.registerResponder(&window, &plain);
    }

    // A title its owner gives the item later is its standing title from then on.
    title->setText(QStringLiteral("New Folder…"));
    // The owner's text arrived while the adjusted "New Bucket…" was showing. The router must tell
    // it from a text it set itself, or it would bring back the old "New Folder".
    other->setFocus();
    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(title->text(), QStringLiteral("New Folder…"));

    // A shortcut's validation enables the item and leaves what it shows alone.
    field->setFocus();
    Q_EMIT menu.aboutToShow();
    // From the other field the plain responder answers. A menu's validation would now put back
    // "New Folder…", but for a shortcut the title must stay.
    router.validateAction(title, CommandItem::Kind::shortcut, other);
    EXPECT_EQ(title->text(), QStringLiteral("New Bucket…"));
}
