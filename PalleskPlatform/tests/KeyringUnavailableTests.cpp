/*
 * Points the session bus at a socket path that doesn't exist and expects find, store and remove
 * each to throw the same KeyringError.
 */
#include "Keyring.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Pallesk;

TEST(KeyringUnavailable, NoSecretServiceIsAClearError)
{
    // No session bus at all, so nothing can answer for the Secret Service.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pallesk-test-bus");
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [] { (void)Keyring::find("com.wexfold.Pallesk.ftp", "a"); },
             [] { Keyring::store("com.wexfold.Pallesk.ftp", "a", "secret", "label"); },
             [] { (void)Keyring::remove("com.wexfold.Pallesk.ftp", "a"); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const KeyringError& error) {
            EXPECT_EQ(error.description(), QStringLiteral("The keyring couldn’t be reached."));
            EXPECT_FALSE(error.detail().isEmpty());
            // The stored password is the word "secret" itself, so a leak shows up here. The match
            // is case-sensitive: "Secret Service" in the detail would pass.
            EXPECT_FALSE(error.detail().contains(QStringLiteral("secret")))
                << "the secret is never in an error";
        }
    }
}
