/*
 * Replaces the found text in one base name after another, with an ICU engine that make prepares
 * once from the rules. make opens either a regular expression or a collator with a string search,
 * and replace picks its path by which of them exists. With an empty find text no engine is opened,
 * and a replacement text, if there is one, becomes the whole new base. Tokens are expanded anew
 * for each file before the engine's result is put together.
 */
#include "NameReplacer.h"

#include "RenameTokens.h"

#include <unicode/ucol.h>
#include <unicode/uregex.h>
#include <unicode/usearch.h>

namespace Pallesk {
namespace {

const UChar* uchars(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

} // namespace

// Owns the ICU handles and the strings they point into. The search refers to the pattern and the
// collator without owning them, so it is closed before the collator, and the pattern must not
// change while it is open.
struct NameReplacer::Engine {
    URegularExpression* expression = nullptr;
    UCollator* collator = nullptr;
    UStringSearch* search = nullptr;
    QString pattern;
    // ICU refuses to open a search over an empty text, so this single space stands in until
    // replace sets the first real name.
    QString placeholder = QStringLiteral(" ");

    ~Engine()
    {
        if (search)
            usearch_close(search);
        if (collator)
            ucol_close(collator);
        if (expression)
            uregex_close(expression);
    }
};

NameReplacer::NameReplacer(BatchRenameRules rules)
    : rules(std::move(rules)), engine(std::make_unique<Engine>())
{}

// Defined here because the unique_ptr can delete Engine only where that type is complete.
NameReplacer::~NameReplacer() = default;

std::unique_ptr<NameReplacer> NameReplacer::make(const BatchRenameRules& rules)
{
    std::unique_ptr<NameReplacer> replacer(new NameReplacer(rules));
    if (rules.findText.isEmpty())
        return replacer;
    Engine& engine = *replacer->engine;
    UErrorCode status = U_ZERO_ERROR;
    if (rules.usesRegularExpression) {
        engine.pattern = rules.findText;
        engine.expression = uregex_open(uchars(engine.pattern), int32_t(engine.pattern.size()),
                                        rules.ignoresCase ? UREGEX_CASE_INSENSITIVE : 0, nullptr, &status);
        if (U_FAILURE(status))
            return nullptr;
        uregex_setTimeLimit(engine.expression, timeLimitSteps, &status);
        return replacer;
    }
    engine.pattern = rules.findText;
    engine.collator = ucol_open("", &status);
    if (U_FAILURE(status))
        return replacer;
    // Secondary strength ignores case but still tells accents apart: "e" finds "E", not "é".
    // Tertiary strength also tells "e" from "E".
    ucol_setStrength(engine.collator, rules.ignoresCase ? UCOL_SECONDARY : UCOL_TERTIARY);
    ucol_setAttribute(engine.collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    engine.search =
        usearch_openFromCollator(uchars(engine.pattern), int32_t(engine.pattern.size()),
                                 uchars(engine.placeholder), 1, engine.collator, nullptr, &status);
    if (U_FAILURE(status)) {
        // Without a search, replace returns every base unchanged for a plain find.
        engine.search = nullptr;
        return replacer;
    }
    usearch_setAttribute(engine.search, USEARCH_OVERLAP, USEARCH_OFF, &status);
    return replacer;
}

std::optional<QString> NameReplacer::replace(const QString& base, const FileItem& item,
                                             const std::optional<FileMetadata>& metadata)
{
    if (rules.findText.isEmpty()) {
        if (rules.replacementText.isEmpty())
            return base;
        return RenameTokens::expand(rules.replacementText, base, item, metadata, false);
    }
    UErrorCode status = U_ZERO_ERROR;
    if (engine->expression) {
        const QString replacement = RenameTokens::expand(rules.replacementText, base, item, metadata, true);
        // ICU keeps a pointer to the name instead of a copy, so the text must be set again on
        // every call before matching.
        uregex_setText(engine->expression, uchars(base), int32_t(base.size()), &status);
        QString out(base.size() + replacement.size() + 16, Qt::Uninitialized);
        int32_t length =
            uregex_replaceAll(engine->expression, uchars(replacement), int32_t(replacement.size()),
                              reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
        // On overflow ICU returns the full length needed, so one second run with a buffer of that
        // size is enough.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            status = U_ZERO_ERROR;
            out.resize(length);
            uregex_reset(engine->expression, 0, &status);
            length = uregex_replaceAll(engine->expression, uchars(replacement), int32_t(replacement.size()),
                                       reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
        }
        // Running out of time or stack is reported to the caller; other failures, such as a
        // template naming a group the expression lacks, leave the name as it was.
        if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW)
            return std::nullopt;
        if (U_FAILURE(status))
            return base;
        out.resize(length);
        return out;
    }
    if (!engine->search)
        return base;
    const QString replacement = RenameTokens::expand(rules.replacementText, base, item, metadata, false);
    // The search accepts no empty text, so this check has to come before usearch_setText.
    if (base.isEmpty())
        return base;
    usearch_setText(engine->search, uchars(base), int32_t(base.size()), &status);
    if (U_FAILURE(status))
        return base;
    QString out;
    qsizetype copied = 0;
    for (int32_t at = usearch_first(engine->search, &status); at != USEARCH_DONE && U_SUCCESS(status);
         at = usearch_next(engine->search, &status)) {
        // The match may be longer or shorter than the pattern, as with one precomposed é against e
        // plus an accent, so the step uses the matched length. For "a_b_c" with "_" to "-", the
        // matches at 1 and 3 move copied to 2 and 4, and the tail "c" completes "a-b-c". Overlap
        // is off, so a match never begins before copied.
        const int32_t length = usearch_getMatchedLength(engine->search);
        out += QStringView(base).mid(copied, at - copied);
        out += replacement;
        copied = at + length;
    }
    out += QStringView(base).mid(copied);
    return out;
}

} // namespace Pallesk
