/*
 * Reduces names to a comparable form and searches for one inside another by folding both sides the
 * same way.
 */
#include "TextMatching.h"

namespace Pallesk::TextMatching {

QString folded(const QString& text)
{
    bool isPlainAscii = true;
    for (const QChar character : text) {
        if (character.unicode() >= 0x80) {
            isPlainAscii = false;
            break;
        }
    }
    // ASCII has no marks and nothing to decompose, so case folding alone gives what the longer
    // path would.
    if (isPlainAscii)
        return text.toCaseFolded();
    // Decomposing first splits an accented letter into its base and marks, which the loop then
    // drops: "é" becomes "e" plus U+0301, and "e" stays.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        const auto category = character.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        result.append(character);
    }
    // Simple case folding keeps the sharp s; full folding writes it as "ss".
    return result.toCaseFolded().replace(QChar(0x00DF), QLatin1String("ss"));
}

bool localizedStandardContains(const QString& text, const QString& part)
{
    if (part.isEmpty())
        return true;
    return folded(text).contains(folded(part));
}

} // namespace Pallesk::TextMatching
