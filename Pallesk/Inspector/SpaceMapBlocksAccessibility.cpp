/*
 * Gives Qt's accessibility layer a tree of interfaces for a widget that paints its blocks itself
 * and so has no child widgets to expose. The factory builds a group for the view; the group makes
 * its children when they are asked for and keeps just their ids, while Qt's cache owns the
 * objects. A child holds the view and an index, not a copy of the block, so its answers follow the
 * view's current layout. Children stay registered until the group is destroyed, even if the view
 * has fewer blocks by then.
 */
#include "SpaceMapBlocksAccessibility.h"

#include "SpaceMapBlocksView.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <mutex>

namespace Pallesk {

namespace {

// One block, valid while the view has a block at its index.
class BlockAccessible : public QAccessibleInterface {
public:
    BlockAccessible(SpaceMapBlocksView* view, int index) : m_view(view), m_index(index) {}

    // The pointer clears itself when the widget dies, and the index is checked anew on each call:
    // after a relayout from 12 blocks to 9, the child at index 10 is invalid until the count grows
    // again.
    [[nodiscard]] bool isValid() const override { return m_view && m_index < m_view->blocks().size(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        // The handle is null as long as the top-level widget has no native window.
        return m_view ? m_view->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        return m_view->toolTipText(m_index);
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid())
            return {};
        // Frames are fractional and in widget coordinates, so the frame is widened to whole pixels
        // before its corner is mapped to the screen.
        const QRect frame = m_view->blocks()[m_index].frame.toAlignedRect();
        return QRect(m_view->mapToGlobal(frame.topLeft()), frame.size());
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Button; }
    [[nodiscard]] QAccessible::State state() const override { return {}; }

    [[nodiscard]] int index() const { return m_index; }

private:
    QPointer<SpaceMapBlocksView> m_view;
    int m_index;
};

class BlocksAccessible : public QAccessibleWidget {
public:
    explicit BlocksAccessible(SpaceMapBlocksView* view) : QAccessibleWidget(view, QAccessible::Grouping) {}
    ~BlocksAccessible() override { forgetChildren(); }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Space Map");
        return QAccessibleWidget::text(t);
    }
    [[nodiscard]] int childCount() const override { return int(view()->blocks().size()); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills every gap up to index, so that an id's position in the list equals its block's
        // index, which indexOfChild relies on. Asking first for child 3 registers 0, 1, 2 and 3.
        while (m_children.size() <= index) {
            auto* block = new BlockAccessible(view(), int(m_children.size()));
            m_children.append(QAccessible::registerAccessibleInterface(block));
        }
        return QAccessible::accessibleInterface(m_children[index]);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        return int(m_children.indexOf(id));
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        const auto index = view()->blockAt(view()->mapFromGlobal(QPoint(x, y)));
        return index ? child(*index) : nullptr;
    }

private:
    [[nodiscard]] SpaceMapBlocksView* view() const { return static_cast<SpaceMapBlocksView*>(widget()); }
    void forgetChildren()
    {
        // Registration gave the interfaces to Qt's cache, so they are deleted through it, by id.
        for (const auto id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
        m_children.clear();
    }

    mutable QList<QAccessible::Id> m_children;
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    // The name includes the namespace, as the meta-object reports it, and the cast below rests on
    // this match.
    if (className == QLatin1String("Pallesk::SpaceMapBlocksView"))
        return new BlocksAccessible(static_cast<SpaceMapBlocksView*>(object));
    return nullptr;
}

} // namespace

void installSpaceMapBlocksAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleFor); });
}

} // namespace Pallesk
