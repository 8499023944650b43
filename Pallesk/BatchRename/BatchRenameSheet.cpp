/*
 * Builds the rename dialog in code and turns the state of its controls into a plan whenever that
 * state changes. Typing, menu choices, check boxes, tokens and presets lead to updatePlan, which
 * reads the controls through currentRules, makes the plan and hands it to the preview model, the
 * Rename button and the summary. The choice buttons hold their state as dynamic properties, so
 * currentRules and showRules must agree on the same index layout. Rules that need file details
 * start one background job, whose result runs updatePlan again. The path ends in rename, which
 * closes the dialog and passes the plan on.
 */
#include "BatchRenameSheet.h"

#include "BatchRenamePresets.h"
#include "BatchRenamePreviewModel.h"
#include "Defaults.h"
#include "MainThread.h"
#include "RenameTokens.h"
#include "SettingsIcon.h"
#include "TextTrimming.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace Pallesk {
namespace {

// The index counts every title given to makeChoiceButton, separators included, so it points into
// the title list and the value list alike.
const char* const indexProperty = "selectedIndex";
const char* const valuesProperty = "choiceValues";

QString redStyle()
{
    return QStringLiteral("color: red;");
}

int selectedIndex(const QToolButton* button)
{
    return button->property(indexProperty).toInt();
}

// Gives an invalid QVariant when the index has no value. The first entry of the case menu holds an
// invalid one too, so toString() on the result is empty in both cases.
QVariant selectedValue(const QToolButton* button)
{
    const QVariantList values = button->property(valuesProperty).toList();
    const int index = selectedIndex(button);
    return index >= 0 && index < values.size() ? values.at(index) : QVariant();
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// The defaults object is not owned: it is dereferenced each time presets are loaded, saved or
// removed, so it must outlive the sheet. A null pointer selects the standard defaults.
BatchRenameSheet::BatchRenameSheet(QList<FileItem> items, QSet<QString> otherNamesInFolder,
                                   bool namesAreCaseInsensitive, bool canReadMetadata, QWidget* parent,
                                   Defaults* defaults)
    : QDialog(parent), m_items(std::move(items)), m_otherNames(std::move(otherNamesInFolder)),
      m_caseInsensitive(namesAreCaseInsensitive), m_canReadMetadata(canReadMetadata),
      m_defaults(defaults ? defaults : &Defaults::standard())
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Batch Rename"));
    // Must run before updatePlan, which reads the controls that build creates.
    build();
    updatePlan();
}

// Covers a sheet destroyed without going through done. The job works on its own copies of the
// items and the reader, and its completion checks a QPointer, so neither touches the destroyed
// sheet.
BatchRenameSheet::~BatchRenameSheet()
{
    if (m_metadataTask)
        m_metadataTask->cancel();
}

// Makes a button that shows its current choice and opens a menu of the others. Titles and values
// are parallel lists: an empty title becomes a separator yet keeps its index. In the case menu,
// "Keep As Is" is 0, the separator 1 and the first style 2.
QToolButton* BatchRenameSheet::makeChoiceButton(const QStringList& titles, const QList<QVariant>& values)
{
    auto* button = new QToolButton(this);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(button);
    for (int i = 0; i < titles.size(); ++i) {
        if (titles.at(i).isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(titles.at(i));
        // Captures the index in the full list, not the position among the actions, which would be
        // off by one after a separator.
        connect(action, &QAction::triggered, this, [this, button, i] {
            choose(button, i);
            updatePlan();
        });
    }
    button->setMenu(menu);
    button->setProperty(valuesProperty, QVariantList(values.cbegin(), values.cend()));
    button->setProperty("choiceTitles", titles);
    // The first entry is the starting choice. No plan is made here, because build is still
    // creating the controls that updatePlan would read.
    choose(button, 0);
    return button;
}

// Only stores and shows the choice; the caller has to call updatePlan. This lets build and
// showRules set buttons without making a plan for each one.
void BatchRenameSheet::choose(QToolButton* button, int index)
{
    button->setProperty(indexProperty, index);
    // value() gives an empty text for an index outside the list, where at() would assert.
    button->setText(button->property("choiceTitles").toStringList().value(index));
}

// Creates the controls from top to bottom, connects them and then fills the presets menu. Widgets
// are children of the sheet and go with it; each layout gets its owner when it is added to another
// one.
void BatchRenameSheet::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 20);
    root->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SettingsIcon(QStringLiteral("pencil"), QColor(0x0a, 0x84, 0xff), 40, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // first() is reached only with exactly one item, so an empty list takes the counting title.
    titleLabel = new QLabel(m_items.size() == 1 ? QStringLiteral("Rename “%1”").arg(m_items.first().name)
                                                : QStringLiteral("Rename %1 Items").arg(m_items.size()),
                            this);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 2);
    titleLabel->setFont(bold);
    titles->addWidget(titleLabel);
    auto* subtitle = secondaryLabel(
        QStringLiteral("Find and replace, change the case or add numbers. With Find empty, Replace gives the "
                       "whole new name. Nothing changes until you click Rename."),
        this);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    presetsButton = new QToolButton(this);
    presetsButton->setObjectName(QStringLiteral("presets"));
    presetsButton->setText(QStringLiteral("Presets"));
    presetsButton->setAccessibleName(QStringLiteral("Presets"));
    presetsButton->setPopupMode(QToolButton::InstantPopup);
    // Stays empty until rebuildPresetsMenu, which fetches this same menu from the button and
    // therefore needs it to be set.
    presetsButton->setMenu(new QMenu(presetsButton));
    header->addWidget(presetsButton);
    root->addLayout(header);

    auto* grid = new QFormLayout;
    grid->setLabelAlignment(Qt::AlignRight);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    findField = new QLineEdit(this);
    findField->setObjectName(QStringLiteral("find"));
    findField->setPlaceholderText(QStringLiteral("Text to find"));
    findField->setMinimumWidth(320);
    grid->addRow(QStringLiteral("Find:"), findField);

    auto* replaceRow = new QHBoxLayout;
    replacementField = new QLineEdit(this);
    replacementField->setObjectName(QStringLiteral("replacement"));
    replacementField->setPlaceholderText(QStringLiteral("Replace with, or the new name"));
    replacementField->setMinimumWidth(320);
    replaceRow->addWidget(replacementField);
    tokenButton = new QToolButton(this);
    tokenButton->setObjectName(QStringLiteral("tokens"));
    tokenButton->setText(QStringLiteral("Insert Token"));
    tokenButton->setAccessibleName(QStringLiteral("Insert Token"));
    tokenButton->setToolTip(
        QStringLiteral("Fill in each file’s details, such as when a photo was taken. Dates "
                       "take a format after the colon."));
    tokenButton->setPopupMode(QToolButton::InstantPopup);
    auto* tokenMenu = new QMenu(tokenButton);
    for (const RenameToken::Group group : RenameTokens::groups()) {
        // Puts separators between groups only, with none above the first heading.
        if (!tokenMenu->actions().isEmpty())
            tokenMenu->addSeparator();
        tokenMenu->addSection(RenameToken::groupTitle(group));
        for (const RenameToken& token : RenameTokens::all()) {
            if (token.group != group)
                continue;
            // Captured by value below, since the action fires long after this loop has ended.
            const QString text = token.insertionText();
            QAction* action = tokenMenu->addAction(text + QStringLiteral("  —  ") + token.explanation);
            action->setData(text);
            action->setToolTip(token.explanation);
            connect(action, &QAction::triggered, this, [this, text] { insertToken(text); });
        }
    }
    tokenButton->setMenu(tokenMenu);
    replaceRow->addWidget(tokenButton);
    grid->addRow(QStringLiteral("Replace:"), replaceRow);

    auto* options = new QHBoxLayout;
    options->setSpacing(16);
    ignoresCaseBox = new QCheckBox(QStringLiteral("Ignore case"), this);
    regularExpressionBox = new QCheckBox(QStringLiteral("Regular expression"), this);
    options->addWidget(ignoresCaseBox);
    options->addWidget(regularExpressionBox);
    options->addStretch();
    grid->addRow(QString(), options);

    // Both lists begin with two entries, the "Keep As Is" choice and the separator, so that every
    // later title has its raw value at the same index.
    QStringList caseTitles{QStringLiteral("Keep As Is"), QString()};
    QList<QVariant> caseValues{QVariant(), QVariant()};
    for (const NameCase style : NameCases::all()) {
        caseTitles.append(NameCases::title(style));
        caseValues.append(NameCases::rawValue(style));
    }
    caseButton = makeChoiceButton(caseTitles, caseValues);
    caseButton->setObjectName(QStringLiteral("case"));
    caseButton->setMinimumWidth(160);
    grid->addRow(QStringLiteral("Case:"), caseButton);

    // The order of the titles matters: currentRules casts the chosen index straight to
    // NumberPosition, and showRules casts it back.
    numberPositionButton = makeChoiceButton(
        {QStringLiteral("None"), QStringLiteral("Before Name"), QStringLiteral("After Name")}, {0, 1, 2});
    numberPositionButton->setObjectName(QStringLiteral("numbering"));
    numberPositionButton->setMinimumWidth(160);
    grid->addRow(QStringLiteral("Numbering:"), numberPositionButton);

    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(6);
    numberRow->addWidget(new QLabel(QStringLiteral("Start at:"), this));
    startNumberField = new QLineEdit(QStringLiteral("1"), this);
    startNumberField->setObjectName(QStringLiteral("startNumber"));
    startNumberField->setAlignment(Qt::AlignRight);
    startNumberField->setFixedWidth(56);
    startNumberField->setAccessibleName(QStringLiteral("Start numbering at"));
    numberRow->addWidget(startNumberField);
    numberRow->addSpacing(14);
    numberRow->addWidget(new QLabel(QStringLiteral("Digits:"), this));
    QStringList digitTitles;
    QList<QVariant> digitValues;
    // Each title shows how the number 1 looks at that width: for digits = 3 it is two zeros and a
    // 1, "001". The choice at index 2 therefore means 3 digits.
    for (int digits = 1; digits <= 6; ++digits) {
        digitTitles.append(QString(digits - 1, QLatin1Char('0')) + QLatin1Char('1'));
        digitValues.append(digits);
    }
    digitCountButton = makeChoiceButton(digitTitles, digitValues);
    digitCountButton->setObjectName(QStringLiteral("digits"));
    digitCountButton->setAccessibleName(QStringLiteral("Digits"));
    numberRow->addWidget(digitCountButton);
    numberRow->addSpacing(14);
    numberRow->addWidget(new QLabel(QStringLiteral("Separator:"), this));
    separatorField = new QLineEdit(QStringLiteral(" "), this);
    separatorField->setObjectName(QStringLiteral("separator"));
    separatorField->setFixedWidth(40);
    separatorField->setAccessibleName(QStringLiteral("Separator"));
    separatorField->setToolTip(
        QStringLiteral("Goes between the name and the number. Leave it empty for none."));
    numberRow->addWidget(separatorField);
    numberRow->addStretch();
    grid->addRow(QString(), numberRow);

    includesExtensionBox = new QCheckBox(QStringLiteral("Change extensions too"), this);
    grid->addRow(QString(), includesExtensionBox);
    root->addLayout(grid);

    m_model = new BatchRenamePreviewModel(m_items, this);
    previewTable = new QTableView(this);
    previewTable->setModel(m_model);
    previewTable->setAlternatingRowColors(true);
    previewTable->setSelectionMode(QAbstractItemView::NoSelection);
    previewTable->setTextElideMode(Qt::ElideMiddle);
    previewTable->setWordWrap(false);
    previewTable->verticalHeader()->hide();
    previewTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    previewTable->setMinimumSize(560, 220);
    root->addWidget(previewTable, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    summaryLabel = secondaryLabel(QString(), this);
    summaryLabel->setObjectName(QStringLiteral("summary"));
    summaryLabel->setWordWrap(true);
    bottom->addWidget(summaryLabel, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a QDialog are auto-default, so a focused Cancel would otherwise take the
    // Return key from Rename.
    cancel->setAutoDefault(false);
    renameButton = new QPushButton(QStringLiteral("Rename"), this);
    renameButton->setDefault(true);
    bottom->addWidget(cancel);
    bottom->addWidget(renameButton);
    root->addLayout(bottom);

    // textEdited does not fire for setText, so showRules can fill these fields without a new plan
    // for each one.
    for (QLineEdit* field : {findField, replacementField, startNumberField, separatorField})
        connect(field, &QLineEdit::textEdited, this, [this] { updatePlan(); });
    // toggled also fires for setChecked. While showRules runs, a plan may thus be made from partly
    // set controls; the updatePlan call in applyPreset replaces it.
    for (QCheckBox* box : {ignoresCaseBox, regularExpressionBox, includesExtensionBox})
        connect(box, &QCheckBox::toggled, this, [this] { updatePlan(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(renameButton, &QPushButton::clicked, this, [this] { rename(); });
    // Comes last because it needs the presets button and its menu.
    rebuildPresetsMenu();
}

// Puts the cursor in the Find field each time the sheet is shown, so typing can start there.
void BatchRenameSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    findField->setFocus();
}

// accept and reject both end here, so this one place stops a running read for Rename, Cancel and
// Escape.
void BatchRenameSheet::done(int result)
{
    if (m_metadataTask)
        m_metadataTask->cancel();
    QDialog::done(result);
}

// For example, " 12 " gives 12, "-5" gives 0 and "abc" gives 1. A number too large for qint64
// fails to convert and so gives 1 as well.
qint64 BatchRenameSheet::startNumberOf(const QString& text)
{
    const QString trimmed = trimmingWhitespaces(text, TrimmedWhitespace::spacesAndTabs);
    if (trimmed.isEmpty())
        return 1;
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    if (!ok)
        return 1;
    return std::max<qint64>(number, 0);
}

// The counterpart of showRules: a field added to the rules has to be handled in both, or presets
// would lose it.
BatchRenameRules BatchRenameSheet::currentRules() const
{
    BatchRenameRules rules;
    rules.findText = findField->text();
    rules.replacementText = replacementField->text();
    rules.ignoresCase = ignoresCaseBox->isChecked();
    rules.usesRegularExpression = regularExpressionBox->isChecked();
    rules.includesExtension = includesExtensionBox->isChecked();
    // With "Keep As Is" the stored value is invalid, so an empty string is looked up here.
    rules.caseChange = NameCases::fromRawValue(selectedValue(caseButton).toString());
    rules.numberPosition = BatchRenameRules::NumberPosition(selectedIndex(numberPositionButton));
    rules.startNumber = startNumberOf(startNumberField->text());
    // Indexes 0 to 5 stand for 1 to 6 digits.
    rules.digitCount = selectedIndex(digitCountButton) + 1;
    rules.numberSeparator = separatorField->text();
    return rules;
}

// Puts rules into the controls but does not itself make a plan for the final state; applyPreset
// does that afterwards.
void BatchRenameSheet::showRules(const BatchRenameRules& rules)
{
    findField->setText(rules.findText);
    replacementField->setText(rules.replacementText);
    ignoresCaseBox->setChecked(rules.ignoresCase);
    regularExpressionBox->setChecked(rules.usesRegularExpression);
    includesExtensionBox->setChecked(rules.includesExtension);
    // The index is searched among the stored raw values, so the two leading entries are counted.
    // No case change gives 0, and a value that is not in the menu gives -1, which the next step
    // raises to 0, "Keep As Is".
    const QVariantList caseValues = caseButton->property(valuesProperty).toList();
    const qsizetype caseIndex =
        rules.caseChange ? caseValues.indexOf(QVariant(NameCases::rawValue(*rules.caseChange))) : 0;
    choose(caseButton, int(std::max<qsizetype>(caseIndex, 0)));
    choose(numberPositionButton, int(rules.numberPosition));
    startNumberField->setText(QString::number(rules.startNumber));
    // Keeps a stored count within the menu: 9 becomes 6 and index 5, 0 becomes 1 and index 0.
    choose(digitCountButton, int(std::clamp<qint64>(rules.digitCount, 1, 6) - 1));
    separatorField->setText(rules.numberSeparator);
}

// True while the rules use file details that have not arrived. When details can't be read at all
// this is false, so Rename does not wait for something that will not come.
bool BatchRenameSheet::detailsPending(const BatchRenameRules& rules) const
{
    return m_canReadMetadata && rules.readsMetadata() && !m_metadata;
}

// Follows the job and not the rules: it stays true if the token is deleted from the field while
// the read is still running.
bool BatchRenameSheet::isReadingDetails() const
{
    return m_metadataTask && !m_metadata;
}

// Starts the read at most once, as the handle is never reset. One read covers all items, so
// further tokens need no second one.
void BatchRenameSheet::readDetailsIfNeeded()
{
    if (m_metadataTask)
        return;
    // A local copy, so that the worker does not reach into the sheet, which may be destroyed while
    // it runs.
    const FileMetadataReader::ItemReader reader = readItem;
    QPointer<BatchRenameSheet> self(this);
    m_metadataTask = Jobs::run(
        this,
        [items = m_items, reader] {
            return FileMetadataReader::read(items, CurrentCancellation::token(), reader);
        },
        [self](JobResult<QHash<QString, FileMetadata>>& result) {
            // The result is dropped if the sheet is gone or hidden, or the read was cancelled or
            // failed; m_metadata then stays unset.
            if (!self || result.isCancelled() || !result.hasValue() || !self->isVisible())
                return;
            // Has to be stored before updatePlan, because detailsPending looks at it to decide
            // whether Rename may be enabled.
            self->m_metadata = result.get();
            self->updatePlan();
        });
}

// Makes the plan again at once, since names already in the preview may hold one of these
// characters.
void BatchRenameSheet::setRefusedNameCharacters(const QString& characters)
{
    m_refusedCharacters = characters;
    updatePlan();
}

// The one place where a plan is made. While details are pending it still makes one with empty
// details, so the preview follows the typing; the finished read calls this again with the real
// values.
void BatchRenameSheet::updatePlan()
{
    const BatchRenameRules rules = currentRules();
    // The numbering controls are only disabled, not cleared, so their values return when a
    // position is chosen again.
    const bool numbering = rules.numberPosition != BatchRenameRules::NumberPosition::none;
    for (QWidget* control : {static_cast<QWidget*>(startNumberField), static_cast<QWidget*>(digitCountButton),
                             static_cast<QWidget*>(separatorField)})
        control->setEnabled(numbering);
    if (detailsPending(rules))
        readDetailsIfNeeded();
    BatchRenameError error;
    m_plan = BatchRenamePlan::make(m_items, rules, m_otherNames, m_caseInsensitive,
                                   m_metadata.value_or(QHash<QString, FileMetadata>()), &error,
                                   m_refusedCharacters);
    m_model->setPlan(m_plan);
    // Without a plan the error takes the summary's place. The early return is needed because
    // updateSummary dereferences m_plan.
    if (!m_plan) {
        renameButton->setEnabled(false);
        summaryLabel->setText(error.description());
        summaryLabel->setStyleSheet(redStyle());
        return;
    }
    // A plan made without the pending details may look applicable but holds incomplete names,
    // hence the second condition.
    renameButton->setEnabled(m_plan->canApply() && !detailsPending(rules));
    updateSummary();
}

// Needs a plan in m_plan. Pending details come first, as problems found without them may vanish
// once they arrive; then problems, then the count of changes.
void BatchRenameSheet::updateSummary()
{
    // Removes the red of an earlier error, so the label goes back to its palette colour.
    summaryLabel->setStyleSheet(QString());
    if (detailsPending(currentRules())) {
        summaryLabel->setText(m_items.size() == 1
                                  ? QStringLiteral("Reading the file’s details…")
                                  : QStringLiteral("Reading details from %1 files…").arg(m_items.size()));
        return;
    }
    const qsizetype problems = m_plan->problemCount();
    if (problems > 0) {
        // Collects each kind of problem once, in a fixed order: two entries with duplicateName add
        // a single phrase. The count in front comes from problemCount.
        QStringList kinds;
        for (const auto problem :
             {BatchRenameEntry::Problem::invalidName, BatchRenameEntry::Problem::duplicateName,
              BatchRenameEntry::Problem::nameTaken}) {
            const bool occurs = std::any_of(m_plan->entries.cbegin(), m_plan->entries.cend(),
                                            [&](const auto& entry) { return entry.problem == problem; });
            if (!occurs)
                continue;
            QString message = BatchRenameEntry::message(problem);
            // The phrase follows a colon, so it starts in lower case. This needs a message that is
            // not empty.
            message[0] = message.at(0).toLower();
            kinds.append(message);
        }
        const QString count = problems == 1 ? QStringLiteral("1 name can’t be used")
                                            : QStringLiteral("%1 names can’t be used").arg(problems);
        summaryLabel->setText(count + QStringLiteral(": ") + kinds.join(QStringLiteral("; ")) +
                              QLatin1Char('.'));
        summaryLabel->setStyleSheet(redStyle());
        return;
    }
    // With 3 changed names among 5 entries this reads "3 of 5 items will be renamed."
    const qsizetype changed = m_plan->changedEntries().size();
    summaryLabel->setText(
        changed > 0
            ? QStringLiteral("%1 of %2 items will be renamed.").arg(changed).arg(m_plan->entries.size())
            : QStringLiteral("No names change yet."));
}

// Replaces the selected text, or inserts at the cursor when nothing is selected. The focus moves
// to the field so that typing can go on right after the token.
void BatchRenameSheet::insertToken(const QString& text)
{
    replacementField->setFocus();
    replacementField->insert(text);
    updatePlan();
}

// Fills the menu from the stored presets, so it has to run after each save or delete to keep the
// two in step.
void BatchRenameSheet::rebuildPresetsMenu()
{
    QMenu* menu = presetsButton->menu();
    menu->clear();
    const QList<BatchRenamePreset> presets = BatchRenamePresets::load(*m_defaults);
    for (const BatchRenamePreset& preset : presets) {
        QAction* action = menu->addAction(preset.name);
        action->setData(preset.name);
        // Captures only the name; applyPreset loads the rules again when the action is picked.
        connect(action, &QAction::triggered, this, [this, name = preset.name] { applyPreset(name); });
    }
    if (!presets.isEmpty())
        menu->addSeparator();
    QAction* save = menu->addAction(QStringLiteral("Save as Preset…"));
    connect(save, &QAction::triggered, this, [this] { askForPresetName(); });
    if (presets.isEmpty()) {
        // With nothing to delete, a disabled action stands where the submenu would be.
        menu->addAction(QStringLiteral("Delete Preset"))->setEnabled(false);
        return;
    }
    QMenu* deleting = menu->addMenu(QStringLiteral("Delete Preset"));
    for (const BatchRenamePreset& preset : presets) {
        QAction* action = deleting->addAction(preset.name);
        action->setData(preset.name);
        connect(action, &QAction::triggered, this, [this, name = preset.name] { deletePreset(name); });
    }
}

// Looks the preset up by exact name and applies the first match. A name that is no longer stored
// changes nothing.
void BatchRenameSheet::applyPreset(const QString& name)
{
    for (const BatchRenamePreset& preset : BatchRenamePresets::load(*m_defaults))
        if (preset.name == name) {
            showRules(preset.rules);
            // Needed because neither setText nor choose leads to a new plan.
            updatePlan();
            return;
        }
}

// Saves the rules the controls show at this moment. A name of only spaces and tabs is ignored.
void BatchRenameSheet::savePreset(const QString& name)
{
    const QString trimmed = trimmingWhitespaces(name, TrimmedWhitespace::spacesAndTabs);
    if (trimmed.isEmpty())
        return;
    BatchRenamePresets::save(*m_defaults, trimmed, currentRules());
    rebuildPresetsMenu();
}

void BatchRenameSheet::deletePreset(const QString& name)
{
    BatchRenamePresets::remove(*m_defaults, name);
    rebuildPresetsMenu();
}

// Asks for the name without blocking: open() returns at once and the name arrives by signal. The
// rules are taken before the dialog opens, so the preset holds what was set when saving was
// chosen.
void BatchRenameSheet::askForPresetName()
{
    const BatchRenameRules rules = currentRules();
    auto* dialog = new QInputDialog(this);
    // Nothing keeps a pointer to the dialog, so it deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Save these rules as a preset"));
    dialog->setLabelText(
        QStringLiteral("Save these rules as a preset\nPick it from Presets the next time you rename."));
    dialog->setOkButtonText(QStringLiteral("Save"));
    dialog->setTextEchoMode(QLineEdit::Normal);
    // QInputDialog has no setter for placeholder text, so its line edit is looked up among its
    // children; without one, the placeholder is left out.
    if (auto* field = dialog->findChild<QLineEdit*>())
        field->setPlaceholderText(QStringLiteral("Preset name"));
    QPointer<BatchRenameSheet> self(this);
    connect(dialog, &QInputDialog::textValueSelected, this, [self, rules](const QString& text) {
        if (!self)
            return;
        const QString trimmed = trimmingWhitespaces(text, TrimmedWhitespace::spacesAndTabs);
        if (trimmed.isEmpty())
            return;
        // Writes the captured rules, whereas savePreset would read the controls again.
        BatchRenamePresets::save(*self->m_defaults, trimmed, rules);
        self->rebuildPresetsMenu();
    });
    dialog->open();
}

// Checks the same conditions that enable the button, so a call by another way can't pass on a plan
// that is blocked or incomplete.
void BatchRenameSheet::rename()
{
    if (!m_plan || !m_plan->canApply() || detailsPending(currentRules()))
        return;
    // The plan and the callback are copied before accept(), since closing may lead to the sheet's
    // deletion by its owner. After accept() only these locals are used.
    const BatchRenamePlan plan = *m_plan;
    auto callback = onRename;
    accept();
    if (callback)
        callback(plan);
}

} // namespace Pallesk
