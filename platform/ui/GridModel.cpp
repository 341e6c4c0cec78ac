/*
 * Packs the cells of grid rows into compact byte blocks and presents them to a Qt table view. A
 * Builder turns texts or database values into tagged cells and closes them as one row in its own
 * block or as many rows sharing one; reading walks the tags, and a change builds a new row.
 * GridModel takes grid numbering in its own methods, while Qt's callbacks count from 0 without the
 * fixed row and column. Headings live in the column list, not among the rows. Structural changes
 * sit between Qt's begin and end calls, and style changes pass through one shared scratch line.
 */
#include "platform/ui/GridModel.h"

#include "platform/types/ItalianFormat.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Grid.h"

#include <QBrush>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace fx::ui {

namespace {

// The first byte of a stored cell. It alone decides how many bytes follow, so a new tag needs its
// size in cellSize and its case in textOf; Empty, True and False have nothing after the tag.
enum class Tag : std::uint8_t { Empty, Latin1, Utf16, Int32, Int64, Double, Currency, True, False, Date, DateTime };

// Must match the 16-bit count that count() loads and that finish() and endRow() copy in.
constexpr std::size_t kHeader = 2; // the cell count
constexpr std::uint8_t kLongLength = 0xFF; // a length of 255 or more follows in four bytes
// A date of 30/12/1899 with a time of day stands for the time alone.
const QDate kTimeOnlyDate(1899, 12, 30);

// Values follow a one-byte tag and so lie at unaligned addresses; copying the bytes avoids reading
// through a misaligned pointer. T has to be trivially copyable.
template <class T> T load(const std::byte* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Appends the value in the machine's own byte order; load must read it back with the same type.
template <class T> void store(std::vector<std::byte>& buf, T v)
{
    const std::size_t at = buf.size();
    buf.resize(at + sizeof v);
    std::memcpy(buf.data() + at, &v, sizeof v);
}

// A null pointer counts as Empty. cell() returns null for a column the row does not store, so rows
// shorter than the grid read as empty there.
Tag tagOf(const std::byte* cell)
{
    return cell ? Tag(std::to_integer<std::uint8_t>(*cell)) : Tag::Empty;
}

// A text cell's length and where its characters start.
std::pair<std::uint32_t, const std::byte*> charsOf(const std::byte* cell)
{
    // Valid for Latin1 and Utf16 cells alone. The length counts characters (UTF-16 units), not
    // bytes; they start after tag and length, at byte 2 in the short form and at byte 6 in the
    // long one.
    const std::uint8_t shortLength = std::to_integer<std::uint8_t>(cell[1]);
    if (shortLength != kLongLength)
        return {shortLength, cell + 2};
    return {load<std::uint32_t>(cell + 2), cell + 6};
}

// Cells have no index, so each walk along a row steps by this size, and a wrong result would
// misread all cells after it. "nuovo" as Latin1 takes 1 + 1 + 5 = 7 bytes; five characters as
// Utf16 take 1 + 1 + 10 = 12.
std::size_t cellSize(const std::byte* cell)
{
    switch (tagOf(cell)) {
    case Tag::Latin1: {
        const auto [n, chars] = charsOf(cell);
        return std::size_t(chars - cell) + n;
    }
    case Tag::Utf16: {
        const auto [n, chars] = charsOf(cell);
        return std::size_t(chars - cell) + 2 * std::size_t(n);
    }
    case Tag::Int32:
        return 1 + 4;
    case Tag::Int64:
    case Tag::Double:
    case Tag::Currency:
    case Tag::Date:
        return 1 + 8;
    case Tag::DateTime:
        // Julian day in eight bytes, then the milliseconds of the day in four.
        return 1 + 8 + 4;
    default:
        return 1;
    }
}

// Serves checked(), which compares the result with 0. Double cells do not come here: checked()
// judges them by their text.
double numberOf(const std::byte* cell)
{
    switch (tagOf(cell)) {
    case Tag::Int32:
        return load<std::int32_t>(cell + 1);
    case Tag::Int64:
        return double(load<std::int64_t>(cell + 1));
    case Tag::Currency:
        return fx::Currency::fromRaw(load<std::int64_t>(cell + 1)).toDouble();
    default:
        return 0;
    }
}

// "DD/MM/YYYY" as italian::formatDate writes it, without the locale machinery for the
// years of four digits.
QString regionalDate(const QDate& d)
{
    const int y = d.year();
    // The digits below are right for exactly four places. Other years, and an invalid date, whose
    // year is 0, go to the general formatter.
    if (y < 1000 || y > 9999)
        return fx::italian::formatDate(d);
    const auto digit = [](int n) { return QChar(char16_t(u'0' + n)); };
    // For 2024 the last four entries are 2024 / 1000 = 2, 20 % 10 = 0, 202 % 10 = 2 and 2024 % 10
    // = 4.
    const QChar t[10] = {digit(d.day() / 10), digit(d.day() % 10), u'/', digit(d.month() / 10), digit(d.month() % 10), u'/',
        digit(y / 1000), digit(y / 100 % 10), digit(y / 10 % 10), digit(y % 10)};
    return QString(t, 10);
}

// "true" in any case, or a text that parses to a number other than 0, counts as checked; a text
// that does not parse is unchecked.
bool checkedText(const QString& t)
{
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    const auto n = fx::italian::parseNumber(t);
    return n && *n != 0;
}

} // namespace

// ---- PackedCells

int PackedCells::count() const
{
    // A row without cells owns no block, so a null pointer means a count of 0.
    return data_ ? load<std::uint16_t>(data_) : 0;
}

// Walks from the first cell, so the cost grows with the column; texts() and chars() pass over the
// row once instead of calling this per column. Returns null outside the stored cells, which tagOf
// accepts.
const std::byte* PackedCells::cell(int col) const
{
    if (col < 0 || col >= count())
        return nullptr;
    const std::byte* p = data_ + kHeader;
    for (int c = 0; c < col; ++c) p += cellSize(p);
    return p;
}

QString PackedCells::text(int col) const
{
    return textOf(cell(col));
}

void PackedCells::texts(int first, int last, std::vector<QString>& out) const
{
    // The result has one entry for each column from first to last, whatever the row stores;
    // columns past its last cell keep the empty text set here.
    out.assign(std::size_t(std::max(0, last - first + 1)), QString());
    const int n = std::min(count(), last + 1);
    const std::byte* p = n > 0 ? data_ + kHeader : nullptr;
    // Cells before first are walked too, as their sizes lead to the wanted ones.
    for (int c = 0; c < n; p += cellSize(p), ++c)
        if (c >= first)
            out[std::size_t(c - first)] = textOf(p);
}

// Hands out the characters without building a QString for the common kinds of cell. A view may
// point into a local buffer, so f must not keep it after returning. Columns past the stored cells
// get no call, unlike in texts().
void PackedCells::chars(int first, int last, const std::function<void(int, QAnyStringView)>& f) const
{
    const int n = std::min(count(), last + 1);
    const std::byte* p = n > 0 ? data_ + kHeader : nullptr;
    // Room for the longest 32-bit number, "-2147483648", which has 11 characters.
    std::array<char, 16> buf;
    for (int c = 0; c < n; p += cellSize(p), ++c) {
        if (c < first)
            continue;
        // A case that has called f goes on with the next cell by continue; break leads to the
        // textOf fallback after the switch.
        switch (tagOf(p)) {
        case Tag::Empty:
            f(c, QAnyStringView());
            continue;
        case Tag::Latin1: {
            const auto [length, from] = charsOf(p);
            f(c, QLatin1StringView(reinterpret_cast<const char*>(from), qsizetype(length)));
            continue;
        }
        case Tag::Int32: {
            // The digits from the right, as QString::number writes them.
            const std::int32_t v = load<std::int32_t>(p + 1);
            // The sign is removed in unsigned arithmetic because negating -2147483648 as a signed
            // number would overflow.
            std::uint32_t u = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
            std::size_t at = buf.size();
            // The body runs once before the test, so 0 still gives the digit "0".
            do {
                buf[--at] = char('0' + u % 10);
                u /= 10;
            } while (u != 0);
            if (v < 0)
                buf[--at] = '-';
            f(c, QLatin1StringView(buf.data() + at, qsizetype(buf.size() - at)));
            continue;
        }
        case Tag::Date: {
            int y = 0, m = 0, d = 0;
            QDate::fromJulianDay(load<std::int64_t>(p + 1)).getDate(&y, &m, &d);
            // Years that do not have four digits take the fallback, where regionalDate uses the
            // general formatter.
            if (y < 1000 || y > 9999)
                break;
            const auto digit = [](int v) { return char('0' + v); };
            const char t[10] = {digit(d / 10), digit(d % 10), '/', digit(m / 10), digit(m % 10), '/', digit(y / 1000),
                digit(y / 100 % 10), digit(y / 10 % 10), digit(y % 10)};
            f(c, QLatin1StringView(t, 10));
            continue;
        }
        default:
            break;
        }
        const QString t = textOf(p);
        f(c, t);
    }
}

// The single place where a stored value becomes its cell text; p may be null and then gives an
// empty text. Display formats and drop-down labels come later, in GridModel::displayText.
QString PackedCells::textOf(const std::byte* p)
{
    switch (tagOf(p)) {
    case Tag::Empty:
        return QString();
    case Tag::Latin1: {
        const auto [n, chars] = charsOf(p);
        return QString::fromLatin1(reinterpret_cast<const char*>(chars), qsizetype(n));
    }
    case Tag::Utf16: {
        const auto [n, chars] = charsOf(p);
        QString s(qsizetype(n), Qt::Uninitialized);
        std::memcpy(s.data(), chars, 2 * std::size_t(n));
        return s;
    }
    case Tag::Int32:
        return QString::number(load<std::int32_t>(p + 1));
    case Tag::Int64:
        return QString::number(load<std::int64_t>(p + 1));
    case Tag::Double:
        return fx::italian::text(fx::Value(load<double>(p + 1)));
    case Tag::Currency:
        return fx::italian::text(fx::Value(fx::Currency::fromRaw(load<std::int64_t>(p + 1))));
    case Tag::True:
        return QStringLiteral("-1");
    case Tag::False:
        return QStringLiteral("0");
    case Tag::Date:
        return regionalDate(QDate::fromJulianDay(load<std::int64_t>(p + 1)));
    case Tag::DateTime: {
        const QDate d = QDate::fromJulianDay(load<std::int64_t>(p + 1));
        const QTime t = QTime::fromMSecsSinceStartOfDay(load<std::int32_t>(p + 9));
        // The builder stores a midnight as Tag::Date, so 30/12/1899 without a time of day does not
        // come here and still shows as a date.
        if (d == kTimeOnlyDate)
            return t.toString(QStringLiteral("HH:mm:ss"));
        return regionalDate(d) + t.toString(QStringLiteral(" HH:mm:ss"));
    }
    }
    return QString();
}

// Stored dates are returned without parsing and without their time; texts are parsed; numbers and
// flags give nullopt.
std::optional<QDate> PackedCells::date(int col) const
{
    const std::byte* p = cell(col);
    switch (tagOf(p)) {
    case Tag::Date:
    // Both kinds keep the Julian day directly after the tag, so one read serves them.
    case Tag::DateTime:
        return QDate::fromJulianDay(load<std::int64_t>(p + 1));
    case Tag::Latin1:
    case Tag::Utf16:
        return fx::italian::parseDate(text(col));
    default:
        return std::nullopt;
    }
}

bool PackedCells::isDate(int col) const
{
    const Tag t = tagOf(cell(col));
    return t == Tag::Date || t == Tag::DateTime;
}

// True for cells built from a Bool value, not for a text "-1" or a number, though checked() may
// accept those.
bool PackedCells::isFlag(int col) const
{
    const Tag t = tagOf(cell(col));
    return t == Tag::True || t == Tag::False;
}

// Decides the check mark for whatever kind of cell a Boolean column holds; empty cells and dates
// are unchecked.
bool PackedCells::checked(int col) const
{
    const std::byte* p = cell(col);
    switch (tagOf(p)) {
    case Tag::True:
        return true;
    case Tag::Int32:
    case Tag::Int64:
    case Tag::Currency:
        return numberOf(p) != 0;
    case Tag::Latin1:
    case Tag::Utf16:
    case Tag::Double:
        return checkedText(text(col));
    default:
        return false;
    }
}

// Builds a new row instead of writing in place: the new text may need a different size, and the
// block may be shared with other rows. Columns between the old end and col are filled with empty
// cells: text for column 5 of a row with 3 cells gives 6 cells, 3 and 4 empty.
PackedCells PackedCells::withText(int col, const QString& text) const
{
    Builder b;
    const int n = count();
    const std::byte* p = n ? data_ + kHeader : nullptr;
    for (int c = 0; c < std::max(n, col + 1); ++c) {
        // Past the stored cells the size is 0, so p stays where it is and is not read.
        const std::size_t size = c < n ? cellSize(p) : 0;
        if (c == col)
            b.addText(text);
        else if (c < n)
            b.addRaw(p, size);
        else
            b.addText(QString());
        p += size;
    }
    return b.finish();
}

// Copies the bytes of the first cells as they are, so numbers and dates keep their type. Keeping 0
// cells gives a row without a block.
PackedCells PackedCells::truncated(int keep) const
{
    Builder b;
    const std::byte* p = data_ ? data_ + kHeader : nullptr;
    for (int c = 0; c < std::min(keep, count()); ++c) {
        const std::size_t size = cellSize(p);
        b.addRaw(p, size);
        p += size;
    }
    return b.finish();
}

// The size must be the one cellSize gives for this cell, since later walks rely on it.
void PackedCells::Builder::addRaw(const std::byte* cell, std::size_t size)
{
    buf_.insert(buf_.end(), cell, cell + size);
    ++count_;
}

// Uses one byte per character when all fit, two otherwise.
void PackedCells::Builder::addText(const QString& text)
{
    ++count_;
    // An empty text takes the tag byte alone, and it still counts as a cell so that the next one
    // keeps its column.
    if (text.isEmpty()) {
        buf_.push_back(std::byte(Tag::Empty));
        return;
    }
    const qsizetype n = text.size();
    bool latin1 = true;
    for (QChar ch : text) {
        // One character above U+00FF turns the whole text to Utf16: "è" (U+00E8) still fits, "€"
        // (U+20AC) does not.
        if (ch.unicode() > 0xFF) {
            latin1 = false;
            break;
        }
    }
    buf_.push_back(std::byte(latin1 ? Tag::Latin1 : Tag::Utf16));
    // 254 characters are the most that fit the one-byte length; at 255 the marker byte is written
    // and the real length follows it.
    if (n < kLongLength) {
        buf_.push_back(std::byte(n));
    } else {
        buf_.push_back(std::byte(kLongLength));
        store(buf_, std::uint32_t(n));
    }
    const std::size_t at = buf_.size();
    if (latin1) {
        buf_.resize(at + std::size_t(n));
        for (qsizetype i = 0; i < n; ++i) buf_[at + std::size_t(i)] = std::byte(text[i].unicode());
    } else {
        buf_.resize(at + 2 * std::size_t(n));
        std::memcpy(buf_.data() + at, text.constData(), 2 * std::size_t(n));
    }
}

// Keeps the value typed, so that making its text waits until the cell is read.
void PackedCells::Builder::add(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool:
        buf_.push_back(std::byte(value.toBool() ? Tag::True : Tag::False));
        break;
    case Value::Type::Int: {
        const std::int64_t i = value.toInt();
        // Most whole numbers fit 32 bits; that saves four bytes a cell and lets chars() write them
        // without a QString.
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) {
            buf_.push_back(std::byte(Tag::Int32));
            store(buf_, std::int32_t(i));
        } else {
            buf_.push_back(std::byte(Tag::Int64));
            store(buf_, i);
        }
        break;
    }
    case Value::Type::Double:
        buf_.push_back(std::byte(Tag::Double));
        store(buf_, value.toDouble());
        break;
    case Value::Type::Currency:
        buf_.push_back(std::byte(Tag::Currency));
        store(buf_, value.toCurrency().raw());
        break;
    case Value::Type::DateTime: {
        // Date and time of day as stored: no conversion through the local time zone.
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid()) {
            buf_.push_back(std::byte(Tag::Empty));
            break;
        }
        const std::int32_t ms = dt.time().msecsSinceStartOfDay();
        // A time of exactly midnight is dropped, so the cell shows the date alone: 05/03/2024
        // rather than 05/03/2024 00:00:00.
        buf_.push_back(std::byte(ms == 0 ? Tag::Date : Tag::DateTime));
        store(buf_, std::int64_t(dt.date().toJulianDay()));
        if (ms != 0)
            store(buf_, ms);
        break;
    }
    case Value::Type::Text:
    case Value::Type::Blob:
        addText(value.toString());
        // addText has counted the cell already; a break here would count it a second time below.
        return;
    default:
        // A value of another type still takes up a cell, which keeps the fields after it in their
        // columns.
        buf_.push_back(std::byte(Tag::Empty));
        break;
    }
    ++count_;
}

// One allocation holds the Block and, behind it, the bytes of its rows. The count given must equal
// the number of PackedCells that will point into the block.
PackedCells::Block* PackedCells::newBlock(std::size_t bytes, std::size_t rows)
{
    static_assert(alignof(Block) <= alignof(std::max_align_t));
    return ::new (::operator new(sizeof(Block) + bytes)) Block{rows};
}

// Gives up this row's share; the last row to do so frees the block, including the bytes of rows
// released before. No destructor runs, so Block must stay trivially destructible. Clearing both
// pointers makes a second call do nothing.
void PackedCells::release() noexcept
{
    if (block_ && --block_->rows == 0)
        ::operator delete(block_);
    block_ = nullptr;
    data_ = nullptr;
}

// Closes the collected cells as one row with a block of its own and leaves the builder empty for
// the next. Without cells the result has no block.
PackedCells PackedCells::Builder::finish()
{
    PackedCells cells;
    if (count_ > 0) {
        const std::size_t size = kHeader + buf_.size();
        cells.block_ = newBlock(size, 1);
        std::byte* data = bytesOf(cells.block_);
        // The count has 16 bits, so a row must not exceed 65535 cells.
        const auto count16 = std::uint16_t(count_);
        std::memcpy(data, &count16, kHeader);
        std::memcpy(data + kHeader, buf_.data(), buf_.size());
        cells.data_ = data;
    }
    buf_.clear();
    count_ = 0;
    return cells;
}

// Closes a row of a batch, where finish() would allocate for each one. The bytes gather in rows_
// until finishRows() moves them into a shared block.
void PackedCells::Builder::endRow()
{
    if (count_ > 0) {
        // An offset, not a pointer, because rows_ may move in memory as it grows.
        starts_.push_back(rows_.size());
        const auto count16 = std::uint16_t(count_);
        rows_.resize(rows_.size() + kHeader);
        std::memcpy(rows_.data() + starts_.back(), &count16, kHeader);
        rows_.insert(rows_.end(), buf_.begin(), buf_.end());
    } else {
        // A row without cells stores no bytes, but the marker keeps its place in the sequence.
        starts_.push_back(std::numeric_limits<std::size_t>::max());
    }
    buf_.clear();
    count_ = 0;
}

// Returns the rows in the order they were ended, all in one block that lives until the last of
// them is released. With starts 0, marker, 20 the block counts two rows, and out[1] stays empty.
std::vector<PackedCells> PackedCells::Builder::finishRows()
{
    std::vector<PackedCells> out(starts_.size());
    // Must match the rows that get the block below: a higher count would leave it unfreed, a lower
    // one would free it while a row still uses it.
    const auto stored = std::size_t(std::count_if(
        starts_.begin(), starts_.end(), [](std::size_t s) { return s != std::numeric_limits<std::size_t>::max(); }));
    if (stored > 0) {
        Block* block = newBlock(rows_.size(), stored);
        std::byte* data = bytesOf(block);
        std::memcpy(data, rows_.data(), rows_.size());
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            if (starts_[i] == std::numeric_limits<std::size_t>::max())
                continue;
            out[i].data_ = data + starts_[i];
            out[i].block_ = block;
        }
    }
    rows_.clear();
    starts_.clear();
    return out;
}

// ---- GridModel

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A cell has no children: Qt asks with a valid parent for those, and a table answers 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    // The fixed column is shown as the vertical header, so it is no model column. columns_ keeps
    // at least that one entry, or the result would be -1.
    return parent.isValid() ? 0 : int(columns_.size()) - 1;
}

QString GridModel::displayText(const GridColumn& c, const GridRow& row, int col) const
{
    return displayText(c, row, col, row.cells.text(col));
}

// Gives the same texts as displayText cell by cell but walks the packed row once. The row is a
// grid row from 1, and lastCol must be an existing column.
void GridModel::displayTexts(int row, int firstCol, int lastCol, std::vector<QString>& out) const
{
    const GridRow& r = rows_[std::size_t(row - 1)];
    r.cells.texts(firstCol, lastCol, out);
    for (int col = firstCol; col <= lastCol; ++col) {
        const GridColumn& c = columns_[std::size_t(col)];
        QString& t = out[std::size_t(col - firstCol)];
        // The text is moved into the by-value parameter before the result is assigned back to t.
        t = c.type == int(Grid::ColumnType::Boolean) ? QString() : displayText(c, r, col, std::move(t));
    }
}

QString GridModel::displayText(int row, int col) const
{
    const GridColumn& c = columns_[std::size_t(col)];
    if (c.type == int(Grid::ColumnType::Boolean))
        return QString();
    return displayText(c, rows_[std::size_t(row - 1)], col);
}

// True when displayText would return the cell text unchanged. A new rule there needs its condition
// here too, or callers would take the raw text for the shown one.
bool GridModel::showsCellTexts(int col) const
{
    const GridColumn& c = columns_[std::size_t(col)];
    return c.combo.empty() && c.format.isEmpty() && c.type == int(Grid::ColumnType::Text);
}

QString GridModel::displayText(const GridColumn& c, const GridRow& row, int col, QString text) const
{
    // A drop-down list comes before type and format: a known key shows its label, an unknown one
    // is shown as it is.
    if (!c.combo.empty()) {
        for (const ComboEntry& e : c.combo) {
            if (e.key == text)
                return e.label;
        }
        return text;
    }
    if (c.type == int(Grid::ColumnType::Date) && !text.isEmpty()) {
        // A date from the recordset is written the regional way already.
        if (row.cells.isDate(col))
            return text;
        // Texts that read as a date are rewritten in the regional form; others stay visible as
        // typed.
        if (const auto dt = fx::italian::parseDateTime(text))
            return fx::italian::text(fx::Value(*dt));
        return text;
    }
    // Text that is not a number falls through and is shown unformatted.
    if (!c.format.isEmpty() && !text.isEmpty()) {
        if (const auto v = fx::italian::parseNumber(text))
            return fx::italian::format(*v, c.format);
    }
    return text;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const GridRow& row = rows_[std::size_t(index.row())];
    // Model column 0 is grid column 1, while model row 0 is already the first entry of rows_, as
    // the heading row is not stored there.
    const int col = index.column() + 1;
    const GridColumn& c = columns_[std::size_t(col)];
    switch (role) {
    case Qt::DisplayRole:
        if (c.type == int(Grid::ColumnType::Boolean))
            return QVariant();
        return displayText(c, row, col);
    case Qt::EditRole:
        // The editor gets the stored text, that is the key and the unformatted number, because
        // setData writes the edited text back as the cell.
        return row.cells.text(col);
    case Qt::CheckStateRole:
        if (c.type != int(Grid::ColumnType::Boolean))
            return QVariant();
        return row.cells.checked(col) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.type == int(Grid::ColumnType::Boolean) ? Qt::AlignCenter : c.alignment);
    case Qt::BackgroundRole: {
        const CellStyle s = style(index.row() + 1, col);
        // A negative colour means none was set; an empty variant leaves the view's own colour.
        if (s.back >= 0)
            return QBrush(fromOleColor(std::uint32_t(s.back)));
        return QVariant();
    }
    case Qt::ForegroundRole: {
        const CellStyle s = style(index.row() + 1, col);
        if (s.fore >= 0)
            return QBrush(fromOleColor(std::uint32_t(s.fore)));
        return QVariant();
    }
    case Qt::FontRole:
        if (style(index.row() + 1, col).bold)
            return boldFont_;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return columns_[std::size_t(section) + 1].header;
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 of the row's cells serves as the label of the vertical header.
        return rows_[std::size_t(section)].cells.text(0);
    case Qt::BackgroundRole: {
        const CellStyle s = style(section + 1, 0);
        if (s.back >= 0)
            return QBrush(fromOleColor(std::uint32_t(s.back)));
        return QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Boolean cells get no text editor; their value is turned over by a click or the space bar
    // instead.
    if (editable_ && columns_[std::size_t(index.column()) + 1].type != int(Grid::ColumnType::Boolean))
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    setText(index.row() + 1, index.column() + 1, value.toString());
    return true;
}

QString GridModel::text(int row, int col) const
{
    if (row == 0)
        return columns_[std::size_t(col)].header;
    return rows_[std::size_t(row - 1)].cells.text(col);
}

std::optional<QDate> GridModel::date(int row, int col) const
{
    if (row == 0)
        return fx::italian::parseDate(columns_[std::size_t(col)].header);
    return rows_[std::size_t(row - 1)].cells.date(col);
}

// Stores the text and tells the view which part to repaint. A number or date written this way
// becomes a text cell.
void GridModel::setText(int row, int col, const QString& text)
{
    if (row == 0) {
        columns_[std::size_t(col)].header = text;
        // Column 0 has no horizontal header section, so its heading changes without a signal.
        if (col > 0)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return;
    }
    PackedCells& cells = rows_[std::size_t(row - 1)].cells;
    cells = cells.withText(col, text);
    // The fixed column is drawn by the vertical header, which listens to headerDataChanged and not
    // to dataChanged.
    if (col == 0) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else {
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i);
    }
}

void GridModel::setGridRows(int rows)
{
    // The count includes the heading row, so 8 means 7 data rows, and anything below 1 is taken as
    // 1. Growing from 3 data rows to 7 announces model rows 3 to 6.
    const int data = std::max(rows, 1) - 1;
    const int now = int(rows_.size());
    if (data > now) {
        beginInsertRows(QModelIndex(), now, data - 1);
        rows_.resize(std::size_t(data));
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
    if (total == now)
        return;
    // Both ranges are in model columns, one less than the grid's. Growing from 3 to 6 inserts 2 to
    // 4; shrinking from 6 to 3 removes the same 2 to 4.
    if (total > now)
        beginInsertColumns(QModelIndex(), now - 1, total - 2);
    else
        beginRemoveColumns(QModelIndex(), total - 1, now - 2);
    columns_.resize(std::size_t(total));
    if (total < now) {
        // Cells and styles past the new last column go, so a later growth starts empty.
        for (GridRow& r : rows_) {
            if (r.cells.count() > total)
                r.cells = r.cells.truncated(total);
            if (!r.styles.empty()) {
                // expandStyles sizes its line by columns_, already shortened above, so runs past
                // the new end are dropped and packStyles writes back the rest.
                std::vector<CellStyle>& line = expandStyles(r);
                line.resize(std::size_t(total));
                packStyles(r);
            }
        }
    }
    if (total > now)
        endInsertColumns();
    else
        endRemoveColumns();
}

// Accepts rows from 1 to one past the last, which appends. Texts beyond the last column are
// dropped; missing ones leave the row shorter, which reads as empty cells.
void GridModel::insertRow(int row, const std::vector<QString>& cells)
{
    PackedCells::Builder b;
    const std::size_t n = std::min(cells.size(), columns_.size());
    for (std::size_t i = 0; i < n; ++i) b.addText(cells[i]);
    beginInsertRows(QModelIndex(), row - 1, row - 1);
    rows_.insert(rows_.begin() + (row - 1), GridRow{b.finish(), {}});
    endInsertRows();
}

void GridModel::appendRows(std::vector<GridRow> rows)
{
    // Qt needs a range with its last row not before its first, so an empty batch must not reach
    // beginInsertRows.
    if (rows.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    const int cols = gridCols();
    for (GridRow& r : rows) {
        // Cells past the last column are cut off, so that they cannot appear if the grid is
        // widened later.
        if (r.cells.count() > cols)
            r.cells = r.cells.truncated(cols);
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

// Replaces columns and rows together. Types, formats, widths' keys and lists set on the old
// columns are gone afterwards, so they have to be set after a fill.
void GridModel::reset(std::vector<QString> headers, std::vector<GridRow> rows)
{
    beginResetModel();
    columns_.assign(headers.size() + 1, GridColumn());
    for (std::size_t i = 0; i < headers.size(); ++i) {
        // The key is copied before the next line moves the text away.
        columns_[i + 1].key = headers[i];
        columns_[i + 1].header = std::move(headers[i]);
    }
    rows_ = std::move(rows);
    endResetModel();
}

void GridModel::columnChanged(int col)
{
    // The fixed column has no model index, and without rows there is no cell to name in the
    // signal.
    if (col < 1 || rows_.empty())
        return;
    emit dataChanged(index(0, col - 1), index(int(rows_.size()) - 1, col - 1));
}

CellStyle GridModel::style(int row, int col) const
{
    if (row < 1)
        return CellStyle();
    // Runs are in ascending order and do not overlap, as packStyles writes them, so the search can
    // end at the first run that starts after col.
    for (const StyleRun& run : rows_[std::size_t(row - 1)].styles) {
        if (col < run.first)
            break;
        if (col <= run.last)
            return run.style;
    }
    return CellStyle();
}

// Spreads the runs of a row into one style per column. The result is the shared scratch_, which
// the next call overwrites, so a row must be packed before another is expanded.
std::vector<CellStyle>& GridModel::expandStyles(const GridRow& row)
{
    scratch_.assign(columns_.size(), CellStyle());
    for (const StyleRun& run : row.styles) {
        for (int c = run.first; c <= run.last && c < int(scratch_.size()); ++c) scratch_[std::size_t(c)] = run.style;
    }
    return scratch_;
}

// Writes scratch_ back as runs of equal neighbours. With columns 2 to 4 bold and 6 coloured it
// stores 2-4 and 6-6; the default column 5 is skipped and separates them.
void GridModel::packStyles(GridRow& row)
{
    row.styles.clear();
    for (std::size_t c = 0; c < scratch_.size(); ++c) {
        const CellStyle& s = scratch_[c];
        if (s.isDefault())
            continue;
        if (!row.styles.empty() && row.styles.back().last + 1u == c && row.styles.back().style == s)
            row.styles.back().last = std::uint16_t(c);
        else
            row.styles.push_back(StyleRun{std::uint16_t(c), std::uint16_t(c), s});
    }
    // Once the last style is cleared, the row gives its memory back.
    if (row.styles.empty())
        row.styles.shrink_to_fit();
}

// The bold variant is made here once, because data() returns it for each bold cell that is
// painted.
void GridModel::setBaseFont(const QFont& f)
{
    font_ = f;
    boldFont_ = f;
    boldFont_.setBold(true);
}

} // namespace fx::ui
