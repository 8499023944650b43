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

// The three-letter (ISO 639-2) codes of the user's languages, in their order, then "eng", always: the
// languages a Blu-ray's metadata is chosen in.
[[nodiscard]] QStringList preferredLanguageCodes();
// The same from language identifiers ("en-GB", "ja"); identifiers without a three-letter code are skipped.
[[nodiscard]] QStringList preferredLanguageCodes(const QStringList& languageIdentifiers);

} // namespace MovieDiscStores

} // namespace Pallesk
