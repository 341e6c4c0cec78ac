/*
 * Gives a program its recordsets and carries the changes made through them back to the database.
 * EngineConnection::recordsetOver picks the class by cursor type: a ForwardRecordset holds one row
 * at a time, a StaticRecordset copies the rows into cells_ and walks them through order_, and an
 * UpdatableRecordset adds an edit buffer over that copy. An assignment passes through setValue,
 * where numberOfText, the column limits and normalizeForKind check and shape it; update then
 * writes the assigned columns by row key and reads the row again. An edit not yet written is
 * dropped by moveNext, moveFirst, movePrevious and moveLast.
 */
#include "platform/db/Recordsets.h"

#include "platform/db/SqliteFunctions.h"
#include "platform/db/ValueLimits.h"

#include <algorithm>
#include <cmath>

namespace fx::db {

namespace {

[[noreturn]] void notSupported(const char* what)
{
    throw DbError(DbError::NotSupported,
        QStringLiteral("Operazione non consentita su questo tipo di recordset: %1").arg(QString::fromLatin1(what)));
}

[[noreturn]] void readOnly()
{
    throw DbError(DbError::ReadOnly, QStringLiteral("Il recordset è di sola lettura."));
}

[[noreturn]] void noCurrentRecord()
{
    throw DbError(DbError::NoCurrentRecord, QStringLiteral("Nessun record corrente."));
}

// Ignores case, and the first match wins when two fields share a name. The result is -1 when
// nothing matches, so callers test it before indexing.
int findField(const std::vector<FieldInfo>& fields, const QString& name)
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Missing values sort first, then numbers, dates, texts and blobs. Bool, Int, Double and Currency
// share rank 1 so that they compare by amount across types: Int 2 comes before Double 2.5.
int rank(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Empty:
    case Value::Type::Null:
        return 0;
    case Value::Type::Bool:
    case Value::Type::Int:
    case Value::Type::Double:
    case Value::Type::Currency:
        return 1;
    case Value::Type::DateTime:
        return 2;
    case Value::Type::Text:
        return 3;
    case Value::Type::Blob:
        return 4;
    }
    return 5;
}

// A text written into an amount or a single is the number it reads as, as the engines take it
// ("1e12" is 10^12, which an amount refuses); a text that reads as none stays as it is.
Value numberOfText(const Value& v, ColumnKind kind)
{
    if (v.type() != Value::Type::Text || (kind != ColumnKind::Money && kind != ColumnKind::Single))
        return v;
    const QString t = v.toString().trimmed();
    if (kind == ColumnKind::Money)
        if (const auto c = Currency::parse(t))
            return Value(*c);
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return v;
    // A number too large for an amount goes back as a plain double, so the limit check in setValue
    // meets a number and not a text.
    if (kind == ColumnKind::Money)
        if (const auto c = Currency::tryFromDouble(d); c && std::abs(d) < MoneyLimit)
            return Value(*c);
    return Value(d);
}

// NaN as itself: a text "nan" reads as it.
bool sameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

// Returns -1, 0 or 1, and the rank decides before the values do: the text "10" sorts after the
// integer 99, because 3 is above 1. Two missing values give 0, so a stable sort leaves them in
// their order.
int compareValues(const Value& a, const Value& b)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 1:
        // Two integers are compared as integers, because doubles cannot tell neighbours apart
        // above 2^53; mixed number types go through double below.
        if (a.type() == Value::Type::Int && b.type() == Value::Type::Int)
            return a.toInt() < b.toInt() ? -1 : a.toInt() > b.toInt();
        if (a.type() == Value::Type::Currency && b.type() == Value::Type::Currency)
            return a.toCurrency() < b.toCurrency() ? -1 : a.toCurrency() > b.toCurrency();
        return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble();
    case 2:
        return a.toDateTime() < b.toDateTime() ? -1 : a.toDateTime() > b.toDateTime();
    case 3: {
        // The comparison takes raw bytes with their lengths, so both UTF-8 copies are held in
        // locals until it returns.
        const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
        return compareTextNoCase(x.constData(), int(x.size()), y.constData(), int(y.size()));
    }
    case 4: {
        const QByteArray x = a.toBlob(), y = b.toBlob();
        return x < y ? -1 : x > y;
    }
    default:
        return 0;
    }
}

// Brings a value to the form its column kind takes before setValue puts it in the edit buffer,
// from which update binds it. A missing value leaves as Null whatever the kind.
Value normalizeForKind(const Value& v, ColumnKind kind)
{
    if (v.isMissing())
        return Value::null();
    switch (kind) {
    case ColumnKind::DateTime:
        if (v.type() == Value::Type::Text) {
            // Blank text means no date: "  " gives Null and not the error below.
            if (v.toString().trimmed().isEmpty())
                return Value::null();
            const auto d = parseJetDate(v.toString(), true);
            if (!d)
                throw DbError(DbError::Generic, QStringLiteral("Il valore '%1' non è una data valida.").arg(v.toString()));
            return Value(*d);
        }
        return v;
    case ColumnKind::Bit:
        return Value(v.toBool());
    case ColumnKind::Money:
        return Value(v.toCurrency());
    case ColumnKind::Integer:
    case ColumnKind::AutoIncrement:
        // Only text is converted; a double given to an integer column passes through unchanged.
        return v.type() == Value::Type::Text ? Value(static_cast<long long>(v.toInt())) : v;
    case ColumnKind::Single:
        return v.type() == Value::Type::Text ? Value(v.toDouble()) : v;
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return v.type() == Value::Type::Text ? v : Value(v.toString());
    }
    return v;
}

// ---------------------------------------------------------------------------------------------

ForwardRecordset::ForwardRecordset(std::unique_ptr<RowCursor> cursor) : cursor_(std::move(cursor))
{
    // row_ gets its size first because next() writes straight into it. The first row is read at
    // once, so eof() is right before any move and an empty result starts at its end.
    row_.resize(cursor_->fields().size());
    fetch();
}

void ForwardRecordset::fetch()
{
    // When next() throws, eof_ keeps its old value, so a later moveNext asks the cursor again and
    // does not fail as if at the end.
    eof_ = !cursor_->next(row_.data());
}

void ForwardRecordset::moveNext()
{
    if (eof_)
        noCurrentRecord();
    // Fetching comes before counting, so a cursor that throws leaves position_ at the last row
    // that was read.
    fetch();
    ++position_;
}

void ForwardRecordset::moveFirst()
{
    // Position 0 is either the first row, still held in row_, or an empty result, and neither
    // needs work. From any later position the cursor has to restart, since rows already passed are
    // not kept.
    if (position_ == 0)
        return;
    requery();
}

void ForwardRecordset::movePrevious()
{
    notSupported("MovePrevious");
}
void ForwardRecordset::moveLast()
{
    notSupported("MoveLast");
}
void ForwardRecordset::setAbsolutePosition(long long)
{
    notSupported("AbsolutePosition");
}
void ForwardRecordset::sort(const QString&, bool)
{
    notSupported("Sort");
}
void ForwardRecordset::setValue(const QString&, const Value&)
{
    readOnly();
}
void ForwardRecordset::addNew()
{
    readOnly();
}
void ForwardRecordset::update()
{
    readOnly();
}
// No edit can start on this recordset, so there is nothing to drop and the call passes quietly,
// unlike the other edit methods.
void ForwardRecordset::cancelUpdate() { }
void ForwardRecordset::deleteCurrent()
{
    readOnly();
}

void ForwardRecordset::requery()
{
    cursor_->restart();
    row_.resize(cursor_->fields().size());
    position_ = 0;
    fetch();
}

const FieldInfo& ForwardRecordset::fieldInfo(int index) const
{
    // A negative index turns into a huge unsigned one, so at() throws std::out_of_range for it as
    // well, not a DbError.
    return cursor_->fields().at(size_t(index));
}

int ForwardRecordset::fieldIndex(const QString& name) const
{
    return findField(cursor_->fields(), name);
}

const Value& ForwardRecordset::value(int index) const
{
    if (eof_)
        noCurrentRecord();
    // The reference points into row_, which the next fetch overwrites: a caller that needs the
    // value after moving has to copy it.
    return row_.at(size_t(index));
}

// ---------------------------------------------------------------------------------------------

StaticRecordset::StaticRecordset(std::unique_ptr<RowCursor> cursor, int hiddenTrailingFields)
    : cursor_(std::move(cursor)), hidden_(size_t(hiddenTrailingFields))
{
    load();
}

long long StaticRecordset::appendFrom(RowCursor& cursor)
{
    const size_t at = cells_.size();
    // Room is made first because next() writes directly into cells_, and it is taken back when no
    // row came, which gives -1. With a stride of 3 and two rows stored, at is 6 and the new row
    // has index 6 / 3 = 2. Growing can move the storage, so references handed out by value()
    // earlier may dangle afterwards.
    cells_.resize(at + stride_);
    if (!cursor.next(cells_.data() + at)) {
        cells_.resize(at);
        return -1;
    }
    return static_cast<long long>(at / stride_);
}

void StaticRecordset::load()
{
    cells_.clear();
    order_.clear();
    stride_ = cursor_->fields().size();
    // Rows without columns have no cells, so only their number is kept, as one entry each in
    // order_; appendFrom would divide by a stride of 0. The one spare Value gives next() a valid
    // address to receive.
    if (stride_ == 0) {
        std::vector<Value> none(1);
        while (cursor_->next(none.data())) order_.push_back(0);
    } else {
        for (long long r; (r = appendFrom(*cursor_)) >= 0;) order_.push_back(r);
    }
    // Field kinds of expressions are known only once rows are read.
    const auto& all = cursor_->fields();
    // The hidden trailing values stay in cells_ but are left out of fields_, so lookups by name
    // and by index cannot reach them.
    fields_.assign(all.begin(), all.end() - long(hidden_));
    current_ = 0;
    currentDeleted_ = false;
}

void StaticRecordset::moveNext()
{
    if (eof())
        noCurrentRecord();
    // Deleting already brought the following row under current_, so this move only clears the
    // flag; stepping as well would skip that row.
    if (currentDeleted_)
        currentDeleted_ = false;
    else
        ++current_;
}

void StaticRecordset::moveFirst()
{
    current_ = 0;
    currentDeleted_ = false;
}
void StaticRecordset::moveLast()
{
    current_ = static_cast<long long>(order_.size()) - 1;
    currentDeleted_ = false;
}

void StaticRecordset::movePrevious()
{
    // Past the end current_ equals the row count, so one step back lands on the last row. From the
    // first row it goes to -1, which bof() reports.
    if (bof())
        noCurrentRecord();
    --current_;
    currentDeleted_ = false;
}

long long StaticRecordset::absolutePosition() const
{
    return (eof() || bof()) ? -1 : current_;
}

void StaticRecordset::setAbsolutePosition(long long row)
{
    // Rows count from 0. The row count itself is refused too, so the end cannot be reached this
    // way.
    if (row < 0 || row >= static_cast<long long>(order_.size()))
        noCurrentRecord();
    current_ = row;
    currentDeleted_ = false;
}

const FieldInfo& StaticRecordset::fieldInfo(int index) const
{
    return fields_.at(size_t(index));
}

int StaticRecordset::fieldIndex(const QString& name) const
{
    return findField(fields_, name);
}

void StaticRecordset::checkCurrent() const
{
    if (eof() || bof() || currentDeleted_)
        noCurrentRecord();
}

const Value& StaticRecordset::value(int index) const
{
    checkCurrent();
    if (index < 0 || size_t(index) >= fields_.size())
        throw DbError(DbError::ItemNotFound, QStringLiteral("Campo %1 inesistente.").arg(index));
    // current_ counts in navigation order; order_ turns it into the row's place in cells_, which
    // sorting and deleting leave alone.
    return cell(order_[size_t(current_)], index);
}

void StaticRecordset::setValue(const QString&, const Value&)
{
    readOnly();
}
void StaticRecordset::addNew()
{
    readOnly();
}
void StaticRecordset::update()
{
    readOnly();
}
void StaticRecordset::cancelUpdate() { }
void StaticRecordset::deleteCurrent()
{
    readOnly();
}

void StaticRecordset::requery()
{
    // The copy is replaced whole: order_ is rebuilt in the cursor's order, so an earlier sort is
    // lost, and the position returns to the first row.
    cursor_->restart();
    load();
}

void StaticRecordset::sort(const QString& field, bool ascending)
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw DbError(DbError::ItemNotFound, QStringLiteral("Campo '%1' inesistente.").arg(field));
    // Only order_ is rearranged, not the cells. Equal values keep their present order, so sorting
    // by name and then by city lists each city by name. Descending turns the test round and does
    // not reverse the result, which keeps ties in order there too.
    std::stable_sort(order_.begin(), order_.end(), [&](long long a, long long b) {
        const int c = compareValues(cell(a, f), cell(b, f));
        return ascending ? c < 0 : c > 0;
    });
    current_ = 0;
    currentDeleted_ = false;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Builds the select again with the row key as its last column, the one hidden field the recordset
// asks for. The key is qualified by the alias when there is one, because SQL then no longer
// accepts the table's own name. The tail is a parameter so that the full query and the single-row
// query of reread return the same columns.
std::unique_ptr<RowCursor> openSelect(EngineConnection& c, const OneTableSelect& s, const QString& tail, const Params& params)
{
    const QString qualifier = c.sourceName(s.alias.isEmpty() ? s.table : s.alias);
    const QString jet = QStringLiteral("Select %1, %2.%3 As fx_rowkey From %4 %5 %6")
                            .arg(s.selectList, qualifier, c.rowKeyColumn(c.dialect().quoteIdentifier(s.table)),
                                c.sourceName(s.table), s.alias.isEmpty() ? QString() : c.sourceName(s.alias), tail);
    return c.openCursor(c.translated(jet), params);
}

} // namespace

// The base class runs the query and loads the rows before connection_ is set, so openSelect works
// from the constructor's own arguments.
UpdatableRecordset::UpdatableRecordset(EngineConnection& connection, const OneTableSelect& select, const Params& params)
    : StaticRecordset(openSelect(connection, select, select.tail, params), 1),
      connection_(&connection),
      alive_(connection.aliveToken()),
      select_(select)
{
}

EngineConnection& UpdatableRecordset::connection()
{
    // connection_ is a raw pointer, so the token is tested before it is used: gone or false both
    // mean closed. Rows already loaded can still be read, since value() does not come through
    // here.
    const auto alive = alive_.lock();
    if (!alive || !*alive)
        throw DbError(DbError::Closed, QStringLiteral("La connessione del recordset è chiusa."));
    return *connection_;
}

const Value& UpdatableRecordset::value(int index) const
{
    // During an edit the buffer answers, so an assigned value reads back before it is written.
    // After addNew this works without a current record too.
    if (edit_ == Edit::None)
        return StaticRecordset::value(index);
    if (index < 0 || size_t(index) >= buffer_.size())
        throw DbError(DbError::ItemNotFound, QStringLiteral("Campo %1 inesistente.").arg(index));
    return buffer_[size_t(index)];
}

void UpdatableRecordset::setValue(const QString& name, const Value& v)
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(DbError::ItemNotFound, QStringLiteral("Campo '%1' inesistente nel recordset.").arg(name));
    // A field without a base column gives update() no column to name.
    if (fields_[size_t(f)].baseColumn.isEmpty() || fields_[size_t(f)].kind == ColumnKind::AutoIncrement)
        throw DbError(DbError::ReadOnly, QStringLiteral("Il campo '%1' non si può modificare.").arg(name));
    // The first assignment starts the edit with a copy of the row's visible fields, leaving cells_
    // untouched until update(). With three visible fields and a stride of 4, row 2 copies cells 8
    // to 10; cell 11 is its key.
    if (edit_ == Edit::None) {
        checkCurrent();
        const long long row = order_[size_t(current_)];
        buffer_.assign(
            cells_.begin() + long(size_t(row) * stride_), cells_.begin() + long(size_t(row) * stride_ + fields_.size()));
        assigned_.assign(fields_.size(), false);
        edit_ = Edit::Changing;
    }
    const FieldInfo& field = fields_[size_t(f)];
    const Value value = numberOfText(v, field.kind);
    // A number column holding no number (a text or a blob another program wrote) reads as 0 to
    // whoever takes it as a number: the row's own value written back, or that 0, leaves it stored.
    if (edit_ == Edit::Changing
        && (field.kind == ColumnKind::Single || field.kind == ColumnKind::Integer || field.kind == ColumnKind::Money)) {
        const Value& own = cells_[size_t(order_[size_t(current_)]) * stride_ + size_t(f)];
        if ((own.type() == Value::Type::Text || own.type() == Value::Type::Blob)
            && (value == own || (rank(value) == 1 && sameNumber(value.toDouble(), own.toDouble())))) {
            // Take a stored text "n/a" and an assigned 0: both read as 0, so the text stays and
            // update() leaves the column out. Clearing the flag also undoes an earlier assignment
            // in the same edit, such as a 5 before the 0.
            buffer_[size_t(f)] = own;
            assigned_[size_t(f)] = false;
            return;
        }
    }
    // Refused at the assignment, named, as the engine would refuse it at the update (a yes/no
    // takes any number as yes). The row's own value, byte for byte, passes as the engine lets an
    // update keep it (an older release's text past its column).
    if (field.kind != ColumnKind::Bit) {
        ColumnDef column;
        column.name = field.baseColumn;
        column.kind = field.kind;
        column.size = field.definedSize;
        // An empty refusal means that the value fits. The throw comes before the buffer is
        // touched, so the edit stays open with its earlier assignments.
        if (const QString rifiuto = ColumnLimits::of(field.baseTable, column).refusal(value); !rifiuto.isEmpty()
            && !(edit_ == Edit::Changing && value == cells_[size_t(order_[size_t(current_)]) * stride_ + size_t(f)]))
            throw DbError(ValueDoesNotFit, rifiuto);
    }
    buffer_[size_t(f)] = normalizeForKind(value, field.kind);
    assigned_[size_t(f)] = true;
}

void UpdatableRecordset::addNew()
{
    // No flag is set at the start, so a column never assigned stays out of the INSERT and gets the
    // database's default, which the reread then shows. Calling this during an edit discards that
    // edit.
    buffer_.assign(fields_.size(), Value::null());
    assigned_.assign(fields_.size(), false);
    edit_ = Edit::Adding;
}

void UpdatableRecordset::cancelUpdate()
{
    leaveEdit();
}

void UpdatableRecordset::leaveEdit()
{
    edit_ = Edit::None;
    buffer_.clear();
    assigned_.clear();
}

void UpdatableRecordset::reread(const Value& key, long long row)
{
    EngineConnection& c = connection();
    const QString qualifier = c.sourceName(select_.alias.isEmpty() ? select_.table : select_.alias);
    // The key condition takes the place of the select's own tail, so a row that no longer matches
    // the original filter after a change is still found and stays in the recordset.
    auto cursor = openSelect(c, select_, QStringLiteral("Where %1.%2 = ?").arg(qualifier, c.rowKeyColumn(nativeTable())), {key});
    if (row < 0) {
        row = appendFrom(*cursor);
        // A new row goes to the end and becomes current, wherever the sort order would put it.
        if (row >= 0)
            order_.push_back(row);
        current_ = static_cast<long long>(order_.size()) - 1;
        return;
    }
    // An existing row is overwritten in its own cells, so it keeps its position even when the
    // value it was sorted by has changed.
    if (!cursor->next(&cells_[size_t(row) * stride_]))
        noCurrentRecord();
}

void UpdatableRecordset::update()
{
    if (edit_ == Edit::None)
        return;
    EngineConnection& c = connection();
    const Dialect& d = c.dialect();
    QStringList columns, values;
    Params params;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (!assigned_[i])
            continue;
        // The value goes in first so that the list's size is its parameter number, counted from 1:
        // two assigned fields get 1 and 2, in the same order as their columns.
        params.push_back(buffer_[i]);
        columns << d.quoteIdentifier(fields_[i].baseColumn);
        values << d.parameter(int(params.size()));
    }
    if (edit_ == Edit::Adding) {
        const QString sql = columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d.quoteIdentifier(select_.table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(d.quoteIdentifier(select_.table), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        const Value key = c.writeRow(sql, params, nativeTable(), true);
        lastInsertId_ = key.type() == Value::Type::Int ? key.toInt() : 0;
        // The edit ends only after the statement succeeded. If writeRow throws, buffer and flags
        // remain, and the values can be corrected and update() called again; the same holds for a
        // changed row below.
        leaveEdit();
        reread(key, -1);
        currentDeleted_ = false;
        return;
    }
    if (!columns.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < columns.size(); ++i) sets << columns[i] + QStringLiteral(" = ") + values[i];
        const long long row = order_[size_t(current_)];
        // The key follows the assigned values, so with two columns set it is parameter 3.
        params.push_back(rowKey(row));
        const Value moved = c.writeRow(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
                                           .arg(nativeTable(), sets.join(QStringLiteral(", ")), c.rowKeyColumn(nativeTable()),
                                               d.parameter(int(params.size()))),
            params, nativeTable(), false);
        // An Empty result means that the key did not change. A new one must be stored before
        // reread, which looks the row up by it.
        if (!moved.isEmpty())
            cells_[size_t(row) * stride_ + fields_.size()] = moved;
        leaveEdit();
        reread(rowKey(row), row);
        return;
    }
    // Nothing was assigned, or only values left as stored, so no statement is sent.
    leaveEdit();
}

void UpdatableRecordset::deleteCurrent()
{
    leaveEdit();
    checkCurrent();
    EngineConnection& c = connection();
    const long long row = order_[size_t(current_)];
    c.executeEngine(QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                        .arg(nativeTable(), c.rowKeyColumn(nativeTable()), c.dialect().parameter(1)),
        {rowKey(row)}, nullptr);
    // Only order_ loses its entry; the cells stay, so the other row indexes remain valid. With
    // rows A, B, C and B deleted, current_ is still 1 and already points at C, and the flag keeps
    // C from being read until a move.
    order_.erase(order_.begin() + long(current_));
    currentDeleted_ = true;
}

void UpdatableRecordset::moveNext()
{
    // The buffer must go before the move, or value() would go on answering from it on the new
    // record.
    leaveEdit();
    StaticRecordset::moveNext();
}
void UpdatableRecordset::moveFirst()
{
    leaveEdit();
    StaticRecordset::moveFirst();
}
void UpdatableRecordset::movePrevious()
{
    leaveEdit();
    StaticRecordset::movePrevious();
}
void UpdatableRecordset::moveLast()
{
    leaveEdit();
    StaticRecordset::moveLast();
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<Recordset> EngineConnection::recordsetOver(const QString& jetSql, CursorType cursor, const Params& params)
{
    switch (cursor) {
    case CursorType::ForwardOnly:
        return std::make_unique<ForwardRecordset>(openForwardCursor(translated(jetSql), params));
    case CursorType::ForwardPaged:
        // Both forward types use the same recordset; only the cursor beneath it differs.
        return std::make_unique<ForwardRecordset>(openPagedCursor(translated(jetSql), params));
    case CursorType::Static:
        return std::make_unique<StaticRecordset>(openCursor(translated(jetSql), params));
    case CursorType::Updatable: {
        // The text is parsed untranslated, because openSelect puts a Jet statement together from
        // the parts and translates that.
        const auto one = parseOneTableSelect(jetSql);
        if (!one)
            throw DbError(
                DbError::ReadOnly, QStringLiteral("Un recordset aggiornabile richiede una Select su una sola tabella."), jetSql);
        return std::make_unique<UpdatableRecordset>(*this, *one, params);
    }
    }
    return nullptr;
}

// An insert returns the new row's id as its key; an update returns Empty, which
// UpdatableRecordset::update takes as an unchanged key. The table name is not used here.
Value EngineConnection::writeRow(const QString& engineSql, const Params& params, const QString&, bool insert)
{
    long long id = 0;
    executeEngine(engineSql, params, insert ? &id : nullptr);
    return insert ? Value(id) : Value();
}

void EngineConnection::runDdl(const DdlCommand& ddl)
{
    Catalog& cat = catalog();
    switch (ddl.op) {
    case DdlCommand::Op::CreateTable:
        if (ddl.ifNotExists && cat.tableExists(ddl.table))
            return;
        // The last argument is true for names starting with tmp_ in any case, such as "TMP_Righe".
        cat.createTable(ddl.table, ddl.columns, ddl.table.startsWith(QLatin1String("tmp_"), Qt::CaseInsensitive));
        return;
    case DdlCommand::Op::DropTable:
        cat.dropTable(ddl.table);
        return;
    case DdlCommand::Op::AddColumn:
        // front() on an empty list is undefined behaviour, so the command has to carry its column;
        // the same goes for AlterColumn.
        cat.addColumn(ddl.table, ddl.columns.front());
        return;
    case DdlCommand::Op::AlterColumn:
        cat.alterColumn(ddl.table, ddl.columns.front());
        return;
    case DdlCommand::Op::DropColumn:
        cat.dropColumn(ddl.table, ddl.column);
        return;
    case DdlCommand::Op::CreateIndex:
        cat.createIndex(ddl.index);
        return;
    case DdlCommand::Op::DropIndex:
        cat.dropIndex(ddl.index.table, ddl.index.name);
        return;
    }
}

} // namespace fx::db
