/*
 * Runs ICU case mappings and normalization straight on the UTF-16 data of QStrings. The
 * conversions share one buffer routine, which lets ICU write into the result string and hands the
 * input back unchanged when ICU reports a failure. A caller therefore can't tell a failed mapping
 * from text that had nothing to change.
 */
#include "UnicodeText.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <functional>

namespace Pallesk::UnicodeText {
namespace {

const UChar* uchars(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

using Mapping = std::function<int32_t(UChar*, int32_t, UErrorCode*)>;

// Runs an ICU mapping, once more with the reported length when the first buffer was too small.
QString mapped(const QString& text, const Mapping& map)
{
    // The spare units let small growth fit at the first try: one "ß" uppercases to "SS", 2 units
    // in a buffer of 9, while nine of them need 18, overflow 17 and take the second call.
    QString out(text.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = map(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // ICU returns the needed length on overflow. The status must be cleared before the retry,
        // as ICU functions do nothing when given a failed one.
        out.resize(length);
        status = U_ZERO_ERROR;
        length = map(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status))
        return text;
    out.resize(length);
    return out;
}

} // namespace

QString lowercased(const QString& text)
{
    return mapped(text, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToLower(dest, capacity, uchars(text), int32_t(text.size()), "", status);
    });
}

QString uppercased(const QString& text)
{
    return mapped(text, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToUpper(dest, capacity, uchars(text), int32_t(text.size()), "", status);
    });
}

QString titlecased(const QString& text)
{
    return mapped(text, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToTitle(dest, capacity, uchars(text), int32_t(text.size()), nullptr, "", status);
    });
}

QString nfc(const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return text;
    if (unorm2_isNormalized(normalizer, uchars(text), int32_t(text.size()), &status) && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    return mapped(text, [&](UChar* dest, int32_t capacity, UErrorCode* s) {
        return unorm2_normalize(normalizer, uchars(text), int32_t(text.size()), dest, capacity, s);
    });
}

bool canonicallyEqual(const QString& a, const QString& b)
{
    // Comparing first spares equal strings the normalization; "é" as one unit and as "e" plus
    // U+0301 differ there and meet in NFC.
    return a == b || nfc(a) == nfc(b);
}

} // namespace Pallesk::UnicodeText
