/*
 * Reads the two AWS configuration files as text, splits them into sections of settings and turns
 * one named profile into a region, an endpoint and a credential source. Control runs from readFile
 * through parseSections to mergedSettings, and from there to static keys, single sign-on, a
 * credential process or a chain of roles that resolveRole follows recursively. No state is kept
 * between calls, so each lookup reads the files again. A way of signing in that can't be offered
 * comes back as a phrase in place of a source, and a profile found in neither file gives no
 * result.
 */
#include "AWSProfiles.h"

#include "TextTrimming.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace Pallesk::AWSProfiles {

namespace {

// The trailing space is part of the prefix: "[profile dev]" matches and leaves "dev", while
// "[profiles]" does not match. The prefix also keeps "[sso-session corp]" out of the profiles,
// although both kinds share one file.
const QString profilePrefix = QStringLiteral("profile ");
const QString ssoSessionPrefix = QStringLiteral("sso-session ");

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// Each break character ends a line by itself, so "a\r\nb" gives "a", "" and "b". The extra empty
// line does no harm because both callers pass over it. Text without a break, even empty text,
// gives one line.
QStringList lines(const QString& text)
{
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            result.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    result.append(text.mid(start));
    return result;
}

// Expects a line that is already trimmed, since the brackets must be its first and last
// characters. The size check refuses a lone "[", and "[ default ]" gives "default".
std::optional<QString> headerName(const QString& line)
{
    if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']'))
        return trimmingWhitespaces(line.mid(1, line.size() - 2));
    return std::nullopt;
}

// Walks the sections in file order, not in map order, because the first one to claim a name wins.
// Identical headers were already merged by parseSections; what meets here are different headers
// for one name, such as "[default]" and "[profile default]". A section that has neither the prefix
// nor, where allowed, the bare name "default" is left out.
QMap<QString, Settings> prefixedSections(const QString& text, const QString& prefix, bool withDefault)
{
    const ParsedFile file = parseSections(text);
    QMap<QString, Settings> result;
    // Two sections naming one profile: the first in the file is taken whole.
    for (const QString& section : file.order) {
        std::optional<QString> name;
        if (withDefault && section == QStringLiteral("default"))
            name = section;
        else if (section.startsWith(prefix))
            name = trimmingWhitespaces(section.mid(prefix.size()));
        if (name && !result.contains(*name))
            result.insert(*name, file.sections.value(section));
    }
    return result;
}

// Gives no value for text that is not a plain whole number or does not fit 64 bits: "3600" gives
// 3600, while "1h" and "99999999999999999999" give none.
std::optional<qint64> decimalInteger(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Used for a profile that names itself as its source but has no static keys, and for a source
// profile that has no role, sign-on, keys or process.
const QString noKeysPhrase = QStringLiteral("assuming a role from a profile without keys");
const QString unusablePhrase = QStringLiteral("assuming a role from a profile that can’t be used");
const QString ssoIncompletePhrase = QStringLiteral("AWS SSO without an account ID and role name");

} // namespace

QString configFilePath()
{
    return QDir::homePath() + QStringLiteral("/.aws/config");
}

QString credentialsFilePath()
{
    return QDir::homePath() + QStringLiteral("/.aws/credentials");
}

// A file that can't be opened and one that is not valid UTF-8 both give an empty text, which the
// parser turns into no sections.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Stateless makes a character cut off at the end of the file count as an error instead of
    // being held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError tells something only after
    // it.
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

// Settings before the first header belong to no section and are dropped, as are lines without "=".
// Keys are lower-cased, so every later lookup must use lower-case names.
ParsedFile parseSections(const QString& text)
{
    ParsedFile file;
    std::optional<QString> current;
    for (const QString& raw : lines(text)) {
        const QString line = trimmingWhitespaces(raw);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (const auto name = headerName(line)) {
            current = *name;
            // A header that appears again reopens its section: its settings are added to the
            // earlier ones, a repeated key takes the later value, and the place in the order stays
            // that of the first header.
            if (!file.sections.contains(*name)) {
                file.sections.insert(*name, {});
                file.order.append(*name);
            }
            continue;
        }
        // Only the first "=" separates, so "credential_process = tool --mode=x" keeps "tool
        // --mode=x" as its value.
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals < 0)
            continue;
        file.sections[*current].insert(trimmingWhitespaces(line.left(equals)).toLower(),
                                       trimmingWhitespaces(line.mid(equals + 1)));
    }
    return file;
}

// Repeated headers give repeated names here; profileNames removes them. The names are taken as
// written, because profiles in the credentials file carry no prefix.
QStringList sectionNames(const QString& text)
{
    QStringList names;
    for (const QString& raw : lines(text)) {
        if (const auto name = headerName(trimmingWhitespaces(raw)))
            names.append(*name);
    }
    return names;
}

QMap<QString, Settings> configProfiles(const QString& text)
{
    return prefixedSections(text, profilePrefix, true);
}

QMap<QString, Settings> ssoSessions(const QString& text)
{
    return prefixedSections(text, ssoSessionPrefix, false);
}

// Merges key by key, with the credentials file winning. With region and role_arn in the config
// file and only region in the credentials file, the result has the credentials file's region and
// the config file's role_arn. A section without settings still counts as present and gives an
// empty map, not none.
std::optional<Settings> mergedSettings(const QString& name, const ParsedFile& credentials,
                                       const QMap<QString, Settings>& configProfiles)
{
    const bool inCredentials = credentials.sections.contains(name);
    const bool inConfig = configProfiles.contains(name);
    if (!inCredentials && !inConfig)
        return std::nullopt;
    Settings merged = configProfiles.value(name);
    const Settings overrides = credentials.sections.value(name);
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

// Half a key pair counts as no keys, which lets the callers go on to the credential process. Only
// the presence of the settings is tested, not their content.
std::optional<AWSCredentials> staticKeys(const Settings& settings)
{
    const auto id = settings.constFind(QStringLiteral("aws_access_key_id"));
    const auto secret = settings.constFind(QStringLiteral("aws_secret_access_key"));
    if (id == settings.cend() || secret == settings.cend())
        return std::nullopt;
    AWSCredentials keys{*id, *secret, std::nullopt, std::nullopt};
    if (const auto token = settings.constFind(QStringLiteral("aws_session_token")); token != settings.cend())
        keys.sessionToken = *token;
    return keys;
}

// The account ID and role name must stand in the profile itself. The start URL and region come
// either from the named session or from the profile, never one from each.
std::optional<AWSSSOSettings> ssoSettings(const Settings& settings,
                                          const QMap<QString, Settings>& ssoSessions)
{
    const QString accountKey = QStringLiteral("sso_account_id");
    const QString roleKey = QStringLiteral("sso_role_name");
    const QString startKey = QStringLiteral("sso_start_url");
    const QString regionKey = QStringLiteral("sso_region");
    if (!settings.contains(accountKey) || !settings.contains(roleKey))
        return std::nullopt;
    AWSSSOSettings result;
    result.accountID = settings.value(accountKey);
    result.roleName = settings.value(roleKey);
    // Once the profile names a session there is no way back to the older form: an unknown or
    // incomplete session gives none, even if the profile has a start URL of its own.
    if (const auto session = settings.constFind(QStringLiteral("sso_session")); session != settings.cend()) {
        const auto found = ssoSessions.constFind(*session);
        if (found == ssoSessions.cend() || !found->contains(startKey) || !found->contains(regionKey))
            return std::nullopt;
        result.startURL = found->value(startKey);
        result.region = found->value(regionKey);
        result.sessionName = *session;
        if (const auto scopes = found->constFind(QStringLiteral("sso_registration_scopes"));
            scopes != found->cend()) {
            // Empty pieces are skipped, so "a, ,b" gives the scopes "a" and "b". The default scope
            // below applies only when the setting is absent.
            for (const QString& piece : scopes->split(u',')) {
                const QString scope = trimmingWhitespaces(piece);
                if (!scope.isEmpty())
                    result.registrationScopes.append(scope);
            }
        } else {
            result.registrationScopes = {QStringLiteral("sso:account:access")};
        }
        return result;
    }
    if (!settings.contains(startKey) || !settings.contains(regionKey))
        return std::nullopt;
    result.startURL = settings.value(startKey);
    result.region = settings.value(regionKey);
    return result;
}

// Builds the chain from the inside out: the source profile is resolved first, by recursion if it
// assumes a role too, and this role is then wrapped around it. visited holds the profiles further
// out on the chain, without profileName itself. A phrase from any depth becomes the answer for the
// whole chain.
Resolution resolveRole(const QString& roleARN, const QString& profileName, const Settings& settings,
                       const Lookup& lookup, const QMap<QString, Settings>& ssoSessions,
                       const QSet<QString>& visited)
{
    // Tested before anything else, so a role that needs MFA is refused without looking at its
    // source profile.
    if (settings.contains(QStringLiteral("mfa_serial")))
        return QStringLiteral("assuming a role with MFA");
    const auto sourceProfile = settings.constFind(QStringLiteral("source_profile"));
    if (sourceProfile == settings.cend()) {
        if (const auto source = settings.constFind(QStringLiteral("credential_source"));
            source != settings.cend())
            return QStringLiteral("assuming a role with keys from ") + *source;
        return QStringLiteral("assuming a role without a source profile");
    }

    const QString baseName = *sourceProfile;
    std::optional<AWSCredentialSource> base;
    Settings baseSettings;
    // A profile may name itself as its source, which means its own static keys sign the role
    // request. This must be told apart from a longer loop, which is refused below.
    if (baseName == profileName) {
        const auto keys = staticKeys(settings);
        if (!keys)
            return noKeysPhrase;
        base = AWSCredentialSource::fromKeys(*keys);
        baseSettings = settings;
    } else {
        // Stops loops. For A to B to C to A, resolving C sees A and B in visited, finds its source
        // A there and returns the phrase; without the test the recursion would not end.
        if (visited.contains(baseName))
            return unusablePhrase;
        const auto found = lookup(baseName);
        if (!found)
            return unusablePhrase;
        baseSettings = *found;
        QSet<QString> onChain = visited;
        onChain.insert(profileName);
        // The order of these cases matches the one in profile: role, single sign-on, static keys,
        // process. Incomplete sign-on settings end the search and do not fall through to keys.
        if (const auto role = baseSettings.constFind(QStringLiteral("role_arn"));
            role != baseSettings.cend()) {
            Resolution inner = resolveRole(*role, baseName, baseSettings, lookup, ssoSessions, onChain);
            if (std::holds_alternative<QString>(inner))
                return inner;
            base = std::get<AWSCredentialSource>(std::move(inner));
        } else if (baseSettings.contains(QStringLiteral("sso_session")) ||
                   baseSettings.contains(QStringLiteral("sso_start_url"))) {
            const auto sso = AWSProfiles::ssoSettings(baseSettings, ssoSessions);
            if (!sso)
                return ssoIncompletePhrase;
            base = AWSCredentialSource::fromSSO(*sso);
        } else if (const auto keys = staticKeys(baseSettings)) {
            base = AWSCredentialSource::fromKeys(*keys);
        } else if (const auto process = baseSettings.constFind(QStringLiteral("credential_process"));
                   process != baseSettings.cend()) {
            base = AWSCredentialSource::fromProcess(*process);
        } else {
            return noKeysPhrase;
        }
    }

    AWSRoleSettings role;
    role.roleARN = roleARN;
    // The default name contains the current second, so the settings of two resolutions at
    // different times compare unequal unless the profile sets role_session_name.
    role.sessionName =
        settings.value(QStringLiteral("role_session_name"),
                       QStringLiteral("pallesk-") + QString::number(QDateTime::currentSecsSinceEpoch()));
    if (const auto external = settings.constFind(QStringLiteral("external_id")); external != settings.cend())
        role.externalID = *external;
    // A duration that is not a whole number is treated like a missing one.
    if (const auto duration = settings.constFind(QStringLiteral("duration_seconds"));
        duration != settings.cend())
        role.durationInSeconds = decimalInteger(*duration);
    const QString regionKey = QStringLiteral("region");
    // The role's own region comes first, then that of its direct source profile, then the fixed
    // default. That is why baseSettings is filled in every branch above.
    role.region = settings.contains(regionKey)       ? settings.value(regionKey)
                  : baseSettings.contains(regionKey) ? baseSettings.value(regionKey)
                                                     : QStringLiteral("us-east-1");
    // base holds a value here, since each branch above either sets it or returns.
    return AWSCredentialSource::fromAssumedRole(std::move(role), std::move(*base));
}

// Names from the credentials file come first in file order, then those of the config file sorted.
// With "work" and "default" in the first and "alpha" and "default" in the second, the result is
// "default", "work", "alpha".
QStringList profileNames(const QString& configPath, const QString& credentialsPath)
{
    QStringList names = sectionNames(readFile(credentialsPath));
    QStringList fromConfig = configProfiles(readFile(configPath)).keys();
    std::sort(fromConfig.begin(), fromConfig.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive) < 0; });
    names += fromConfig;
    QStringList unique;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            unique.append(name);
        }
    }
    // An index of -1 means there is no such profile and 0 that it already leads; neither needs a
    // move.
    if (const qsizetype index = unique.indexOf(QStringLiteral("default")); index > 0)
        unique.move(index, 0);
    return unique;
}

std::optional<AWSProfile> profile(const QString& name, const QString& configPath,
                                  const QString& credentialsPath)
{
    const ParsedFile credentials = parseSections(readFile(credentialsPath));
    // The config text is read once and parsed for both profiles and sessions, so the two views
    // agree even if the file changes meanwhile.
    const QString configText = readFile(configPath);
    const QMap<QString, Settings> profiles = configProfiles(configText);
    const QMap<QString, Settings> sessions = ssoSessions(configText);
    const auto settings = mergedSettings(name, credentials, profiles);
    if (!settings)
        return std::nullopt;

    AWSProfile result;
    result.name = name;
    if (const auto region = settings->constFind(QStringLiteral("region")); region != settings->cend())
        result.region = *region;
    if (const auto endpoint = settings->constFind(QStringLiteral("endpoint_url"));
        endpoint != settings->cend())
        result.endpoint = *endpoint;

    if (const auto role = settings->constFind(QStringLiteral("role_arn")); role != settings->cend()) {
        // Holds references to the locals of this call, so it must not be kept beyond it. Source
        // profiles are merged from both files just like the requested one.
        const Lookup lookup = [&](const QString& other) {
            return mergedSettings(other, credentials, profiles);
        };
        Resolution resolution = resolveRole(*role, name, *settings, lookup, sessions, {});
        if (auto* phrase = std::get_if<QString>(&resolution))
            result.unsupportedCredentialSource = *phrase;
        else
            result.credentialSource = std::get<AWSCredentialSource>(std::move(resolution));
    } else if (settings->contains(QStringLiteral("sso_session")) ||
               settings->contains(QStringLiteral("sso_start_url"))) {
        if (const auto sso = ssoSettings(*settings, sessions))
            result.credentialSource = AWSCredentialSource::fromSSO(*sso);
        else
            result.unsupportedCredentialSource = ssoIncompletePhrase;
    } else if (const auto keys = staticKeys(*settings)) {
        result.credentialSource = AWSCredentialSource::fromKeys(*keys);
    } else if (const auto process = settings->constFind(QStringLiteral("credential_process"));
               process != settings->cend()) {
        result.credentialSource = AWSCredentialSource::fromProcess(*process);
    }
    // A profile that matches none of the cases is still returned, with its region and endpoint but
    // with neither a source nor a phrase.
    return result;
}

} // namespace Pallesk::AWSProfiles
