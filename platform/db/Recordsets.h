/*
 * Puts three ways of walking a result behind the one Recordset interface. ForwardRecordset keeps a
 * single row and depends on its cursor for each step, while StaticRecordset reads everything into
 * cells_ and afterwards needs the cursor only for requery. UpdatableRecordset inherits that copy
 * with its position and adds a pending edit in buffer_ and assigned_, which update writes and
 * leaveEdit drops. Writing needs the connection alive; reading loaded rows does not.
 */
#pragma once
// The recordsets shared by every engine: forward-only over a cursor, a static client-side
// copy, and the updatable copy of a one-table select.
#include "platform/db/EngineConnection.h"

namespace fx::db {

class ForwardRecordset final : public Recordset {
public:
    explicit ForwardRecordset(std::unique_ptr<RowCursor> cursor);

    bool eof() const override { return eof_; }
    // False even for an empty result, which shows only through eof().
    bool bof() const override { return false; }
    void moveNext() override;
    void moveFirst() override;
    void movePrevious() override;
    void moveLast() override;
    // -1 stands for unknown, since the rows are not counted ahead of reading them.
    long long recordCount() const override { return -1; }
    long long absolutePosition() const override { return eof_ ? -1 : position_; }
    void setAbsolutePosition(long long row) override;
    int fieldCount() const override { return int(cursor_->fields().size()); }
    const FieldInfo& fieldInfo(int index) const override;
    int fieldIndex(const QString& name) const override;
    const Value& value(int index) const override;
    using Recordset::value;
    void setValue(const QString& name, const Value& v) override;
    void addNew() override;
    void update() override;
    void cancelUpdate() override;
    void deleteCurrent() override;
    long long lastInsertId() const override { return 0; }
    void requery() override;
    void sort(const QString& field, bool ascending) override;

private:
    void fetch();
    std::unique_ptr<RowCursor> cursor_;
    std::vector<Value> row_;
    bool eof_ = false;
    long long position_ = 0;
};

class StaticRecordset : public Recordset {
public:
    // Reads every row of the cursor.
    explicit StaticRecordset(std::unique_ptr<RowCursor> cursor, int hiddenTrailingFields = 0);

    // The empty() test matters after moveLast on an empty set: current_ is then -1, and the first
    // comparison alone would deny the end.
    bool eof() const override { return current_ >= static_cast<long long>(order_.size()) || order_.empty(); }
    bool bof() const override { return current_ < 0 || order_.empty(); }
    void moveNext() override;
    void moveFirst() override;
    void movePrevious() override;
    void moveLast() override;
    long long recordCount() const override { return static_cast<long long>(order_.size()); }
    long long absolutePosition() const override;
    void setAbsolutePosition(long long row) override;
    int fieldCount() const override { return int(fields_.size()); }
    const FieldInfo& fieldInfo(int index) const override;
    int fieldIndex(const QString& name) const override;
    const Value& value(int index) const override;
    using Recordset::value;
    void setValue(const QString& name, const Value& v) override;
    void addNew() override;
    void update() override;
    void cancelUpdate() override;
    void deleteCurrent() override;
    long long lastInsertId() const override { return 0; }
    void requery() override;
    void sort(const QString& field, bool ascending) override;

protected:
    void load();
    const Value& cell(long long row, int field) const { return cells_[size_t(row) * stride_ + size_t(field)]; }
    Value& cell(long long row, int field) { return cells_[size_t(row) * stride_ + size_t(field)]; }
    void checkCurrent() const;
    // Appends one row read from a cursor; returns its row index.
    long long appendFrom(RowCursor& cursor);

    std::unique_ptr<RowCursor> cursor_;
    std::vector<FieldInfo> fields_; // visible fields
    size_t hidden_ = 0; // trailing values per row that are no field (the row key)
    size_t stride_ = 0; // visible + hidden values per row
    // Rows one after another, stride_ values each. A deleted row keeps its cells until the next
    // load, and an added one goes at the end.
    std::vector<Value> cells_;
    std::vector<long long> order_; // rows in navigation order
    long long current_ = 0; // index into order_
    bool currentDeleted_ = false; // the current row was deleted; the next move stays put once
};

class UpdatableRecordset final : public StaticRecordset {
public:
    UpdatableRecordset(EngineConnection& connection, const OneTableSelect& select, const Params& params);

    const Value& value(int index) const override;
    using Recordset::value;
    void setValue(const QString& name, const Value& v) override;
    void addNew() override;
    void update() override;
    void cancelUpdate() override;
    void deleteCurrent() override;
    long long lastInsertId() const override { return lastInsertId_; }
    void moveNext() override;
    void moveFirst() override;
    void movePrevious() override;
    void moveLast() override;

private:
    EngineConnection& connection();
    // The key follows the visible fields: with three of them and a stride of 4, the key of row 2
    // is cell 2 * 4 + 3 = 11.
    const Value& rowKey(long long row) const { return cells_[size_t(row) * stride_ + fields_.size()]; }
    void reread(const Value& key, long long row);
    void leaveEdit();
    // Goes through connection(), so it throws Closed when the connection is gone.
    QString nativeTable() { return connection().dialect().quoteIdentifier(select_.table); }

    EngineConnection* connection_;
    // Lets connection() notice that the raw pointer above is no longer usable, without keeping the
    // connection alive.
    std::weak_ptr<bool> alive_;
    OneTableSelect select_;
    // Changing starts the buffer from the current row, Adding from Nulls; with None both vectors
    // below are empty.
    enum class Edit { None, Changing, Adding } edit_ = Edit::None;
    std::vector<Value> buffer_;
    // Runs parallel to buffer_ and marks the fields that update() puts into its statement.
    std::vector<bool> assigned_;
    // Stays 0 until the first insert, and is set to 0 by an insert whose key is no integer.
    long long lastInsertId_ = 0;
};

} // namespace fx::db
