#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// One IAM Identity Center account and role, with the sign-in service it is reached through.
struct AWSSSOSettings {
    QString startURL;
    QString region;
    // The "sso-session" section the settings came from; absent for the older form kept in the profile.
    std::optional<QString> sessionName;
    QStringList registrationScopes;
    QString accountID;
    QString roleName;

    friend bool operator==(const AWSSSOSettings&, const AWSSSOSettings&) = default;
};

} // namespace Pallesk
