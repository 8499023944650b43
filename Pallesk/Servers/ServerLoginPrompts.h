#pragma once

#include "AWSSignInDialog.h"
#include "ServerConnector.h"

namespace Pallesk {

// Gives connecting its interactive parts: ssh's password and passphrase questions go to the SSH login
// prompter (sheets that can remember the answer in the keyring), and an S3 profile that needs single sign-on
// opens the AWS sign-in sheet (reaching the browser and the token cache through signIn). Called once by the
// application at launch.
void installServerLoginPrompts(ServerConnector::Services& services, AWSSignInServices signIn = {});

} // namespace Pallesk
