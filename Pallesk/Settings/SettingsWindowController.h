#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QListWidget;
class QStackedWidget;

namespace Pallesk {

class SettingsModel;
class ShortcutStore;

// The Settings window: one fixed-size window (680 × 500) with the list of pages on the left (190 px, each
// with its 20 px symbol tile) and the chosen page on the right: General, Notifications, Keyboard and About,
// all over one SettingsModel. The chosen page is kept as "SettingsPane" (its raw value) and titles the
// window; the Keyboard page is made afresh each time it is chosen. Each show and each activation reads the
// tray item's visibility and the notification permission again. Closing only hides it; the one window and
// its model live for the rest of the run. The frame is kept under "Settings", and each run opens centred.
// Main thread only.
class SettingsWindowController : public QWidget {
    Q_OBJECT
public:
    enum class Pane { general, notifications, keyboard, about };
    static constexpr std::array allPanes{Pane::general, Pane::notifications, Pane::keyboard, Pane::about};
    static inline const QString paneKey = QStringLiteral("SettingsPane");
    static inline const QString frameKey = QStringLiteral("Settings");

    [[nodiscard]] static QString rawValue(Pane pane);
    [[nodiscard]] static std::optional<Pane> paneFromRawValue(const QString& rawValue);
    [[nodiscard]] static QString title(Pane pane);

    // The one window, created at the first call.
    static SettingsWindowController& shared();
    SettingsWindowController(std::unique_ptr<SettingsModel> model, ShortcutStore& store,
                             QWidget* parent = nullptr);
    ~SettingsWindowController() override;

    [[nodiscard]] SettingsModel& model() const { return *m_model; }
    // Refreshes the model, shows the window in front and activates it.
    void showWindow();
    void refreshModel();

    [[nodiscard]] Pane selectedPane() const { return m_selectedPane; }
    void selectPane(Pane pane);
    // The page shown now.
    [[nodiscard]] QWidget* currentPage() const;
    [[nodiscard]] QListWidget* pageList() const { return m_pageList; }

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] QWidget* makePage(Pane pane);

    std::unique_ptr<SettingsModel> m_model;
    ShortcutStore& m_store;
    QListWidget* m_pageList = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::array<QPointer<QWidget>, 4> m_pageWidgets;
    Pane m_selectedPane = Pane::general;
};

} // namespace Pallesk
