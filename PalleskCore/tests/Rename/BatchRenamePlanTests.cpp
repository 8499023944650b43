/*
 * Checks batch renaming from rules to file moves: the new names that rules give, the problems
 * found in them, the order of the moves that carry them out, and the JSON form of the rules. Most
 * cases build items in the folder "/f", pass them through BatchRenamePlan::make and compare the
 * entries, which keep the order of the items. The move order is tested on plans filled by hand, so
 * it doesn't depend on how names are made. Nothing touches a disk.
 */
#include "BatchRenamePlan.h"

#include "ProviderPath.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Problem = BatchRenameEntry::Problem;
using Position = BatchRenameRules::NumberPosition;

FileItem item(const QString& name, bool isDirectory = false, bool isPackage = false)
{
    FileItem file;
    file.path = ProviderPath::join("/f", name);
    file.name = name;
    file.isDirectory = isDirectory;
    file.isPackage = isPackage;
    return file;
}

QList<FileItem> items(const QStringList& names)
{
    QList<FileItem> list;
    for (const QString& name : names)
        list.append(item(name));
    return list;
}

BatchRenamePlan plan(const QList<FileItem>& list, const BatchRenameRules& rules,
                     const QSet<QString>& others = {}, bool caseInsensitive = false)
{
    auto made = BatchRenamePlan::make(list, rules, others, caseInsensitive, {});
    EXPECT_TRUE(made);
    // EXPECT_TRUE does not stop the test, so a failed plan becomes an empty one and the caller's
    // comparison fails instead of an empty optional being read.
    return made.value_or(BatchRenamePlan{});
}

QStringList newNames(const BatchRenamePlan& plan)
{
    QStringList names;
    for (const auto& entry : plan.entries)
        names.append(entry.newName);
    return names;
}

BatchRenameRules findReplace(const QString& find, const QString& replacement, bool regex = false,
                             bool ignoresCase = false, bool includesExtension = false)
{
    BatchRenameRules rules;
    rules.findText = find;
    rules.replacementText = replacement;
    rules.usesRegularExpression = regex;
    rules.ignoresCase = ignoresCase;
    rules.includesExtension = includesExtension;
    return rules;
}

TEST(BatchRenamePlanTests, NewNames)
{
    BatchRenameRules after;
    after.numberPosition = Position::afterName;
    // Two digits from 9 on cover the step from a padded number to one that fills its width: 09,
    // then 10.
    after.startNumber = 9;
    after.digitCount = 2;
    after.numberSeparator = "-";
    BatchRenameRules before = after;
    before.numberPosition = Position::beforeName;
    before.numberSeparator = " ";
    // Only position and start are set, so the default digit count and separator are tested too:
    // 100 stays whole however few digits are asked for, giving "a 100".
    BatchRenameRules hundred;
    hundred.numberPosition = Position::afterName;
    hundred.startNumber = 100;
    // The sign counts towards the width and the zeros go in front of it: "-5" has two characters,
    // so one zero fills it up to three, giving "0-5".
    BatchRenameRules negative = hundred;
    negative.startNumber = -5;
    negative.digitCount = 3;
    BatchRenameRules upper;
    upper.caseChange = NameCase::uppercase;
    BatchRenameRules upperAll = upper;
    upperAll.includesExtension = true;
    // With no text to find, the replacement stands for the whole base name, and the number follows
    // it before the extension. The start is left at its default, so the first file gets 01.
    BatchRenameRules report;
    report.replacementText = "Report";
    report.numberPosition = Position::afterName;
    report.digitCount = 2;
    const struct {
        const char* label;
        QList<FileItem> items;
        BatchRenameRules rules;
        QStringList expected;
    } cases[] = {
        {"defaults", items({"a.txt", "B"}), {}, {"a.txt", "B"}},
        {"after", items({"a.txt", "b.txt"}), after, {"a-09.txt", "b-10.txt"}},
        {"before", items({"a.txt", "b.txt"}), before, {"09 a.txt", "10 b.txt"}},
        {"never cut", items({"a"}), hundred, {"a 100"}},
        {"negative", items({"a"}), negative, {"a 0-5"}},
        {"pattern with number before extension",
         items({"x.pdf", "y.pdf"}),
         report,
         {"Report 01.pdf", "Report 02.pdf"}},
        {"empty base keeps extension", items({"Report.pdf"}), findReplace("Report", ""), {".pdf"}},
        {"regex groups", items({"img12.jpg"}), findReplace("(\\d+)", "#$1", true), {"img#12.jpg"}},
        {"regex never sees extension", items({"a.mp3"}), findReplace("\\d", "x", true), {"a.mp3"}},
        {"regex with empty find", items({"a.txt"}), findReplace("", "b", true), {"b.txt"}},
        {"ignoring case", items({"A.JPG"}), findReplace("jpg", "jpeg", false, true, true), {"A.jpeg"}},
        {"case matters", items({"A.JPG"}), findReplace("jpg", "jpeg", false, false, true), {"A.JPG"}},
        {"base only", items({"jpg.jpg"}), findReplace("jpg", "jpeg"), {"jpeg.jpg"}},
        {"canonical equivalence", items({"Cafe\u0301 menu"}), findReplace("Café", "Bar"), {"Bar menu"}},
        {"folder as a whole", {item("Album 1.5", true)}, findReplace("1.5", "2"), {"Album 2"}},
        {"package keeps extension",
         {item("Tool.app", true, true)},
         findReplace("app", "x", false, false, false),
         {"Tool.app"}},
        {"upper", items({"notes.txt"}), upper, {"NOTES.txt"}},
        {"upper with extension", items({"notes.txt"}), upperAll, {"NOTES.TXT"}},
        {"pattern names", items({"a.txt"}), findReplace("", "[Name] (copy)"), {"a (copy).txt"}},
    };
    // Among the rows, a folder's name has no extension, so "1.5" in "Album 1.5" can be replaced,
    // while a package keeps its ".app" out of reach. An "é" written as two characters is found by
    // the single one.
    for (const auto& c : cases)
        EXPECT_EQ(newNames(plan(c.items, c.rules)), c.expected) << c.label;
}

TEST(BatchRenamePlanTests, TokenValuesAreLiteralInTemplates)
{
    const FileItem photo = item("p1.jpg");
    FileMetadata metadata;
    // The value looks like a group reference and ends in a backslash. Here $2 gives "1" from "p1",
    // and then the camera's text has to follow unchanged: had it been read as part of the
    // template, its $1 would have turned into "p".
    metadata.camera = "C$1\\";
    auto made = BatchRenamePlan::make({photo}, findReplace("(p)(\\d)", "$2[Camera]", true), {}, false,
                                      {{photo.path, metadata}});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->entries.at(0).newName, "1C$1\\.jpg");
}

TEST(BatchRenamePlanTests, InvalidPatterns)
{
    BatchRenameError error;
    EXPECT_FALSE(BatchRenamePlan::make(items({"a"}), findReplace("a(", "", true), {}, false, {}, &error));
    EXPECT_EQ(error.description(), "“a(” isn’t a valid regular expression.");
    // Catastrophic backtracking runs out of its time limit instead of hanging the sheet.
    error = {};
    // Forty times "a" followed by "!" can never match up to the end, and the nested repetition has
    // an exponential number of ways to try.
    const QString longName(40, QLatin1Char('a'));
    EXPECT_FALSE(BatchRenamePlan::make(items({longName + "!"}), findReplace("(a+)+$", "", true), {}, false,
                                       {}, &error));
    EXPECT_EQ(error.pattern, "(a+)+$");
}

TEST(BatchRenamePlanTests, Problems)
{
    BatchRenameRules rename;
    rename.findText = "old";
    // The limit counts the extension: 251 characters and ".txt" make 255 bytes, which is the
    // longest valid name, and one more is refused.
    const QString name255 = QString(251, 'x') + ".txt";
    const QString name256 = QString(252, 'x') + ".txt";
    const struct {
        const char* label;
        QStringList names;
        QString replacement;
        QSet<QString> others;
        bool caseInsensitive;
        QList<std::optional<Problem>> expected;
    } cases[] = {
        {"empty", {"old"}, "", {}, false, {Problem::invalidName}},
        {"slash", {"old"}, "a/b", {}, false, {Problem::invalidName}},
        {"dot", {"old"}, ".", {}, false, {Problem::invalidName}},
        {"dot dot", {"old"}, "..", {}, false, {Problem::invalidName}},
        {"NUL",
         {"old.txt"},
         QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
         {},
         false,
         {Problem::invalidName}},
        {"255 bytes", {"old.txt"}, QString(251, 'x'), {}, false, {std::nullopt}},
        {"256 bytes", {"old.txt"}, QString(252, 'x'), {}, false, {Problem::invalidName}},
        {"two alike", {"old1", "old2"}, "x", {}, false, {std::nullopt, std::nullopt}},
        {"duplicate", {"oldx", "xold"}, "", {}, false, {Problem::duplicateName, Problem::duplicateName}},
        {"unchanged clash", {"a", "olda"}, "", {}, false, {Problem::duplicateName, Problem::duplicateName}},
        {"case pair sensitive", {"Xold", "x"}, "", {}, false, {std::nullopt, std::nullopt}},
        {"case pair insensitive",
         {"Xold", "x"},
         "",
         {},
         true,
         {Problem::duplicateName, Problem::duplicateName}},
        {"taken", {"old"}, "a", {"a"}, false, {Problem::nameTaken}},
        {"taken by case", {"old"}, "a", {"A"}, true, {Problem::nameTaken}},
        {"free by case", {"old"}, "a", {"A"}, false, {std::nullopt}},
        {"taken by normalization", {"old"}, "e\u0301", {"é"}, true, {Problem::nameTaken}},
    };
    // Each row replaces "old" in its names, so "oldx" and "xold" both become "x" and both are
    // marked, not just the second. A name that stays as it is takes part as well: "a" clashes with
    // "olda". The others are names in the folder outside the renaming, and a clash with them is
    // nameTaken.
    for (const auto& c : cases) {
        rename.replacementText = c.replacement;
        const BatchRenamePlan p = plan(items(c.names), rename, c.others, c.caseInsensitive);
        QList<std::optional<Problem>> problems;
        for (const auto& entry : p.entries)
            problems.append(entry.problem);
        EXPECT_EQ(problems, c.expected) << c.label;
    }
    EXPECT_TRUE(BatchRenamePlan::isValidName(name255));
    EXPECT_FALSE(BatchRenamePlan::isValidName(name256));
    EXPECT_TRUE(BatchRenamePlan::isValidName(".hidden: x "));
    // What the folder's file system refuses besides "/" and NUL is invalid too.
    rename.replacementText = "a:b";
    const auto refusing = BatchRenamePlan::make(items({"old.txt"}), rename, {}, false, {}, nullptr, "\":*");
    ASSERT_TRUE(refusing);
    EXPECT_EQ(refusing->entries.at(0).problem, Problem::invalidName);
    EXPECT_FALSE(refusing->canApply());

    BatchRenameRules overflow;
    overflow.numberPosition = Position::afterName;
    // The first item takes the largest number there is; the next one would overflow, so its entry
    // is marked invalid instead of getting a number that has wrapped round.
    overflow.startNumber = std::numeric_limits<qint64>::max();
    const BatchRenamePlan p = plan(items({"a", "b"}), overflow);
    EXPECT_EQ(p.entries.at(0).problem, std::nullopt);
    EXPECT_EQ(p.entries.at(1).problem, Problem::invalidName);
}

TEST(BatchRenamePlanTests, ChangesAndApplicability)
{
    // Both spellings of "é" are canonically equivalent, so going from one to the other counts as
    // no change and leaves nothing to apply.
    BatchRenameRules nfd = findReplace("é", "e\u0301");
    EXPECT_TRUE(plan(items({"é"}), nfd).changedEntries().isEmpty());
    EXPECT_FALSE(plan(items({"é"}), nfd).canApply());
    BatchRenameRules lower;
    lower.caseChange = NameCase::lowercase;
    // "README" becomes "readme" while "x" is lower case already. One changed entry is enough for
    // the plan to be applicable.
    const BatchRenamePlan p = plan(items({"README", "x"}), lower);
    EXPECT_EQ(p.changedEntries().size(), 1);
    EXPECT_TRUE(p.canApply());
    EXPECT_FALSE(plan(items({"a"}), {}).canApply());
}

// Temporary names differ from run to run, so each is written as "tmp"; the other paths are cut to
// their last component.
QStringList describe(const QList<FileMove>& moves)
{
    QStringList text;
    for (const FileMove& move : moves) {
        auto name = [](const QString& path) {
            const QString last = ProviderPath::lastComponent(path);
            return last.startsWith(BatchRenamePlan::temporaryPrefix) ? QStringLiteral("tmp") : last;
        };
        text.append(name(move.sourcePath) + ">" + name(move.destinationPath));
    }
    return text;
}

TEST(BatchRenamePlanTests, MoveOrder)
{
    // Entries are filled in directly and without problems, so only the ordering done by apply is
    // under test.
    auto movesFor = [](const QStringList& from, const QStringList& to, bool caseInsensitive) {
        BatchRenamePlan p;
        p.namesAreCaseInsensitive = caseInsensitive;
        for (qsizetype i = 0; i < from.size(); ++i)
            p.entries.append({item(from.at(i)), to.at(i), std::nullopt});
        return p.apply(caseInsensitive);
    };
    // In a swap neither name is free, so "a" is parked under a temporary name, "b" takes "a", and
    // the parked file then becomes "b".
    EXPECT_EQ(describe(movesFor({"a", "b"}, {"b", "a"}, false)), QStringList({"a>tmp", "b>a", "tmp>b"}));
    // A chain needs no temporary name when it starts at its free end: "c" is unused, so "b" moves
    // there first and frees its own name for "a".
    EXPECT_EQ(describe(movesFor({"a", "b"}, {"b", "c"}, false)), QStringList({"b>c", "a>b"}));
    // One parked file opens a cycle of any length: with "a" out of the way, "c", "b" and then the
    // parked file each move to a name just freed.
    EXPECT_EQ(describe(movesFor({"a", "b", "c"}, {"b", "c", "a"}, false)),
              QStringList({"a>tmp", "c>a", "b>c", "tmp>b"}));
    // Where case is ignored, the new name is taken only by the file itself, so a single direct
    // move is enough.
    EXPECT_EQ(describe(movesFor({"IMG_01.JPG"}, {"img_01.jpg"}, true)),
              QStringList({"IMG_01.JPG>img_01.jpg"}));
    EXPECT_EQ(describe(movesFor({"A", "a"}, {"b", "A"}, false)), QStringList({"A>b", "a>A"}));
    const QList<FileMove> swap = movesFor({"a", "b"}, {"b", "a"}, false);
    EXPECT_EQ(swap.at(0).destinationPath, swap.at(2).sourcePath);
    EXPECT_TRUE(swap.at(0).destinationPath.startsWith("/f/.pallesk-rename-"));
    // The prefix takes 16 of the characters, and 36 more follow it.
    EXPECT_EQ(ProviderPath::lastComponent(swap.at(0).destinationPath).size(), 16 + 36);
}

TEST(BatchRenamePlanTests, RulesJson)
{
    BatchRenameRules rules = findReplace("a", "b", true, true, true);
    rules.caseChange = NameCase::kebabCase;
    rules.numberPosition = Position::beforeName;
    // Larger than 32 bits can hold, so a narrower type anywhere on the way through JSON would
    // change it. The empty separator differs from the default space, so it must not be taken for a
    // missing one.
    rules.startNumber = 5'000'000'000;
    rules.digitCount = 3;
    rules.numberSeparator = "";
    EXPECT_EQ(BatchRenameRules::fromJson(rules.toJson()), rules);
    // A case change that is not set is left out of the object, and reading such an object gives
    // the default rules again.
    EXPECT_FALSE(BatchRenameRules().toJson().contains("caseChange"));
    EXPECT_EQ(BatchRenameRules::fromJson(BatchRenameRules().toJson()), BatchRenameRules());

    // Starts from a complete, valid object and alters one key, so a refusal can come only from
    // that key. An undefined value removes the key.
    auto readWith = [&](const char* key, const QJsonValue& value) {
        QJsonObject object = rules.toJson();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return BatchRenameRules::fromJson(object);
    };
    EXPECT_FALSE(readWith("findText", QJsonValue::Undefined));
    EXPECT_FALSE(readWith("ignoresCase", 1));
    EXPECT_FALSE(readWith("startNumber", 1.5));
    EXPECT_FALSE(readWith("numberPosition", "middle"));
    EXPECT_FALSE(readWith("caseChange", "spongeCase"));
    // The rules had a case change set, so this shows that null clears it. A missing findText, a
    // wrong type, a fraction or an unknown word makes the whole object unreadable, while a key not
    // known is passed over.
    EXPECT_EQ(readWith("caseChange", QJsonValue::Null)->caseChange, std::nullopt);
    EXPECT_TRUE(readWith("somethingNew", true));
}

} // namespace
} // namespace Pallesk
