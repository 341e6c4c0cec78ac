/*
 * Serves rows kept in vectors through the Recordset interface, with one zero-based position as the
 * state that changes. Moves shift the position without checking it; eof, bof and value judge it
 * afterwards, so it may lie outside the rows, and reading there throws. Calls that would edit or
 * sort the rows throw too.
 */
#pragma once
// A read-only recordset over rows held in memory, for grid tests and the grid benchmark:
// it measures and checks the grid alone, without a database engine in between.
#include "platform/db/Recordset.h"

#include <utility>
#include <vector>

namespace fx::ui::testing {

class MemoryRecordset : public fx::db::Recordset {
public:
    // Each row must hold its values in the order of fields, because value uses the field index on
    // the row without checking it.
    MemoryRecordset(std::vector<fx::db::FieldInfo> fields, std::vector<std::vector<Value>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows))
    {
    }

    bool eof() const override { return pos_ >= static_cast<long long>(rows_.size()); }
    bool bof() const override { return pos_ < 0; }
    void moveNext() override { ++pos_; }
    void moveFirst() override { pos_ = 0; }
    void movePrevious() override { --pos_; }
    // With no rows this gives -1, so bof holds and eof does not; at position 0 it is the other way
    // round.
    void moveLast() override { pos_ = static_cast<long long>(rows_.size()) - 1; }
    long long recordCount() const override { return static_cast<long long>(rows_.size()); }
    long long absolutePosition() const override { return eof() || bof() ? -1 : pos_; }
    void setAbsolutePosition(long long row) override { pos_ = row; }

    int fieldCount() const override { return int(fields_.size()); }
    const fx::db::FieldInfo& fieldInfo(int index) const override { return fields_[std::size_t(index)]; }
    // Ignores case and takes the first match. Check for -1 before passing the result to fieldInfo
    // or value.
    int fieldIndex(const QString& name) const override
    {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }
    const Value& value(int index) const override
    {
        if (eof() || bof())
            throw fx::db::DbError(fx::db::DbError::NoCurrentRecord, QStringLiteral("Nessun record corrente"));
        return rows_[std::size_t(pos_)][std::size_t(index)];
    }

    void setValue(const QString&, const Value&) override { readOnly(); }
    void addNew() override { readOnly(); }
    void update() override { readOnly(); }
    // No edit can be pending, as addNew and setValue throw, so there is nothing to undo.
    void cancelUpdate() override { }
    void deleteCurrent() override { readOnly(); }
    long long lastInsertId() const override { return -1; }
    void requery() override { pos_ = 0; }
    void sort(const QString&, bool) override { readOnly(); }

private:
    [[noreturn]] static void readOnly()
    {
        throw fx::db::DbError(fx::db::DbError::Generic, QStringLiteral("Recordset di sola lettura"));
    }

    std::vector<fx::db::FieldInfo> fields_;
    std::vector<std::vector<Value>> rows_;
    long long pos_ = 0;
};

} // namespace fx::ui::testing
