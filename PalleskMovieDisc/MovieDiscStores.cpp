#include "MovieDiscStores.h"

#include <QLocale>

namespace Pallesk::MovieDiscStores {

MovieDiscStore<BluRayDisc>& bluRayDiscs()
{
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

QStringList preferredLanguageCodes(const QStringList& languageIdentifiers)
{
    QStringList codes;
    for (const auto& identifier : languageIdentifiers) {
        const auto language = QLocale(identifier).language();
        if (language == QLocale::C || language == QLocale::AnyLanguage)
            continue;
        // Discs name their languages by the bibliographic codes ("fre", "ger").
        const auto code = QLocale::languageToCode(language, QLocale::ISO639Part2B);
        if (code.size() == 3)
            codes.append(code);
    }
    codes.append(QStringLiteral("eng"));
    return codes;
}

} // namespace Pallesk::MovieDiscStores
