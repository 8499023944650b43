#pragma once

#include "TransferRecord.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// The rows of the history window: the history's records that match the search, in the order of the chosen
// column. It filters and sorts itself, because its rule is not QSortFilterProxyModel's: records are sorted
// stably in ascending order and a descending order reverses that whole result, so equal keys appear oldest
// first when descending. Main thread only.
class TransferHistoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns in their original order; the user may move them in the view, which changes no index here.
    enum Column { transfer, result, size, from, to, ended, duration };
    static constexpr int columns = 7;

    struct ColumnInfo {
        QString identifier;
        QString title;
        int width;
        // The order of the first click on the column's header; none for a column that does not sort.
        std::optional<Qt::SortOrder> firstOrder;
        Qt::Alignment alignment;
    };
    [[nodiscard]] static const ColumnInfo& columnInfo(int column);
    // The column of an identifier ("transfer", "result" ...); none for any other text.
    [[nodiscard]] static std::optional<Column> columnOf(const QString& identifier);

    // now gives the moment the Ended column's "Today" and "Yesterday" count from.
    explicit TransferHistoryTableModel(std::function<QDateTime()> now, QObject* parent = nullptr);

    // Refilters and resorts the history's records (newest first).
    void setRecords(const QList<TransferRecord>& records);
    // The search text as typed; spaces and tabs at both ends do not count.
    void setSearchText(const QString& text);
    // The sort column and its order; none keeps the history's order.
    void setSortOrder(std::optional<Column> column, Qt::SortOrder order);
    [[nodiscard]] std::optional<Column> sortColumn() const { return m_sortColumn; }
    [[nodiscard]] Qt::SortOrder sortOrder() const { return m_sortOrder; }

    [[nodiscard]] const QList<TransferRecord>& shownRecords() const { return m_shown; }
    [[nodiscard]] qsizetype totalCount() const { return m_records.size(); }

    // The cell texts of a record, as the window shows and copies them.
    [[nodiscard]] QString text(const TransferRecord& record, Column column) const;
    [[nodiscard]] static QString resultText(const TransferRecord& record);
    // "1 item", "3 items" without a byte total; else "5 MB", or "2 MB of 5 MB" for an incomplete one.
    [[nodiscard]] static QString sizeText(const TransferRecord& record);
    // The time from start to end, at least one second, in at most two units; empty when there is none.
    [[nodiscard]] static QString durationText(const TransferRecord& record);
    // Whether a record matches a search text (already trimmed): its title, source or destination contains
    // it, letter case and diacritics aside.
    [[nodiscard]] static bool matches(const TransferRecord& record, const QString& trimmedSearch);
    // "1 transfer", "120 transfers", or "3 of 120 transfers" while the search hides some.
    [[nodiscard]] QString countText() const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refresh();

    std::function<QDateTime()> m_now;
    QList<TransferRecord> m_records;
    QList<TransferRecord> m_shown;
    QString m_search;
    std::optional<Column> m_sortColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace Pallesk
