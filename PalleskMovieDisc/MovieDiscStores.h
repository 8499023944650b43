#pragma once

#include "BluRayDisc.h"
#include "DVDDisc.h"
#include "MovieDiscStore.h"

#include <QStringList>

namespace Pallesk {

// The program's two disc stores, made on first use and kept for the life of the program.
namespace MovieDiscStores {

// Reads with BluRayDisc::read and the user's preferred languages, taken anew for each read.
[[nodiscard]] MovieDiscStore<BluRayDisc>& bluRayDiscs();
// Reads with DVDDisc::read.
[[nodiscard]] MovieDiscStore<DVDDisc>& dvdDiscs();

// The three-letter (ISO 639-2/T) codes of the user's interface languages, in their order, each followed by
// its bibliographic code where that differs ("deu", "ger"), then "eng", always: the languages a Blu-ray's
// metadata is chosen in.
[[nodiscard]] QStringList preferredLanguageCodes();
// The same from language identifiers ("en-GB", "ja"); identifiers without a three-letter code are skipped.
[[nodiscard]] QStringList preferredLanguageCodes(const QStringList& languageIdentifiers);
// The ISO 639-2/B code of an ISO 639-2/T code where the two differ ("deu" gives "ger"), else empty.
[[nodiscard]] QString bibliographicCode(const QString& terminologyCode);

} // namespace MovieDiscStores

} // namespace Pallesk
