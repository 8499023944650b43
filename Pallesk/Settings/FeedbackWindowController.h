#pragma once

#include <QWidget>

#include <memory>

namespace Pallesk {

class FeedbackModel;
class FeedbackView;

// The Send Feedback window: the feedback form in a window of its own, sized to the form, neither resizable
// nor minimisable. Closing only hides it; the window and its model live for the rest of the run, so a
// message being written, or one being sent, is still there when it is shown again. Main thread only.
class FeedbackWindowController : public QWidget {
    Q_OBJECT
public:
    static FeedbackWindowController& shared();
    explicit FeedbackWindowController(std::unique_ptr<FeedbackModel> model, QWidget* parent = nullptr);
    ~FeedbackWindowController() override;

    [[nodiscard]] FeedbackModel& model() const { return *m_model; }
    [[nodiscard]] FeedbackView* view() const { return m_view; }

    // Starts a new message after one was sent, centres the window when it is hidden, and brings it forward.
    void showWindow();

private:
    std::unique_ptr<FeedbackModel> m_model;
    FeedbackView* m_view = nullptr;
};

} // namespace Pallesk
