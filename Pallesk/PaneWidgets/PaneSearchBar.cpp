/*
 * Keeps the scope and the criteria in step with a row of segment buttons and four pop-ups. A
 * user's click arrives through idClicked or activated, updates the stored choice and then calls
 * onChange. Changes made in code run the other way, from the stored values to the widgets, and
 * stay silent because neither signal fires for setChecked or setCurrentIndex. Every scope change,
 * from either side, passes through setScope, which also decides again whether the contents pop-up
 * is usable.
 */
#include "PaneSearchBar.h"

#include "PlatformWords.h"
#include "ProgressSpinner.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace Pallesk {

namespace {

using Kind = FileSearchQuery::Kind;
using ModifiedWithin = FileSearchQuery::ModifiedWithin;
using Size = FileSearchQuery::Size;

// The pop-ups list their choices in the order of the criteria's cases, so an index is a case's position.
const std::vector<std::pair<const char*, Kind>>& kinds()
{
    // Built on the first call and shared by reference afterwards. The unrestricted entry must stay
    // first, here and in the two lists below, because reset() shows index 0 next to freshly
    // constructed criteria.
    static const std::vector<std::pair<const char*, Kind>> list = {
        {"Any Kind", Kind::any},       {"Folders", Kind::folder},   {"Images", Kind::image},
        {"Movies", Kind::movie},       {"Music", Kind::music},      {"PDF Documents", Kind::pdf},
        {"Text and Code", Kind::text}, {"Archives", Kind::archive}, {"Applications", Kind::application},
    };
    return list;
}

const std::vector<std::pair<const char*, ModifiedWithin>>& dates()
{
    static const std::vector<std::pair<const char*, ModifiedWithin>> list = {
        {"Any Date", ModifiedWithin::anyTime},     {"Today", ModifiedWithin::today},
        {"Past 7 Days", ModifiedWithin::pastWeek}, {"Past 30 Days", ModifiedWithin::pastMonth},
        {"Past Year", ModifiedWithin::pastYear},
    };
    return list;
}

const std::vector<std::pair<const char*, Size>>& sizes()
{
    static const std::vector<std::pair<const char*, Size>> list = {
        {"Any Size", Size::any},
        {"Under 1 MB", Size::underOneMegabyte},
        {"1 to 100 MB", Size::oneTo100Megabytes},
        {"100 MB to 1 GB", Size::hundredMegabytesToOneGigabyte},
        {"Over 1 GB", Size::overOneGigabyte},
    };
    return list;
}

// A template because each list pairs its labels with a different type. Only the labels go into the
// pop-up; the values stay behind, so the index is the sole link back to them in
// criterionChanged().
template <class List>
QComboBox* makePopUp(const QString& accessibleName, const List& choices, QWidget* parent)
{
    auto* popUp = new QComboBox(parent);
    popUp->setAccessibleName(accessibleName);
    popUp->setAttribute(Qt::WA_MacSmallSize);
    auto font = popUp->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    popUp->setFont(font);
    for (const auto& choice : choices)
        popUp->addItem(QString::fromUtf8(choice.first));
    return popUp;
}

QToolButton* makeSegment(const QString& label, const QString& tooltip, QWidget* parent)
{
    auto* segment = new QToolButton(parent);
    segment->setText(label);
    segment->setToolTip(tooltip);
    segment->setCheckable(true);
    segment->setAutoRaise(false);
    segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return segment;
}

QString contentsTooltip(bool readsContents)
{
    return readsContents ? QStringLiteral("Contents are searched in subfolders or on %1")
                               .arg(PlatformWords::thisComputer().toLower())
                         : QStringLiteral("Only names are searched here");
}

} // namespace

PaneSearchBar::PaneSearchBar(QWidget* parent) : QWidget(parent)
{
    m_scopeControl = new QButtonGroup(this);
    // Checking one segment unchecks the others, so setScope() only has to check the new one.
    m_scopeControl->setExclusive(true);
    const std::pair<QString, QString> segments[] = {
        {QStringLiteral("This Folder"), QStringLiteral("Filter what’s in this folder")},
        {QStringLiteral("Subfolders"), QStringLiteral("Search this folder and every folder inside it")},
        {PlatformWords::thisComputer(), PlatformWords::searchEverythingTooltip()},
    };
    auto* scopeRow = new QWidget(this);
    scopeRow->setAccessibleName(QStringLiteral("Where to search"));
    auto* scopeLayout = new QHBoxLayout(scopeRow);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->setSpacing(0);
    // The index becomes the button's id, and the id doubles as the scope's integer value:
    // setScope() and scopeSegment() cast a scope to int to find its button. The order of the
    // segments, the enum's values and the mapping in scopeChanged() must therefore change
    // together.
    for (int index = 0; index < 3; ++index) {
        auto* segment = makeSegment(segments[index].first, segments[index].second, scopeRow);
        m_scopeControl->addButton(segment, index);
        scopeLayout->addWidget(segment);
    }
    m_scopeControl->button(0)->setChecked(true);
    connect(m_scopeControl, &QButtonGroup::idClicked, this, &PaneSearchBar::scopeChanged);

    // The flags are not read by makePopUp(); what counts is the position, since criterionChanged()
    // and reset() take index 1 to mean that contents are searched.
    const std::vector<std::pair<const char*, bool>> contents = {{"Name", false}, {"Name & Contents", true}};
    m_contentsPopUp = makePopUp(QStringLiteral("What to match"), contents, this);
    m_kindPopUp = makePopUp(QStringLiteral("Kind"), kinds(), this);
    m_modifiedPopUp = makePopUp(QStringLiteral("Date modified"), dates(), this);
    m_sizePopUp = makePopUp(QStringLiteral("Size"), sizes(), this);
    // activated fires only when the user picks an item, unlike currentIndexChanged. That lets
    // reset() and configureScopes() move the pop-ups without running criterionChanged() or
    // onChange.
    for (auto* popUp : {m_contentsPopUp, m_kindPopUp, m_modifiedPopUp, m_sizePopUp})
        connect(popUp, &QComboBox::activated, this,
                [this, popUp](int index) { criterionChanged(popUp, index); });

    m_spinner = new ProgressSpinner(16, this);
    m_spinner->setAccessibleName(QStringLiteral("Searching"));
    m_spinner->stop();

    auto* firstRow = new QHBoxLayout;
    firstRow->setSpacing(6);
    firstRow->addWidget(scopeRow, 0, Qt::AlignVCenter);
    firstRow->addWidget(m_contentsPopUp, 0, Qt::AlignVCenter);
    firstRow->addStretch(1);
    firstRow->addWidget(m_spinner, 0, Qt::AlignVCenter);

    auto* secondRow = new QHBoxLayout;
    secondRow->setSpacing(6);
    secondRow->addWidget(m_kindPopUp, 0, Qt::AlignVCenter);
    secondRow->addWidget(m_modifiedPopUp, 0, Qt::AlignVCenter);
    secondRow->addWidget(m_sizePopUp, 0, Qt::AlignVCenter);
    secondRow->addStretch(1);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    rows->setContentsMargins(8, 6, 8, 6);
    rows->addLayout(firstRow);
    rows->addLayout(secondRow);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(rows);
    layout->addWidget(separator);

    // Brings the pop-up in line with the initial scope: it starts disabled, because the bar starts
    // at this folder.
    updateContentsPopUp();
}

QToolButton* PaneSearchBar::scopeSegment(PaneSearchScope scope) const
{
    return qobject_cast<QToolButton*>(m_scopeControl->button(int(scope)));
}

void PaneSearchBar::setScope(PaneSearchScope scope)
{
    // Stored before the pop-up is updated, because updateContentsPopUp() reads it.
    m_scope = scope;
    m_scopeControl->button(int(scope))->setChecked(true);
    updateContentsPopUp();
}

void PaneSearchBar::updateContentsPopUp()
{
    // Only the widget is disabled. The contents choice in the criteria is kept, so switching from
    // Subfolders to This Folder and back brings the same choice back.
    m_contentsPopUp->setEnabled(m_scope != PaneSearchScope::thisFolder && m_readsContents);
}

void PaneSearchBar::reset(PaneSearchScope scope, bool searchesContents)
{
    // The criteria are written directly because moving the pop-ups below does not report back.
    // Both halves are needed, or the bar would show one thing and hold another.
    m_criteria = FileSearchQuery();
    m_criteria.searchesContents = searchesContents;
    m_kindPopUp->setCurrentIndex(0);
    m_modifiedPopUp->setCurrentIndex(0);
    m_sizePopUp->setCurrentIndex(0);
    m_contentsPopUp->setCurrentIndex(searchesContents ? 1 : 0);
    setScope(scope);
    m_spinner->stop();
}

void PaneSearchBar::configureScopes(bool subfoldersAllowed, bool readsContents)
{
    m_scopeControl->button(int(PaneSearchScope::subfolders))->setEnabled(subfoldersAllowed);
    // The whole-computer segment has no permission of its own; it follows the ability to read
    // contents.
    m_scopeControl->button(int(PaneSearchScope::thisMac))->setEnabled(readsContents);
    m_readsContents = readsContents;
    m_contentsPopUp->setToolTip(contentsTooltip(readsContents));
    // A contents choice that can no longer be honoured is dropped from both the criteria and the
    // pop-up, without calling onChange. It does not come back when contents become readable again.
    if (!readsContents) {
        m_criteria.searchesContents = false;
        m_contentsPopUp->setCurrentIndex(0);
    }
    // The scope stays the same; setting it again re-evaluates the contents pop-up against the new
    // m_readsContents.
    setScope(m_scope);
}

bool PaneSearchBar::hasFilters() const
{
    return m_criteria.kind != Kind::any || m_criteria.modifiedWithin != ModifiedWithin::anyTime ||
           m_criteria.size != Size::any;
}

void PaneSearchBar::scopeChanged(int segment)
{
    // Turns the button id back into a scope: 2 is the whole computer, 1 the subfolders, and
    // anything else this folder.
    setScope(segment == 2   ? PaneSearchScope::thisMac
             : segment == 1 ? PaneSearchScope::subfolders
                            : PaneSearchScope::thisFolder);
    if (onChange)
        onChange();
}

void PaneSearchBar::criterionChanged(QComboBox* sender, int index)
{
    // Rejects a negative index before the casts to size_t below, where it would wrap to a huge
    // position.
    if (index < 0)
        return;
    // The sender picks the field and the index picks the value: index 2 from the kind pop-up is
    // "Images" and stores Kind::image. An index beyond its list or an unknown sender returns
    // early, so onChange is not called when nothing was stored.
    if (sender == m_contentsPopUp)
        m_criteria.searchesContents = index == 1;
    else if (sender == m_kindPopUp && index < int(kinds().size()))
        m_criteria.kind = kinds()[size_t(index)].second;
    else if (sender == m_modifiedPopUp && index < int(dates().size()))
        m_criteria.modifiedWithin = dates()[size_t(index)].second;
    else if (sender == m_sizePopUp && index < int(sizes().size()))
        m_criteria.size = sizes()[size_t(index)].second;
    else
        return;
    if (onChange)
        onChange();
}

} // namespace Pallesk
