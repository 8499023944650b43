#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Pallesk {

// Hands the keyboard back when a dialog closes (a sheet, an alert, a file chooser): its window becomes the
// active one again and the widget that had the focus when the dialog opened (a pane's file view) has it
// again, or else the widget that last had it in that window. Window managers differ in what they activate
// after a transient window goes (some nothing at all), and without an active window no shortcut or command
// reaches the window. A dialog that opens another one as it closes (a confirmation after a name was asked
// for) leaves the keyboard to that one, which hands it back in turn. Main thread only.
class KeyboardReturn : public QObject {
    Q_OBJECT
public:
    // Watches every dialog of the application from now on; calling it again changes nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyboardReturn(QObject* parent);
    void dialogShown(QWidget* dialog);
    void dialogHidden(QWidget* dialog);

    QHash<QWidget*, QPointer<QWidget>> m_cameFrom;
};

} // namespace Pallesk
