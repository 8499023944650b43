#pragma once

#include "PushService.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace Pallesk {

class SettingsModel;

// The Notifications page of the Settings window, over the settings model: desktop notifications (with a
// warning while they cannot be shown), the push service with its fields, which transfers are pushed, and a
// test message. Every control writes through the model at once; the page keeps no state of its own and
// follows the model's change signals (the rows of the chosen service are made again when the service
// changes, so a field being typed into is never replaced). Main thread only.
class NotificationsSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsSettingsPane(SettingsModel& model, QWidget* parent = nullptr);

    SettingsModel& model;

    // Opens the desktop's notification settings (the transfer notifier's by default); the link shows only
    // where the desktop has such settings.
    std::function<void()> openNotificationSettings;

    [[nodiscard]] QCheckBox* notifyToggle() const { return m_notifyToggle; }
    [[nodiscard]] QLabel* blockedWarning() const { return m_blockedWarning; }
    [[nodiscard]] QPushButton* notificationSettingsButton() const { return m_settingsButton; }
    [[nodiscard]] QComboBox* servicePicker() const { return m_servicePicker; }
    [[nodiscard]] QComboBox* sendPicker() const { return m_sendPicker; }
    [[nodiscard]] QPushButton* sendTestButton() const { return m_sendTestButton; }
    [[nodiscard]] QProgressBar* sendingIndicator() const { return m_sendingIndicator; }
    [[nodiscard]] QLabel* testStatusLabel() const { return m_testStatusLabel; }
    [[nodiscard]] QLabel* footerHint() const { return m_footerHint; }
    [[nodiscard]] QLabel* footerLink() const { return m_footerLink; }
    // The chosen service's field with that label ("Topic", "Access token" ...); null when not shown.
    [[nodiscard]] QLineEdit* field(const QString& label) const;
    // The labels of the push section's rows, top to bottom.
    [[nodiscard]] QStringList pushRowLabels() const;

private:
    void buildDesktopSection(QLayout* page);
    void buildPushSection(QLayout* page);
    void showService();
    void showCredentials();
    void showTestState();
    void showWarning();
    void addField(const QString& label, const QString& placeholder, bool secure,
                  QString PushCredentials::*binding);

    QCheckBox* m_notifyToggle = nullptr;
    QWidget* m_warningRow = nullptr;
    QLabel* m_blockedWarning = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QFormLayout* m_pushForm = nullptr;
    QComboBox* m_servicePicker = nullptr;
    QComboBox* m_sendPicker = nullptr;
    QWidget* m_testRow = nullptr;
    QPushButton* m_sendTestButton = nullptr;
    QProgressBar* m_sendingIndicator = nullptr;
    QLabel* m_testSymbol = nullptr;
    QLabel* m_testStatusLabel = nullptr;
    QLabel* m_footerHint = nullptr;
    QLabel* m_footerLink = nullptr;
    QList<QPair<QLineEdit*, QString PushCredentials::*>> m_fields;
};

} // namespace Pallesk
