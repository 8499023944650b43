#pragma once

#include "BatchRenameRules.h"
#include "FileItem.h"
#include "FileMetadata.h"
#include "FileMove.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace Pallesk {

// One item of a plan with the name it is to get and what keeps that name from being used.
struct BatchRenameEntry {
    enum class Problem { invalidName, duplicateName, nameTaken };

    FileItem item;
    QString newName;
    std::optional<Problem> problem;

    // The new name is not canonically equivalent to the item's name (a change of case counts).
    [[nodiscard]] bool isChanged() const;
    [[nodiscard]] static QString message(Problem problem);

    friend bool operator==(const BatchRenameEntry&, const BatchRenameEntry&) = default;
};

// A find pattern that does not compile (or that runs out of its time limit on a name).
struct BatchRenameError {
    QString pattern;

    [[nodiscard]] QString description() const;
};

// The items of one folder with their new names and problems, and the ordered moves that carry it out
// without ever overwriting an item of the selection. A value; built from scratch on every edit.
class BatchRenamePlan {
public:
    // Fails with the pattern when the find is a regular expression that does not compile. The items are in
    // numbering order; otherNamesInFolder holds the folder's names without the items of the plan;
    // refusedCharacters what the folder's file system refuses in names besides "/" and NUL.
    [[nodiscard]] static std::optional<BatchRenamePlan>
    make(const QList<FileItem>& items, const BatchRenameRules& rules, const QSet<QString>& otherNamesInFolder,
         bool namesAreCaseInsensitive, const QHash<QString, FileMetadata>& metadataByPath,
         BatchRenameError* error = nullptr, const QString& refusedCharacters = {});

    QList<BatchRenameEntry> entries;
    bool namesAreCaseInsensitive = false;

    [[nodiscard]] QList<BatchRenameEntry> changedEntries() const;
    [[nodiscard]] qsizetype problemCount() const;
    [[nodiscard]] bool canApply() const;
    // The moves in the order to perform them; cycles go through a hidden temporary name in the same folder.
    // Only for a plan that canApply.
    [[nodiscard]] QList<FileMove> apply(bool namesAreCaseInsensitive) const;

    // Not empty, no "/" and no NUL, neither "." nor "..", at most 255 bytes, none of refusedCharacters
    // (FileNaming::isValidNewName).
    [[nodiscard]] static bool isValidName(const QString& name, QStringView refusedCharacters = {});
    // NFC then lowercased when names are case-insensitive; else the name unchanged.
    [[nodiscard]] static QString nameKey(const QString& name, bool namesAreCaseInsensitive);
    // ".pallesk-rename-" and a new upper-case UUID.
    [[nodiscard]] static QString temporaryName();
    static constexpr const char* temporaryPrefix = ".pallesk-rename-";
};

} // namespace Pallesk
