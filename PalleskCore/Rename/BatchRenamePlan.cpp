/*
 * Turns a folder's items and the rename rules into new names, marks the names that cannot be used
 * and orders the moves. make builds each name and then checks them all together, since a clash
 * shows only once every name is known. apply relies on that check: its ordering needs targets that
 * differ from each other.
 */
#include "BatchRenamePlan.h"

#include "FileNaming.h"
#include "NameReplacer.h"
#include "ProviderPath.h"
#include "UnicodeText.h"

#include <QUuid>

namespace Pallesk {
namespace {

// Longer padding cannot give a valid name, so zeros stop here (a preset may hold any count).
constexpr qint64 longestPadding = 256;

// The number 7 with a digitCount of 3 gives "007", while 1234 stays as it is. A count of zero or
// less pads nothing.
QString numbered(qint64 number, qint64 digitCount)
{
    QString text = QString::number(number);
    const qint64 width = std::min(digitCount, longestPadding);
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char('0')));
    return text;
}

struct NameParts {
    QString base;
    std::optional<QString> extension;
};

// An absent extension means that the rules work on the full name and nothing is put back later.
// With the extension "txt", "report.txt" keeps 10 - 3 - 1 = 6 characters, "report"; the 1 is the
// dot.
NameParts partsOf(const FileItem& item, bool includesExtension)
{
    const QString extension = item.pathExtension();
    if (includesExtension || item.isFolder() || extension.isEmpty())
        return {item.name, std::nullopt};
    return {item.name.left(item.name.size() - extension.size() - 1), extension};
}

// Gives each entry at most one problem, the first that applies. Unchanged entries are checked and
// counted too, so renaming "a" to "b" while "b" keeps its name marks both as duplicates.
void markProblems(QList<BatchRenameEntry>& entries, const QSet<QString>& otherNames, bool caseInsensitive,
                  const QString& refusedCharacters)
{
    QHash<QString, int> counts;
    QList<QString> keys;
    keys.reserve(entries.size());
    for (const BatchRenameEntry& entry : entries) {
        keys.append(BatchRenamePlan::nameKey(entry.newName, caseInsensitive));
        ++counts[keys.last()];
    }
    QSet<QString> otherKeys;
    for (const QString& name : otherNames)
        otherKeys.insert(BatchRenamePlan::nameKey(name, caseInsensitive));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        BatchRenameEntry& entry = entries[i];
        // An overflowed number was marked in make; that mark must stay, as the name built without
        // its digits could look valid.
        if (entry.problem)
            continue;
        if (!BatchRenamePlan::isValidName(entry.newName, refusedCharacters))
            entry.problem = BatchRenameEntry::Problem::invalidName;
        else if (counts.value(keys.at(i)) > 1)
            entry.problem = BatchRenameEntry::Problem::duplicateName;
        else if (otherKeys.contains(keys.at(i)))
            entry.problem = BatchRenameEntry::Problem::nameTaken;
    }
}

} // namespace

bool BatchRenameEntry::isChanged() const
{
    return !UnicodeText::canonicallyEqual(newName, item.name);
}

QString BatchRenameEntry::message(Problem problem)
{
    switch (problem) {
    case Problem::invalidName:
        return QStringLiteral("Not a valid name");
    case Problem::duplicateName:
        return QStringLiteral("Same name as another item");
    case Problem::nameTaken:
        return QStringLiteral("Name already used in this folder");
    }
    return {};
}

QString BatchRenameError::description() const
{
    return QStringLiteral("“%1” isn’t a valid regular expression.").arg(pattern);
}

// All or nothing: one name the replacer fails on discards the plan. The error may be null, and
// then only the empty result tells of the failure.
std::optional<BatchRenamePlan>
BatchRenamePlan::make(const QList<FileItem>& items, const BatchRenameRules& rules,
                      const QSet<QString>& otherNamesInFolder, bool namesAreCaseInsensitive,
                      const QHash<QString, FileMetadata>& metadataByPath, BatchRenameError* error,
                      const QString& refusedCharacters)
{
    const std::unique_ptr<NameReplacer> replacer = NameReplacer::make(rules);
    if (!replacer) {
        if (error)
            *error = {rules.findText};
        return std::nullopt;
    }
    BatchRenamePlan plan;
    plan.namesAreCaseInsensitive = namesAreCaseInsensitive;
    plan.entries.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FileItem& item = items.at(i);
        const auto found = metadataByPath.constFind(item.path);
        const std::optional<FileMetadata> metadata =
            found == metadataByPath.cend() ? std::nullopt : std::optional(*found);
        const NameParts parts = partsOf(item, rules.includesExtension);
        const std::optional<QString> replaced = replacer->replace(parts.base, item, metadata);
        if (!replaced) {
            if (error)
                *error = {rules.findText};
            return std::nullopt;
        }
        // The case changes before the number and the extension are added, so the separator and the
        // extension keep theirs.
        QString text = rules.caseChange ? NameCases::apply(*rules.caseChange, *replaced) : *replaced;
        bool overflowed = false;
        if (rules.numberPosition != BatchRenameRules::NumberPosition::none) {
            qint64 number = 0;
            // The number follows the item's position in the list: from a start of 10, the third
            // item (i = 2) gets 12. A sum past the range of qint64 is caught here, because signed
            // overflow is undefined.
            overflowed = __builtin_add_overflow(rules.startNumber, qint64(i), &number);
            const QString digits = overflowed ? QString() : numbered(number, rules.digitCount);
            text = rules.numberPosition == BatchRenameRules::NumberPosition::beforeName
                       ? digits + rules.numberSeparator + text
                       : text + rules.numberSeparator + digits;
        }
        if (parts.extension)
            text += QLatin1Char('.') + *parts.extension;
        BatchRenameEntry entry{item, text, std::nullopt};
        if (overflowed)
            entry.problem = BatchRenameEntry::Problem::invalidName;
        plan.entries.append(std::move(entry));
    }
    markProblems(plan.entries, otherNamesInFolder, namesAreCaseInsensitive, refusedCharacters);
    return plan;
}

QList<BatchRenameEntry> BatchRenamePlan::changedEntries() const
{
    QList<BatchRenameEntry> changed;
    for (const BatchRenameEntry& entry : entries)
        if (entry.isChanged())
            changed.append(entry);
    return changed;
}

qsizetype BatchRenamePlan::problemCount() const
{
    return std::count_if(entries.cbegin(), entries.cend(), [](const auto& entry) { return entry.problem; });
}

// A problem on an unchanged entry blocks the plan as well, and so does a plan that changes
// nothing.
bool BatchRenamePlan::canApply() const
{
    if (problemCount() > 0)
        return false;
    return std::any_of(entries.cbegin(), entries.cend(), [](const auto& entry) { return entry.isChanged(); });
}

// Repeatedly takes the first move whose target name no other waiting item holds. For a to b and b
// to c, that gives b to c, then a to b. When every move is blocked, one item steps aside under a
// temporary name: swapping a and b gives a to temporary, b to a, temporary to b.
QList<FileMove> BatchRenamePlan::apply(bool caseInsensitive) const
{
    struct Pending {
        QString currentPath;
        QString targetName;
        QString currentKey;
        QString targetKey;
        bool done = false;
    };
    QList<Pending> pending;
    QHash<QString, int> currentKeyCounts;
    // Unchanged items can be left out: markProblems counted their names, so no target of a plan
    // without problems is one of them.
    for (const BatchRenameEntry& entry : changedEntries()) {
        Pending p{entry.item.path, entry.newName,
                  nameKey(ProviderPath::lastComponent(entry.item.path), caseInsensitive),
                  nameKey(entry.newName, caseInsensitive)};
        ++currentKeyCounts[p.currentKey];
        pending.append(std::move(p));
    }
    const auto folderOf = [](const QString& path) {
        return ProviderPath::parent(path).value_or(QStringLiteral("/"));
    };
    const auto isBlocked = [&](const Pending& p) {
        // An item does not block itself: changing "a" to "A" without regard to case finds one
        // holder of the key, the item itself, and 1 - 1 = 0 others.
        const int others = currentKeyCounts.value(p.targetKey) - (p.currentKey == p.targetKey ? 1 : 0);
        return others > 0;
    };
    QList<FileMove> moves;
    qsizetype remaining = pending.size();
    qsizetype first = 0;
    while (remaining > 0) {
        // Stops inside the list, because remaining > 0 means that some entry is not done. Done
        // entries stay done, so first never has to go back.
        while (pending.at(first).done)
            ++first;
        qsizetype chosen = -1;
        for (qsizetype i = first; i < pending.size(); ++i)
            if (!pending.at(i).done && !isBlocked(pending.at(i))) {
                chosen = i;
                break;
            }
        if (chosen >= 0) {
            Pending& p = pending[chosen];
            moves.append({p.currentPath, ProviderPath::join(folderOf(p.currentPath), p.targetName)});
            // Gives the old name free, which may unblock an entry passed over earlier; the next
            // round therefore searches from first again.
            --currentKeyCounts[p.currentKey];
            p.done = true;
            --remaining;
            continue;
        }
        // With distinct targets, all moves being blocked means that the waiting items only trade
        // names among themselves. The first one's name is then another's target, so moving it
        // aside lets that one go next.
        Pending& p = pending[first];
        const QString temporaryPath = ProviderPath::join(folderOf(p.currentPath), temporaryName());
        moves.append({p.currentPath, temporaryPath});
        --currentKeyCounts[p.currentKey];
        // The entry stays pending and remaining is not lowered: its final move comes later and
        // must start from the temporary path.
        p.currentPath = temporaryPath;
        p.currentKey = nameKey(ProviderPath::lastComponent(temporaryPath), caseInsensitive);
        ++currentKeyCounts[p.currentKey];
    }
    return moves;
}

bool BatchRenamePlan::isValidName(const QString& name, QStringView refusedCharacters)
{
    return FileNaming::isValidNewName(name, refusedCharacters);
}

// When case counts, the name is its own key, so a composed and a decomposed "é" have different
// keys.
QString BatchRenamePlan::nameKey(const QString& name, bool caseInsensitive)
{
    return caseInsensitive ? UnicodeText::lowercased(UnicodeText::nfc(name)) : name;
}

// Nothing checks that the name is free; the new random UUID in each call keeps names apart.
QString BatchRenamePlan::temporaryName()
{
    return QLatin1String(temporaryPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace Pallesk
