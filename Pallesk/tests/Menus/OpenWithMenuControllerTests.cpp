#include "CommandRouter.h"
#include "OpenWithMenuController.h"
#include "OpenWithMenuSource.h"
#include "PaneCommands.h"
#include "QtPrinters.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// The application's end of the chain, standing for the pane that would receive
// PaneCommands::openWithApplication: it offers the menu its selection allows, built afresh each time.
class OpenWithPane : public Responder, public OpenWithMenuSource {
public:
    OpenWithPane() { CommandRouter::shared().setApplicationResponder(this); }
    ~OpenWithPane() override { CommandRouter::shared().setApplicationResponder(nullptr); }

    bool respondsToCommand(const QString& id) const override
    {
        return answers && id == PaneCommands::openWithApplication;
    }
    void performCommand(const Command&) override {}

    std::unique_ptr<QMenu> makeOpenWithMenu() override
    {
        ++built;
        if (applications.isEmpty())
            return nullptr;
        auto menu = std::make_unique<QMenu>("Open With");
        for (const auto& application : applications) {
            auto* item = menu->addAction(application);
            QObject::connect(item, &QAction::triggered, [this, application] { opened << application; });
        }
        return menu;
    }

    bool answers = true;
    QStringList applications;
    QStringList opened;
    int built = 0;
};

QStringList titles(const QMenu* menu)
{
    QStringList result;
    for (const auto* item : menu->actions())
        result << item->text() + (item->isEnabled() ? "" : " (disabled)");
    return result;
}

} // namespace

TEST(OpenWithMenuControllerTest, BorrowsThePaneMenuOrShowsTheHint)
{
    OpenWithMenuController controller;
    OpenWithPane pane;
    const QStringList hint{OpenWithMenuController::hintTitle() + " (disabled)"};
    EXPECT_EQ(OpenWithMenuController::hintTitle(), "Select Files on This Computer");

    // No pane would receive the command (another window is key).
    pane.answers = false;
    Q_EMIT controller.menu()->aboutToShow();
    EXPECT_EQ(titles(controller.menu()), hint);
    EXPECT_EQ(pane.built, 0);

    // The pane offers nothing: nothing selected, a folder among the selection, or a provider that is not
    // local.
    pane.answers = true;
    Q_EMIT controller.menu()->aboutToShow();
    EXPECT_EQ(titles(controller.menu()), hint);

    pane.applications = {"Text Editor", "Image Viewer"};
    Q_EMIT controller.menu()->aboutToShow();
    EXPECT_EQ(titles(controller.menu()), pane.applications);
    QPointer<QAction> first = controller.menu()->actions().first();
    first->trigger();
    EXPECT_EQ(pane.opened, QStringList{"Text Editor"});

    // Each opening builds afresh; the items of the previous one are gone.
    pane.applications = {"Archive Manager"};
    Q_EMIT controller.menu()->aboutToShow();
    EXPECT_EQ(titles(controller.menu()), pane.applications);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(pane.built, 3);
    controller.menu()->actions().first()->trigger();
    EXPECT_EQ(pane.opened, (QStringList{"Text Editor", "Archive Manager"}));

    pane.applications.clear();
    Q_EMIT controller.menu()->aboutToShow();
    EXPECT_EQ(titles(controller.menu()), hint);
}
