#pragma once
#include "platform/db/Catalog.h"
#include "platform/db/DbError.h"
#include "platform/types/Value.h"

#include <QString>
#include <memory>
#include <vector>

namespace fx::db {

enum class CursorType {
    ForwardOnly, // streams rows, read-only; recordCount() is -1
    // A ForwardOnly over a long list that may be dropped before its end (the job list): on a
    // server the rows come in pages of a cursor, the first from a plan made for the first rows,
    // and a drop leaves the rest unread. A few round trips more than ForwardOnly.
    ForwardPaged,
    Static, // client-side copy: counts, moves both ways, sorts
    Updatable, // over a one-table "Select ... From T [Where ...]" or a table name
};

struct FieldInfo {
    QString name; // as the schema (or the select's alias) spells it
    ColumnKind kind = ColumnKind::Text;
    int definedSize = 0; // TEXT(n) size when the field is a table column
    QString baseTable; // the table and column the field reads; empty for an expression
    QString baseColumn;
    // A Bit the engine keeps in a tiny integer column (MySQL's TINYINT(1)): a number to the
    // record's rules, a yes/no to its readers.
    bool tinyInteger = false;
};

class Recordset {
public:
    virtual ~Recordset() = default;

    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual void moveNext() = 0;
    virtual void moveFirst() = 0; // Static/Updatable; ForwardOnly re-runs only at the start
    virtual void movePrevious() = 0;
    virtual void moveLast() = 0;
    virtual long long recordCount() const = 0;
    virtual long long absolutePosition() const = 0; // 0-based; -1 at EOF/BOF
    virtual void setAbsolutePosition(long long row) = 0;

    virtual int fieldCount() const = 0;
    virtual const FieldInfo& fieldInfo(int index) const = 0;
    virtual int fieldIndex(const QString& name) const = 0; // ignoring case; -1 when absent
    virtual const Value& value(int index) const = 0; // Null for a Null column
    const Value& value(const QString& name) const; // DbError ItemNotFound when absent
    const Value& operator[](const QString& name) const { return value(name); }

    // Updatable only: assign fields, then update(); addNew() starts a new row whose
    // generated ID lastInsertId() gives after update(); deleteCurrent() removes the row.
    virtual void setValue(const QString& name, const Value& v) = 0;
    virtual void addNew() = 0;
    virtual void update() = 0;
    virtual void cancelUpdate() = 0;
    virtual void deleteCurrent() = 0;
    virtual long long lastInsertId() const = 0;

    virtual void requery() = 0;
    // Static/Updatable: client-side order by one field (Null first ascending).
    virtual void sort(const QString& field, bool ascending = true) = 0;
};

} // namespace fx::db
