#pragma once

#include "FileSystemProvider.h"
#include "JobResult.h"
#include "Jobs.h"
#include "SavedServer.h"
#include "SavedServerKind.h"
#include "ServerModules.h"
#include "ServerQuestionPresenter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Pallesk {

// The kind of saved server a provider belongs to ("sftp", "s3", "webdav", "ftp"), as the server module that
// made it tells; none for this computer (mounted SMB shares included), Docker, archives and tagged items.
[[nodiscard]] std::optional<QString> serverKind(const FileSystemProvider& provider);

// Turns saved servers into connections, for every caller: the sidebar, the Go menu, restored tabs, open
// requests and the Connect to Server sheet. A server that is already connected, in any window, gives its
// connection again; otherwise the connection runs on a thread of its own, where the server's kind
// (SavedServerKind::connect) asks its questions (host keys, certificates, passwords) on the main thread,
// window-modally on window. done gets the connection or the error (a cancellation when the user declined a
// question) on the main thread, unless receiver is gone first. A cancelled connection stores nothing. The
// connection is kept for every window (ServerConnections) here and nowhere else.
namespace ServerConnector {

// What connecting asks of the rest of the program: the questions, shown as dialogs unless tests script them.
// The kinds' own prompts (ssh's login questions, the AWS sign-in) are installed by their kinds.
struct Services {
    std::shared_ptr<ServerQuestionPresenter> questions;
};

[[nodiscard]] Services& services();

// How one connection is made.
struct Options {
    bool interactive = false;
    // A password or secret the user typed, tried instead of the keyring's.
    std::optional<QString> typedSecret;
    // Whether a typed secret that worked is stored in the keyring.
    bool storesTypedSecret = false;
    // Whether an open connection of the server is given again (the sheet always makes a new one).
    bool reusesOpenConnection = true;
};

JobHandle connect(const SavedServer& server, QWidget* window, bool interactive, QObject* receiver,
                  std::function<void(JobResult<ServerConnection>&)> done);
// The same with options; done also gets the destination as it connected (a newly pinned certificate, say),
// which is saved here when the server is a saved one.
JobHandle connect(const SavedServer& server, QWidget* window, const Options& options, QObject* receiver,
                  std::function<void(JobResult<KindConnection>&)> done);

// Asks the user nothing but what the kinds' login prompts ask: installs every present kind's prompts (the
// SSH login prompter, the AWS sign-in sheet). Called once by the application at launch.
void installLoginPrompts();

} // namespace ServerConnector

} // namespace Pallesk
