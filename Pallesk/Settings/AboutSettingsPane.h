#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace Pallesk {

class LinkRow;
class SettingsModel;

// The About page of the Settings window: the program's icon, name, version and copyright, Check for
// Updates with the automatic-check toggle, and the link to the web site. Main thread only.
class AboutSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit AboutSettingsPane(SettingsModel& model, QWidget* parent = nullptr);

    // What Check for Updates runs (the application's update checker by default).
    std::function<void()> checkForUpdates;

    [[nodiscard]] QLabel* versionLabel() const { return m_versionLabel; }
    [[nodiscard]] QPushButton* checkButton() const { return m_checkButton; }
    [[nodiscard]] QCheckBox* automaticToggle() const { return m_automaticToggle; }
    [[nodiscard]] LinkRow* websiteLink() const { return m_websiteLink; }

private:
    SettingsModel& m_model;
    QLabel* m_versionLabel = nullptr;
    QPushButton* m_checkButton = nullptr;
    QCheckBox* m_automaticToggle = nullptr;
    LinkRow* m_websiteLink = nullptr;
};

} // namespace Pallesk
