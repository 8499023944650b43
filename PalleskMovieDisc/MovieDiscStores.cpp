/*
 * Creates the two disc stores and works out the languages for Blu-ray metadata. Each Blu-ray read
 * asks the system for its interface languages again, so a changed setting counts from the next
 * read. Identifiers become three-letter codes through ICU, and Qt adds the bibliographic variants.
 */
#include "MovieDiscStores.h"

#include <QLocale>

#include <unicode/uloc.h>

namespace Pallesk::MovieDiscStores {

namespace {

// The ISO 639-2/T code ("deu") of a language identifier ("de-DE", "de_DE"), or empty.
QString terminologyCode(const QString& identifier)
{
    char localeID[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray tag = identifier.toLatin1().replace('_', '-');
    uloc_forLanguageTag(tag.constData(), localeID, sizeof localeID, nullptr, &status);
    // The warning means the result filled the buffer without a closing zero, which
    // uloc_getISO3Language needs.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
        return {};
    const QString code = QString::fromLatin1(uloc_getISO3Language(localeID));
    return code.size() == 3 ? code : QString();
}

} // namespace

MovieDiscStore<BluRayDisc>& bluRayDiscs()
{
    // Allocated once and not deleted, so no store is destroyed while the program shuts down.
    static auto* store = new MovieDiscStore<BluRayDisc>(
        [](const QString& rootPath) { return BluRayDisc::read(rootPath, preferredLanguageCodes()); });
    return *store;
}

MovieDiscStore<DVDDisc>& dvdDiscs()
{
    static auto* store =
        new MovieDiscStore<DVDDisc>([](const QString& rootPath) { return DVDDisc::read(rootPath); });
    return *store;
}

QStringList preferredLanguageCodes()
{
    return preferredLanguageCodes(QLocale::system().uiLanguages());
}

QString bibliographicCode(const QString& terminologyCode)
{
    const auto language = QLocale::codeToLanguage(terminologyCode, QLocale::ISO639Part2T);
    if (language == QLocale::AnyLanguage)
        return {};
    const auto code = QLocale::languageToCode(language, QLocale::ISO639Part2B);
    return code.size() == 3 && code != terminologyCode ? code : QString();
}

QStringList preferredLanguageCodes(const QStringList& languageIdentifiers)
{
    // {"de-DE", "de", "en"} gives deu, ger, eng, eng: the second form of German is skipped, and
    // the closing "eng" is added without looking for an earlier one.
    QStringList codes;
    for (const auto& identifier : languageIdentifiers) {
        const auto code = terminologyCode(identifier);
        // The system lists a language in several forms ("de-DE", "de"): each counts once.
        if (code.isEmpty() || codes.contains(code))
            continue;
        codes.append(code);
        // Discs also name languages by the bibliographic codes (bdmt_ger.xml).
        if (const auto bibliographic = bibliographicCode(code); !bibliographic.isEmpty())
            codes.append(bibliographic);
    }
    codes.append(QStringLiteral("eng"));
    return codes;
}

} // namespace Pallesk::MovieDiscStores
