/*
 * Carries a command from a menu, toolbar or shortcut to the first responder that takes it, and
 * keeps bound actions showing whether and how it can run. Responders are looked up along the
 * parents of a start widget, normally the one with the focus, with the application's responder
 * last. Menus are validated as they open, toolbars in a queued pass after focus or state changes,
 * and shortcuts just before Qt matches the key. What validation changes on an action's looks is
 * recorded, so its standing state can return.
 */
#include "CommandRouter.h"

#include "KeyMapping.h"
#include "KeyboardReturn.h"
#include "MainThread.h"
#include "SymbolIcons.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace Pallesk {

namespace {
const char* const commandProperty = "palleskCommand";
const char* const tagProperty = "palleskCommandTag";
const char* const attachedProperty = "palleskCommandMenuAttached";
// The widget that had the focus when the menu last opened: its chain validates the menu while open.
const char* const openedFromProperty = "palleskCommandMenuOpenedFrom";

// The tooltip as its owner set it: empty when it is the one Qt derives from the title.
QString ownToolTip(const QAction* action)
{
    // A second action with the same text shows the tooltip Qt would derive. Answering empty for it
    // matters on restoring: an empty tooltip makes Qt derive again, from whatever title the action
    // has then.
    const QAction derived(action->text());
    return action->toolTip() == derived.toolTip() ? QString() : action->toolTip();
}
} // namespace

CommandRouter& CommandRouter::shared()
{
    // First call this after the QApplication exists: the router is made once, and its constructor
    // installs the event filter and focus connection on the application it finds then.
    static CommandRouter* router = [] {
        auto* shared = new CommandRouter(QCoreApplication::instance());
        return shared;
    }();
    return *router;
}

CommandRouter::CommandRouter(QObject* parent) : QObject(parent)
{
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        application->installEventFilter(this);
        // The chain starts at the focus: a closed dialog gives it back to the window it came from.
        KeyboardReturn::install();
        connect(application, &QApplication::focusChanged, this, [this] { setNeedsValidation(); });
    }
}

CommandRouter::~CommandRouter()
{
    if (auto* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void CommandRouter::registerResponder(QObject* object, Responder* responder)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (!object)
        return;
    // The entry goes with its object, so a later object at the same address does not inherit it.
    // The responder itself is not watched: unregister the object before a separate responder is
    // destroyed.
    if (!m_responders.contains(object))
        connect(object, &QObject::destroyed, this, [this, object] { m_responders.remove(object); });
    m_responders.insert(object, responder);
}

void CommandRouter::unregisterResponder(QObject* object)
{
    m_responders.remove(object);
}

void CommandRouter::setApplicationResponder(Responder* responder)
{
    m_applicationResponder = responder;
}

QList<Responder*> CommandRouter::chain(QWidget* start) const
{
    QObject* link = start;
    if (!link)
        link = QApplication::focusWidget();
    if (!link)
        link = QApplication::activeWindow();
    QList<Responder*> responders;
    // Parents are followed past window edges, so a dialog's chain goes on into its parent window.
    // A registered responder comes before the object's own Responder base, and one met twice keeps
    // its innermost place.
    for (; link; link = link->parent()) {
        Responder* responder = m_responders.value(link);
        if (!responder)
            responder = dynamic_cast<Responder*>(link);
        if (responder && !responders.contains(responder))
            responders.append(responder);
    }
    if (m_applicationResponder && !responders.contains(m_applicationResponder))
        responders.append(m_applicationResponder);
    return responders;
}

Responder* CommandRouter::target(const QString& id, QWidget* start) const
{
    if (id.isEmpty())
        return nullptr;
    // The first responder that knows the command settles it, even if it then refuses: when a view
    // and its window both take "goBack" and the view disables it, the window is not asked.
    for (auto* responder : chain(start)) {
        if (responder->respondsToCommand(id))
            return responder;
    }
    return nullptr;
}

bool CommandRouter::perform(const Command& command, QWidget* start)
{
    PALLESK_REQUIRE_MAIN_THREAD(false);
    auto* responder = target(command.id, start);
    if (!responder)
        return false;
    // Validated again at the last moment, because the state shown by the sender may be outdated.
    // Changes made to this item are dropped; only the answer counts.
    CommandItem item{CommandItem::Kind::shortcut, command.id, command.representedObject, command.tag};
    if (!responder->validateCommand(item))
        return false;
    responder->performCommand(command);
    return true;
}

bool CommandRouter::validate(CommandItem& item, QWidget* start) const
{
    auto* responder = target(item.id, start);
    return responder && responder->validateCommand(item);
}

QAction* CommandRouter::bind(QAction* action, const QString& id, const QVariant& representedObject, int tag)
{
    action->setProperty(commandProperty, id);
    action->setProperty(tagProperty, tag);
    action->setData(representedObject);
    // Bind each action once: a second call adds a second connection, and one trigger would perform
    // the command twice.
    connect(action, &QAction::triggered, this, [this, action] { actionTriggered(action); });
    m_actions.append(action);
    return action;
}

QString CommandRouter::commandID(const QAction* action)
{
    return action ? action->property(commandProperty).toString() : QString();
}

int CommandRouter::commandTag(const QAction* action)
{
    return action ? action->property(tagProperty).toInt() : 0;
}

void CommandRouter::attachMenu(QMenu* menu)
{
    // The mark keeps a menu from being connected again, as validateMenu offers its submenus each
    // time it runs.
    if (!menu || menu->property(attachedProperty).toBool())
        return;
    menu->setProperty(attachedProperty, true);
    m_menus.append(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        QWidget* start = QApplication::focusWidget();
        menu->setProperty(openedFromProperty, QVariant::fromValue(QPointer<QWidget>(start)));
        validateMenu(menu, start);
    });
}

void CommandRouter::validateMenu(QMenu* menu, QWidget* start)
{
    for (auto* action : menu->actions()) {
        // A submenu is only attached here; its items are validated when it opens itself.
        if (action->menu())
            attachMenu(action->menu());
        else if (!commandID(action).isEmpty())
            validateAction(action, CommandItem::Kind::menuItem, start);
    }
}

void CommandRouter::commandStatesDidChange()
{
    if (m_stateChangeScheduled)
        return;
    m_stateChangeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before validating, so a change reported during the pass schedules another. Calls
        // made before the timer fires share one pass.
        m_stateChangeScheduled = false;
        validateOpenMenus();
        validateToolBars();
        Q_EMIT commandStatesChanged();
    });
}

void CommandRouter::validateOpenMenus()
{
    m_menus.removeAll(nullptr);
    // Goes over a copy, as validateMenu can attach submenus and so append to m_menus.
    for (const auto& menu : QList<QPointer<QMenu>>(m_menus)) {
        if (!menu || !menu->isVisible())
            continue;
        const auto start = menu->property(openedFromProperty).value<QPointer<QWidget>>();
        validateMenu(menu, start ? start.data() : QApplication::focusWidget());
    }
}

void CommandRouter::attachToolBar(QToolBar* toolBar)
{
    m_toolBars.append(toolBar);
    setNeedsValidation();
}

bool CommandRouter::validateAction(QAction* action, CommandItem::Kind kind, QWidget* start) const
{
    CommandItem item{kind, commandID(action), action->data(), action->property(tagProperty).toInt()};
    const bool enabled = validate(item, start);
    // A shortcut pass sets only the enabled state; title, check mark, symbol and tooltip stay as
    // they were.
    if (kind != CommandItem::Kind::shortcut)
        present(action, item);
    action->setEnabled(enabled);
    return enabled;
}

void CommandRouter::present(QAction* action, const CommandItem& item) const
{
    auto found = m_adjustments.find(action);
    if (found == m_adjustments.end()) {
        // An action gets a record only at its first adjustment; after that, absent fields must
        // reach the steps below to restore what stood before.
        if (!item.title && !item.checked && !item.symbolName && !item.toolTip)
            return;
        found = m_adjustments.insert(action, {});
        connect(action, &QObject::destroyed, this, [this, action] { m_adjustments.remove(action); });
    }
    presentTitle(action, item.title, *found);
    presentCheck(action, item.checked, *found);
    presentSymbol(action, item.symbolName, *found);
    presentToolTip(action, item.toolTip, *found);
}

// With the title "Show" and an answer of "Hide", "Show" is stored and "Hide" set; the next absent
// title brings "Show" back. If the owner sets "Reveal" in between, the text no longer matches
// "Hide", so "Show" is dropped and "Reveal" stays.
void CommandRouter::presentTitle(QAction* action, const std::optional<QString>& title, Adjustments& adjusted)
{
    // A title that is not the one validation set was given by the item's owner since: it stands now.
    if (adjusted.standingTitle && action->text() != adjusted.adjustedTitle)
        adjusted.standingTitle.reset();
    if (title) {
        if (!adjusted.standingTitle)
            adjusted.standingTitle = action->text();
        adjusted.adjustedTitle = *title;
        if (action->text() != *title)
            action->setText(*title);
    } else if (adjusted.standingTitle) {
        action->setText(*std::exchange(adjusted.standingTitle, std::nullopt));
    }
}

void CommandRouter::presentCheck(QAction* action, std::optional<bool> checked, Adjustments& adjusted)
{
    if (checked) {
        if (!adjusted.standingCheck)
            adjusted.standingCheck = std::pair(action->isCheckable(), action->isChecked());
        // Checkable is set before the mark here and after it on restoring, since only a checkable
        // action shows as checked.
        action->setCheckable(true);
        action->setChecked(*checked);
    } else if (adjusted.standingCheck) {
        const auto [wasCheckable, wasChecked] = *std::exchange(adjusted.standingCheck, std::nullopt);
        action->setChecked(wasChecked);
        action->setCheckable(wasCheckable);
    }
}

void CommandRouter::presentSymbol(QAction* action, const std::optional<QString>& symbolName,
                                  Adjustments& adjusted)
{
    if (symbolName) {
        if (!adjusted.standingIcon) {
            adjusted.standingIcon = action->icon();
            adjusted.adjustedSymbol.clear();
        }
        // The symbol's name is compared, as QIcon has no equality; the icon is fetched only when
        // the name changes.
        if (adjusted.adjustedSymbol != *symbolName) {
            action->setIcon(SymbolIcons::icon(*symbolName));
            adjusted.adjustedSymbol = *symbolName;
        }
    } else if (adjusted.standingIcon) {
        action->setIcon(*std::exchange(adjusted.standingIcon, std::nullopt));
        adjusted.adjustedSymbol.clear();
    }
}

void CommandRouter::presentToolTip(QAction* action, const std::optional<QString>& toolTip,
                                   Adjustments& adjusted)
{
    if (adjusted.standingToolTip && action->toolTip() != adjusted.adjustedToolTip)
        adjusted.standingToolTip.reset();
    if (toolTip) {
        if (!adjusted.standingToolTip)
            adjusted.standingToolTip = ownToolTip(action);
        adjusted.adjustedToolTip = *toolTip;
        if (action->toolTip() != *toolTip)
            action->setToolTip(*toolTip);
    } else if (adjusted.standingToolTip) {
        action->setToolTip(*std::exchange(adjusted.standingToolTip, std::nullopt));
    }
}

void CommandRouter::setNeedsValidation()
{
    // A burst of focus changes ends in one pass, run when control returns to the event loop.
    if (m_validationScheduled)
        return;
    m_validationScheduled = true;
    QTimer::singleShot(0, this, [this] { validateToolBars(); });
}

void CommandRouter::validateToolBars()
{
    m_validationScheduled = false;
    m_toolBars.removeAll(nullptr);
    for (const auto& toolBar : std::as_const(m_toolBars)) {
        for (auto* action : toolBar->actions()) {
            if (!commandID(action).isEmpty())
                validateAction(action, CommandItem::Kind::toolbarItem);
        }
    }
}

bool CommandRouter::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends this event before it looks for a matching shortcut, so the action is enabled or
    // disabled in time for the key. The event itself is passed on.
    if (event->type() == QEvent::ShortcutOverride)
        validateShortcut(watched, static_cast<const QKeyEvent&>(*event));
    return QObject::eventFilter(watched, event);
}

void CommandRouter::validateShortcut(QObject* receiver, const QKeyEvent& event)
{
    // Shortcut overrides travel up from the focus widget; validate once, at the widget that has the focus.
    if (receiver != QApplication::focusWidget() && QApplication::focusWidget())
        return;
    const auto pressed = KeyMapping::sequence(event);
    m_actions.removeAll(nullptr);
    for (const auto& action : std::as_const(m_actions)) {
        if (action->shortcuts().contains(pressed))
            validateAction(action, CommandItem::Kind::shortcut);
    }
}

void CommandRouter::actionTriggered(QAction* action)
{
    // The id and data are read at the trigger, so changes made after bind count. The chain starts
    // at the focus of that moment, and a refused command does nothing.
    Command command;
    command.id = commandID(action);
    command.representedObject = action->data();
    command.tag = action->property(tagProperty).toInt();
    command.sender = action;
    perform(command);
}

} // namespace Pallesk
