#pragma once

#include "AWSProfile.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <variant>

namespace Pallesk {

// The AWS CLI configuration and credentials files: profile names, and one profile resolved into its region,
// endpoint and credential source. Nothing is cached and nothing fails: a missing or unreadable file is empty.
namespace AWSProfiles {

// Settings of one section: lower-case key to value.
using Settings = QMap<QString, QString>;
// Sections in the order their first header appears.
struct ParsedFile {
    QStringList order;
    QMap<QString, Settings> sections;
};

[[nodiscard]] QString configFilePath();
[[nodiscard]] QString credentialsFilePath();

[[nodiscard]] QStringList profileNames(const QString& configPath, const QString& credentialsPath);
[[nodiscard]] std::optional<AWSProfile> profile(const QString& name, const QString& configPath,
                                                const QString& credentialsPath);

// The steps, each a pure function of its inputs.
[[nodiscard]] QString readFile(const QString& path);
[[nodiscard]] ParsedFile parseSections(const QString& text);
[[nodiscard]] QStringList sectionNames(const QString& text);
[[nodiscard]] QMap<QString, Settings> configProfiles(const QString& text);
[[nodiscard]] QMap<QString, Settings> ssoSessions(const QString& text);
[[nodiscard]] std::optional<Settings> mergedSettings(const QString& name, const ParsedFile& credentials,
                                                     const QMap<QString, Settings>& configProfiles);
[[nodiscard]] std::optional<AWSCredentials> staticKeys(const Settings& settings);
[[nodiscard]] std::optional<AWSSSOSettings> ssoSettings(const Settings& settings,
                                                        const QMap<QString, Settings>& ssoSessions);
using Lookup = std::function<std::optional<Settings>(const QString& profileName)>;
// A source, or the phrase of a way of signing in that is not offered.
using Resolution = std::variant<AWSCredentialSource, QString>;
[[nodiscard]] Resolution resolveRole(const QString& roleARN, const QString& profileName,
                                     const Settings& settings, const Lookup& lookup,
                                     const QMap<QString, Settings>& ssoSessions,
                                     const QSet<QString>& visited);

} // namespace AWSProfiles

} // namespace Pallesk
