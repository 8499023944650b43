#pragma once

#include "JobResult.h"
#include "Jobs.h"
#include "ServerQuestionPresenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace Pallesk {

// Asking the user from a connection's worker thread: the question is shown on the main thread through the
// presenter and the worker waits for the answer. When the worker's job is cancelled meanwhile the question is
// withdrawn and CancellationError is thrown. window may be gone by then; the question is then shown
// application-modally.
namespace ConnectionQuestions {

// The index of the chosen button, or -1 when the dialog was closed.
[[nodiscard]] int ask(const std::shared_ptr<ServerQuestionPresenter>& presenter,
                      const ServerQuestion& question, const QPointer<QWidget>& window);
[[nodiscard]] std::optional<PasswordAnswer>
askPassword(const std::shared_ptr<ServerQuestionPresenter>& presenter, const PasswordQuestion& question,
            const QPointer<QWidget>& window);

// Runs a main-thread flow that answers yes or no (a sign-in, say): start is called on the main thread with
// the completion to call once; the worker waits for it and gets its answer or its error rethrown. Cancelling
// the worker's job cancels the flow's handle.
[[nodiscard]] bool waitForFlow(std::function<JobHandle(std::function<void(JobResult<bool>&)>)> start);

} // namespace ConnectionQuestions

} // namespace Pallesk
