#pragma once
// Test fixture of the cost and revenue statistics: a database at the current schema with
// device types and cards repaired inside and outside 2024-2025, on each engine.
#include "testsupport/SchemaTest.h"

#include <QDate>
#include <gtest/gtest.h>

namespace fx::test {

// 50 characters, the length of TTipiApparecchi.TipoApparecchio; sorts last.
inline const QString TipoLungo = QStringLiteral("Zaino porta attrezzi per riparazioni a domicilio X");

class StatisticheDiProva : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(TipoLungo.size(), 50);
        // Type 1 "Cellulare" comes with the schema.
        const QString tipo = QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (?, ?)");
        db().execute(tipo, {Value(2), Value(QStringLiteral("Tablet"))});
        db().execute(tipo, {Value(3), Value(QStringLiteral("Orologio d'epoca"))});
        db().execute(tipo, {Value(4), Value(TipoLungo)});
        int numero = 100;
        // Type code, repair date (empty: none), state, charged, cost (below 0: no amount).
        const struct {
            int tipo;
            const char* riparazione;
            int stato;
            double addebitato;
            double subito;
        } schede[] = {
            {1, "2024-05-10", 3, 100, 30},
            {1, "2025-12-31", 4, 50, 20},
            {1, "2023-12-31", 3, 999, 1},
            {1, "2026-01-01", 3, 999, 1},
            {1, "", 3, 999, 1},
            {2, "2024-06-01", 3, 80.25, -1},
            {3, "2025-02-02", 5, -1, -1},
            {99, "2024-01-01", 5, 40, 10},
            {4, "2024-07-07", 1, 10, 5},
        };
        for (const auto& s : schede) {
            const QString data = QString::fromLatin1(s.riparazione);
            auto importo = [](double v) { return v >= 0 ? Value(v) : Value::null(); };
            db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, NomeOperatore, Cod_TipoApparecchio, "
                                        "DataRiparazione, ID_StatoRip, CostoAddebitato, CostoSubito) "
                                        "Values (?, 'admin', ?, ?, ?, ?, ?)"),
                {Value(++numero), Value(s.tipo), data.isEmpty() ? Value::null() : Value(QDate::fromString(data, Qt::ISODate)),
                    Value(s.stato), importo(s.addebitato), importo(s.subito)});
        }
    }
};

} // namespace fx::test
