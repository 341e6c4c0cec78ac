#pragma once
// Test fixture of the customer, code-table and repair-state units: a database at the current
// schema on each engine, a context whose connection strings point at it (the windows' own),
// and the program's context pointing there too, for the windows its openers make.
#include "main/frame/Contesto.h"
#include "testsupport/SchemaTest.h"

#include "testsupport/Modale.h"

namespace fx::test {

class AnagraficheDiProva : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        cn = database().openAnother();
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
        frame::ContestoProgramma().StrConnessioneDB = contesto.StrConnessioneDB;
        frame::ContestoProgramma().StrConnessioneCorrente = contesto.StrConnessioneCorrente;
    }

    // A job card whose column refers to the value given.
    void scheda(const QString& colonna, const Value& valore)
    {
        cn->execute(QStringLiteral("Insert Into TApparecchi (") + colonna + QStringLiteral(") Values (?)"), {valore});
    }
    Value valore(const QString& sql, const Params& p = {}) { return cn->scalar(sql, p); }

    std::unique_ptr<db::Connection> cn;
    frame::Contesto contesto;
};

} // namespace fx::test
