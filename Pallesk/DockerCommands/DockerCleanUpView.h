#pragma once

#include "DockerCleanUp.h"

#include <QDialog>
#include <QMap>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace Pallesk {

class DockerCleanUpModel;

// The clean-up sheet over its model, 440 wide: a header, then by phase a busy indicator, one row per target
// (its tile, title, what it holds and a check box; the volumes row warns that their data goes), or the result
// (the bytes freed, or the failure), and a footer with the selection's summary and the phase's buttons.
// Escape cancels except while cleaning, when the sheet cannot be closed. onClose is the presenter's.
class DockerCleanUpView : public QDialog {
    Q_OBJECT
public:
    using Target = DockerCleanUp::Target;

    DockerCleanUpView(DockerCleanUpModel* model, std::function<void()> onClose, QWidget* parent = nullptr);

    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    [[nodiscard]] DockerCleanUpModel* model() const { return m_model; }

    // The second line of a target's row: "Nothing to remove", or the count and noun, with the bytes.
    [[nodiscard]] static QString detailText(Target target,
                                            const std::optional<DockerCleanUp::Estimate>& estimate);
    [[nodiscard]] static QString title(Target target);

    [[nodiscard]] QCheckBox* targetSwitch(Target target) const { return m_switches.value(target); }
    [[nodiscard]] QLabel* detailLabel(Target target) const { return m_details.value(target); }
    [[nodiscard]] QLabel* volumesWarning() const { return m_volumesWarning; }
    [[nodiscard]] QLabel* summaryLabel() const { return m_summary; }
    [[nodiscard]] QLabel* resultTitle() const { return m_resultTitle; }
    [[nodiscard]] QLabel* resultDetail() const { return m_resultDetail; }
    [[nodiscard]] QPushButton* cleanUpButton() const { return m_cleanUp; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton* doneButton() const { return m_done; }

    void reject() override;

private:
    QWidget* makeHeader();
    QWidget* makeMeasuringPage();
    QWidget* makeRowsPage();
    QWidget* makeResultPage();
    QWidget* makeRow(Target target);
    QWidget* makeFooter();
    void showPhase();
    void showEstimates();
    void showSelection();
    void close();

    DockerCleanUpModel* m_model;
    std::function<void()> m_onClose;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_rowsPage = nullptr;
    QMap<Target, QCheckBox*> m_switches;
    QMap<Target, QLabel*> m_details;
    QLabel* m_volumesWarning = nullptr;
    QLabel* m_resultSymbol = nullptr;
    QLabel* m_resultTitle = nullptr;
    QLabel* m_resultDetail = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_cleaningIndicator = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_cleanUp = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace Pallesk
