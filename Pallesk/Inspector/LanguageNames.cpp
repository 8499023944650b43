/*
 * Asks ICU for a language code's name in the default QLocale's language and falls back to the code
 * in capitals when ICU fails or merely echoes the code.
 */
#include "LanguageNames.h"

#include <QLocale>

#include <unicode/uloc.h>

namespace Pallesk {

QString languageName(const QString& code)
{
    const QByteArray language = code.trimmed().toLatin1();
    if (language.isEmpty())
        return code.toUpper();
    const QByteArray displayLocale = QLocale().name().toLatin1();
    // A name longer than 128 units makes ICU set a failing status, so it ends in capitals, not cut
    // short.
    UChar name[128] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uloc_getDisplayLanguage(language.constData(), displayLocale.constData(), name, 128, &status);
    // ICU answers an unknown code with the code itself.
    const QString text =
        U_SUCCESS(status) && length > 0 ? QString(reinterpret_cast<const QChar*>(name), length) : QString();
    if (text.isEmpty() || text.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
        return code.toUpper();
    return text;
}

} // namespace Pallesk
