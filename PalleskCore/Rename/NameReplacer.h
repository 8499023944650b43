#pragma once

#include "BatchRenameRules.h"
#include "FileItem.h"
#include "FileMetadata.h"

#include <QString>

#include <memory>
#include <optional>

namespace Pallesk {

// The find and replace of one plan build: an ICU regular expression with replacement templates (under a
// time limit, since it runs at every keystroke), or a plain search of canonically equivalent text (ICU
// string search over a root collator: tertiary strength, secondary when case is ignored). Made once per
// build, used on the main thread only.
class NameReplacer {
public:
    // Nothing when the find is a regular expression that does not compile.
    [[nodiscard]] static std::unique_ptr<NameReplacer> make(const BatchRenameRules& rules);
    ~NameReplacer();

    // The new base, or nothing when the expression ran out of time.
    [[nodiscard]] std::optional<QString> replace(const QString& base, const FileItem& item,
                                                 const std::optional<FileMetadata>& metadata);

    // Steps of ICU's match engine a pattern may take on one name (around a few milliseconds).
    static constexpr int timeLimitSteps = 200;

private:
    struct Engine;
    explicit NameReplacer(BatchRenameRules rules);

    BatchRenameRules rules;
    std::unique_ptr<Engine> engine;
};

} // namespace Pallesk
