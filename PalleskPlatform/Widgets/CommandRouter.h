#pragma once

#include "Command.h"
#include "CommandItem.h"
#include "Responder.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>
#include <utility>

class QAction;
class QKeyEvent;
class QMenu;
class QToolBar;
class QWidget;

namespace Pallesk {

// Stands in for the responder chain. A command goes to the focused widget's chain: the focused widget and
// each of its ancestors that has a responder (registered here, or a widget that is a Responder itself), then
// the application's responder. The first responder that responds to the command's id is its target.
//
// Actions bound here carry a command id and no target: triggering one performs its command; a menu
// validates its bound actions when it is about to show (titles and check marks included); a shortcut is
// validated right before it fires; toolbar actions are validated when the focus changes and when
// setNeedsValidation() is called after a state change. Every validation of a menu or toolbar item starts
// from the item's standing state, the title, check mark, picture and tooltip it was built with (or that its
// owner gave it since): what the responder of the moment adjusts holds only until the next validation, so a
// title one pane gave an item never shows while another pane, or no responder, answers it. A shortcut's
// validation only enables; it leaves what the item shows alone. State that commands validate against may also
// change on its own (a background read lands): commandStatesDidChange() then validates the open menus (from
// the widget that had the focus when each opened) and the toolbars again, and emits commandStatesChanged, on
// which open palettes gather their commands again.
class CommandRouter : public QObject {
    Q_OBJECT
public:
    static CommandRouter& shared();

    explicit CommandRouter(QObject* parent = nullptr);
    ~CommandRouter() override;

    // Makes responder the link of object in the chain, for as long as object lives.
    void registerResponder(QObject* object, Responder* responder);
    void unregisterResponder(QObject* object);
    // The last link, after every window.
    void setApplicationResponder(Responder* responder);

    // The chain that starts at start (the focus widget when null).
    [[nodiscard]] QList<Responder*> chain(QWidget* start = nullptr) const;
    // The first responder of the chain that responds to id; null when none does.
    [[nodiscard]] Responder* target(const QString& id, QWidget* start = nullptr) const;
    // Validates and performs the command at its target; false when no responder takes it or it is disabled.
    bool perform(const Command& command, QWidget* start = nullptr);
    // Validates item at its target; a command that no responder takes is disabled.
    bool validate(CommandItem& item, QWidget* start = nullptr) const;

    // Binds action to a command id: it performs the command when triggered and is validated as described
    // above. Answers the action.
    QAction* bind(QAction* action, const QString& id, const QVariant& representedObject = {}, int tag = 0);
    [[nodiscard]] static QString commandID(const QAction* action);
    // The tag an action was bound with (0 for an unbound action).
    [[nodiscard]] static int commandTag(const QAction* action);
    // Validates the bound actions of menu each time it is about to show.
    void attachMenu(QMenu* menu);
    // Validates the bound actions of toolBar on focus changes and after setNeedsValidation().
    void attachToolBar(QToolBar* toolBar);
    // Validates action now; answers whether it is enabled.
    bool validateAction(QAction* action, CommandItem::Kind kind, QWidget* start = nullptr) const;
    // Asks for the toolbars to be validated again soon (coalesced).
    void setNeedsValidation();
    void validateToolBars();
    // Something commands are validated against changed without a user's action: open menus and toolbars are
    // validated again soon and commandStatesChanged follows (coalesced).
    void commandStatesDidChange();

Q_SIGNALS:
    void commandStatesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void actionTriggered(QAction* action);
    void validateShortcut(QObject* receiver, const QKeyEvent& event);
    void validateMenu(QMenu* menu, QWidget* start);
    void validateOpenMenus();
    // What validation changed on one action, with what the action showed before (its standing state);
    // each standing field is absent while validation has not changed it.
    struct Adjustments {
        std::optional<QString> standingTitle;
        QString adjustedTitle;
        // Checkable, checked.
        std::optional<std::pair<bool, bool>> standingCheck;
        std::optional<QIcon> standingIcon;
        QString adjustedSymbol;
        // The tooltip as set; an empty one follows the title.
        std::optional<QString> standingToolTip;
        QString adjustedToolTip;
    };

    // Shows the item's adjustments on action, and its standing state where the item adjusts nothing.
    void present(QAction* action, const CommandItem& item) const;
    static void presentTitle(QAction* action, const std::optional<QString>& title, Adjustments& adjusted);
    static void presentCheck(QAction* action, std::optional<bool> checked, Adjustments& adjusted);
    static void presentSymbol(QAction* action, const std::optional<QString>& symbolName,
                              Adjustments& adjusted);
    static void presentToolTip(QAction* action, const std::optional<QString>& toolTip, Adjustments& adjusted);

    QHash<QObject*, Responder*> m_responders;
    Responder* m_applicationResponder = nullptr;
    QList<QPointer<QAction>> m_actions;
    QList<QPointer<QToolBar>> m_toolBars;
    QList<QPointer<QMenu>> m_menus;
    mutable QHash<const QAction*, Adjustments> m_adjustments;
    bool m_validationScheduled = false;
    bool m_stateChangeScheduled = false;
};

} // namespace Pallesk
