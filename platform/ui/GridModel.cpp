#include "platform/ui/GridModel.h"

#include "platform/ui/Grid.h"
#include "platform/types/ItalianFormat.h"

#include <QBrush>
#include <stdexcept>

namespace fx::ui {

namespace {
const QString kEmpty;

bool checked(const QString& t)
{
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    const auto n = fx::italian::parseNumber(t);
    return n && *n != 0;
}
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size()) - 1;
}

QString GridModel::displayText(const GridColumn& c, const QString& text) const
{
    if (!c.combo.empty()) {
        for (const ComboEntry& e : c.combo) {
            if (e.key == text) return e.label;
        }
        return text;
    }
    if (c.type == int(Grid::ColumnType::Date) && !text.isEmpty()) {
        if (const auto dt = fx::italian::parseDateTime(text)) return fx::italian::text(fx::Value(*dt));
        return text;
    }
    if (!c.format.isEmpty() && !text.isEmpty()) {
        if (const auto v = fx::italian::parseNumber(text)) return fx::italian::format(*v, c.format);
    }
    return text;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const GridRow& row = rows_[std::size_t(index.row())];
    const std::size_t col = std::size_t(index.column()) + 1;
    const GridColumn& c = columns_[col];
    const QString& t = row.cells[col];
    switch (role) {
    case Qt::DisplayRole:
        if (c.type == int(Grid::ColumnType::Boolean)) return QVariant();
        return displayText(c, t);
    case Qt::EditRole:
        return t;
    case Qt::CheckStateRole:
        if (c.type != int(Grid::ColumnType::Boolean)) return QVariant();
        return checked(t) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.type == int(Grid::ColumnType::Boolean) ? Qt::AlignCenter : c.alignment);
    case Qt::BackgroundRole:
        if (!row.styles.empty() && row.styles[col].back >= 0) return QBrush(fromOleColor(std::uint32_t(row.styles[col].back)));
        return QVariant();
    case Qt::ForegroundRole:
        if (!row.styles.empty() && row.styles[col].fore >= 0) return QBrush(fromOleColor(std::uint32_t(row.styles[col].fore)));
        return QVariant();
    case Qt::FontRole:
        if (!row.styles.empty() && row.styles[col].bold) return boldFont_;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) return columns_[std::size_t(section) + 1].header;
        return QVariant();
    }
    const GridRow& row = rows_[std::size_t(section)];
    switch (role) {
    case Qt::DisplayRole: return row.cells[0];
    case Qt::BackgroundRole:
        if (!row.styles.empty() && row.styles[0].back >= 0) return QBrush(fromOleColor(std::uint32_t(row.styles[0].back)));
        return QVariant();
    default: return QVariant();
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_ && columns_[std::size_t(index.column()) + 1].type != int(Grid::ColumnType::Boolean))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole) return false;
    setText(index.row() + 1, index.column() + 1, value.toString());
    return true;
}

const QString& GridModel::text(int row, int col) const
{
    if (row == 0) return columns_[std::size_t(col)].header;
    return rows_[std::size_t(row - 1)].cells[std::size_t(col)];
}

void GridModel::setText(int row, int col, const QString& text)
{
    if (row == 0) {
        columns_[std::size_t(col)].header = text;
        if (col > 0) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return;
    }
    rows_[std::size_t(row - 1)].cells[std::size_t(col)] = text;
    if (col == 0) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else {
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i);
    }
}

void GridModel::setGridRows(int rows)
{
    const int data = std::max(rows, 1) - 1;
    const int now = int(rows_.size());
    if (data > now) {
        beginInsertRows(QModelIndex(), now, data - 1);
        rows_.resize(std::size_t(data));
        for (int r = now; r < data; ++r) rows_[std::size_t(r)].cells.resize(columns_.size());
        endInsertRows();
    } else if (data < now) {
        beginRemoveRows(QModelIndex(), data, now - 1);
        rows_.resize(std::size_t(data));
        endRemoveRows();
    }
}

void GridModel::setGridCols(int cols)
{
    const int total = std::max(cols, 1);
    const int now = int(columns_.size());
    if (total == now) return;
    if (total > now) beginInsertColumns(QModelIndex(), now - 1, total - 2);
    else beginRemoveColumns(QModelIndex(), total - 1, now - 2);
    columns_.resize(std::size_t(total));
    for (GridRow& r : rows_) {
        r.cells.resize(std::size_t(total));
        if (!r.styles.empty()) r.styles.resize(std::size_t(total));
    }
    if (total > now) endInsertColumns();
    else endRemoveColumns();
}

void GridModel::insertRow(int row, std::vector<QString> cells)
{
    cells.resize(columns_.size());
    beginInsertRows(QModelIndex(), row - 1, row - 1);
    rows_.insert(rows_.begin() + (row - 1), GridRow{std::move(cells), {}});
    endInsertRows();
}

void GridModel::appendRows(std::vector<GridRow> rows)
{
    if (rows.empty()) return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (GridRow& r : rows) {
        r.cells.resize(columns_.size());
        rows_.push_back(std::move(r));
    }
    endInsertRows();
}

void GridModel::removeGridRow(int row)
{
    beginRemoveRows(QModelIndex(), row - 1, row - 1);
    rows_.erase(rows_.begin() + (row - 1));
    endRemoveRows();
}

void GridModel::reset(std::vector<QString> headers, std::vector<GridRow> rows)
{
    beginResetModel();
    columns_.assign(headers.size() + 1, GridColumn());
    for (std::size_t i = 0; i < headers.size(); ++i) {
        columns_[i + 1].key = headers[i];
        columns_[i + 1].header = std::move(headers[i]);
    }
    rows_ = std::move(rows);
    endResetModel();
}

void GridModel::columnChanged(int col)
{
    if (col < 1 || rows_.empty()) return;
    emit dataChanged(index(0, col - 1), index(int(rows_.size()) - 1, col - 1));
}

CellStyle GridModel::style(int row, int col) const
{
    if (row < 1) return CellStyle();
    const GridRow& r = rows_[std::size_t(row - 1)];
    return r.styles.empty() ? CellStyle() : r.styles[std::size_t(col)];
}

void GridModel::setBaseFont(const QFont& f)
{
    font_ = f;
    boldFont_ = f;
    boldFont_.setBold(true);
}

} // namespace fx::ui
