#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;
class QWidget;

namespace Pallesk {

// The "New from Template" menu: one item per template (its file name, its path as represented object),
// "No Templates" when there is none, then "Save as Template" and "Show Templates Folder". The menu is filled
// afresh each time it opens.
class TemplateMenuController : public QObject {
    Q_OBJECT
public:
    static TemplateMenuController& shared();
    explicit TemplateMenuController(QObject* parent = nullptr);
    ~TemplateMenuController() override;

    [[nodiscard]] QMenu* menu() const { return m_menu.get(); }

    // Replaces the menu's items. Without a target the items travel the command chain (to the active
    // pane); with one, they are sent to that widget's chain (the pane of a context menu).
    static void fillMenu(QMenu* menu, QWidget* target = nullptr);

private:
    std::unique_ptr<QMenu> m_menu;
};

} // namespace Pallesk
