#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// The texts of the name-clash question.
struct TransferConflictQuestion {
    QString messageText;
    QString informativeText;

    friend bool operator==(const TransferConflictQuestion&, const TransferConflictQuestion&) = default;
};

// Responses of the question's buttons, in their order: Keep Both, Replace, Skip, Stop (Escape).
namespace TransferAlertResponse {
inline constexpr int firstButton = 1000;
inline constexpr int keepBoth = 1000;
inline constexpr int replace = 1001;
inline constexpr int skip = 1002;
inline constexpr int stop = 1003;
} // namespace TransferAlertResponse

// Shows the transfer queue's alerts on the front window (window-modally), or application-modally when no
// window is open. Main thread only. The queue takes one at creation; tests give it one that answers by
// itself.
class TransferAlertPresenter {
public:
    // Called once with the button's response and whether "Apply to all" was on.
    using ConflictAnswer = std::function<void(int response, bool appliesToAll)>;

    virtual ~TransferAlertPresenter() = default;

    // Asks without waiting; answer comes later on the main thread. The returned closure withdraws the
    // question (the job ended meanwhile); answer is then never called.
    virtual std::function<void()> askConflict(const TransferConflictQuestion& question,
                                              ConflictAnswer answer) = 0;
    // Shows a failed job's error, without waiting; the details only when the user asks for them.
    virtual void showFailure(const QString& description, const std::optional<QString>& recoverySuggestion,
                             const std::optional<QString>& details) = 0;
};

} // namespace Pallesk
