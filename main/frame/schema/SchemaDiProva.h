#pragma once
// Test fixtures over the schema: a reporter that keeps only the errors, and a database at
// the current schema on every engine the tests run on.
#include "main/frame/schema/Creazione.h"
#include "main/frame/schema/ReporterAggiornamento.h"

#include "testsupport/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace fx::test {

class ReporterDiProva : public schema::ReporterAggiornamento {
public:
    void mostra(const QString&) override {}
    void passoInCorso(const QString&) override {}
    void passoCompletato(const QString&) override {}
    void errore(const QString& titolo, const QString& testo) override { errori << titolo + QStringLiteral(": ") + testo; }
    void chiudi() override {}
    QStringList errori;
};

// EngineTest whose empty database has been given the current schema.
class SchemaTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ReporterDiProva r;
        schema::creaSchema(database().connectionString(), schema::VersioneCorrente, r);
        ASSERT_TRUE(r.errori.empty()) << r.errori.join(u'\n').toStdString();
    }
};

} // namespace fx::test
