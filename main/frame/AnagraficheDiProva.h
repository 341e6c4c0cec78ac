#pragma once
// Test fixture of the customer, code-table and repair-state units: a database at the current
// schema on each engine and the program's connection strings pointing at it.
#include "main/frame/Inizio.h"
#include "main/frame/schema/SchemaDiProva.h"

#include "testsupport/Modale.h"

namespace fx::test {

class AnagraficheDiProva : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        cn = database().openAnother();
        frame::Inizio::StrConnessioneDB = database().connectionString();
        frame::Inizio::StrConnessioneCorrente = database().connectionString();
    }

    // A job card whose column refers to the value given.
    void scheda(const QString& colonna, const Value& valore)
    {
        cn->execute(QStringLiteral("Insert Into TApparecchi (") + colonna + QStringLiteral(") Values (?)"), {valore});
    }
    Value valore(const QString& sql, const Params& p = {}) { return cn->scalar(sql, p); }

    std::unique_ptr<db::Connection> cn;
};

} // namespace fx::test
