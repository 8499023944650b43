#pragma once

#include "Jobs.h"
#include "PreviewContent.h"
#include "PreviewItem.h"
#include "Responder.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace Pallesk {

class PreviewController;

// The one preview window of the application: it shows the selection of the pane whose file view has the
// focus (its controller), one item at a time: an image, the pages of a PDF, the start of a text file, or the
// item's icon and facts, and a placeholder text for server items that are downloading or too large. Keys
// typed into it go back to the pane. Main thread only.
//
// While it is the active window it never keeps the keyboard from the window it previews for: that window's
// shortcuts (its menu bar's and its own) work here too, and the commands they send, like every command sent
// from here, go to the chain of the widget that had the focus there; one that moves the focus there (Quick
// Open's field) makes that window active. Its own keys stay its own: Space, Escape and the arrow keys (with
// Shift at most) go to the pane even where a shortcut of that window uses them.
class PreviewWindow : public QWidget, public Responder {
    Q_OBJECT
public:
    // The shared window, created on first use; sharedIfExists() never creates it.
    static PreviewWindow& shared();
    static PreviewWindow* sharedIfExists();

    explicit PreviewWindow(QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Makes controller the preview controller of everything inside area (until area is destroyed), for
    // controllers that are not widgets themselves.
    static void setControllerForArea(QWidget* area, PreviewController* controller);

    // Looks for the controller again: the preview controller among the ancestors of the widget that last had
    // the focus outside this window (a widget that is one, or an area with one). A new controller is shown
    // from its first item.
    void updateController();
    [[nodiscard]] PreviewController* controller() const;
    // Asks the controller again for its items and shows the current one.
    void reloadData();

    // Opens the window for the current controller and makes it the active window.
    void present();

    [[nodiscard]] int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    [[nodiscard]] int itemCount() const { return m_count; }
    [[nodiscard]] const PreviewItem& currentItem() const { return m_item; }
    [[nodiscard]] PreviewContent::Kind shownKind() const { return m_shownKind; }
    // The text of the placeholder or of the facts' title (tests and accessibility).
    [[nodiscard]] QString shownTitle() const;
    // Whether content for the current item is still loading.
    [[nodiscard]] bool isLoading() const { return m_isLoading; }

    // The widget whose chain the commands sent from here go to: the one that last had the focus in the
    // window previewed for (else the controller's widget); null without either.
    [[nodiscard]] QWidget* previewedWidget() const;
    // The keys that stay with the window (and go to the pane), whatever shortcuts use them.
    [[nodiscard]] static bool isOwnKey(int key, Qt::KeyboardModifiers modifiers);

    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;
    bool validateCommand(CommandItem& item) override;

Q_SIGNALS:
    void contentShown();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Keys go back to the file view the window previewed: its window becomes active again.
    void hideEvent(QHideEvent* event) override;

private:
    void buildInterface();
    void showCurrentItem();
    void showPlaceholder(const PreviewItem& item);
    void showFacts(const PreviewItem& item);
    void showContent(const PreviewContent& content);
    void startLoading(const QString& path);
    void updateNavigation();
    void noteFocus(QWidget* now);
    // Takes on the shortcuts of the window previewed for (dropping those of the one before).
    void borrowShortcuts();

    [[nodiscard]] static PreviewController* controllerOf(QWidget* widget);

    QPointer<QWidget> m_lastFocus;
    QPointer<QWidget> m_controllerWidget;
    QList<QPointer<QAction>> m_borrowedActions;
    int m_index = 0;
    int m_count = 0;
    PreviewItem m_item;
    PreviewContent::Kind m_shownKind = PreviewContent::Kind::facts;
    JobHandle m_loading;
    bool m_isLoading = false;
    quint64 m_generation = 0;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_imageLabel = nullptr;
    QScrollArea* m_pagesArea = nullptr;
    QVBoxLayout* m_pagesLayout = nullptr;
    QPlainTextEdit* m_textView = nullptr;
    QLabel* m_factsIcon = nullptr;
    QLabel* m_factsTitle = nullptr;
    QLabel* m_factsDetails = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_position = nullptr;
};

} // namespace Pallesk
