#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace Pallesk {

class LinkRow;
class SettingsModel;

// The General page of the Settings window: the tray item and how its menu opens folders, the terminal
// application, how many transfers run at once, the audio-CD lookup and the anonymous usage report. Every
// control writes through the model at once and follows its change signals. Main thread only.
class GeneralSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsPane(SettingsModel& model, QWidget* parent = nullptr);

    [[nodiscard]] QCheckBox* menuBarToggle() const { return m_menuBarToggle; }
    [[nodiscard]] QComboBox* openInPicker() const { return m_openInPicker; }
    [[nodiscard]] QComboBox* terminalPicker() const { return m_terminalPicker; }
    [[nodiscard]] QLabel* terminalFootnote() const { return m_terminalFootnote; }
    [[nodiscard]] QSpinBox* transfersStepper() const { return m_transfersStepper; }
    [[nodiscard]] QCheckBox* audioCDToggle() const { return m_audioCDToggle; }
    [[nodiscard]] QCheckBox* usageToggle() const { return m_usageToggle; }
    [[nodiscard]] LinkRow* privacyLink() const { return m_privacyLink; }

private:
    void refresh();

    SettingsModel& m_model;
    QCheckBox* m_menuBarToggle = nullptr;
    QComboBox* m_openInPicker = nullptr;
    QComboBox* m_terminalPicker = nullptr;
    QLabel* m_terminalFootnote = nullptr;
    QSpinBox* m_transfersStepper = nullptr;
    QCheckBox* m_audioCDToggle = nullptr;
    QCheckBox* m_usageToggle = nullptr;
    LinkRow* m_privacyLink = nullptr;
};

} // namespace Pallesk
