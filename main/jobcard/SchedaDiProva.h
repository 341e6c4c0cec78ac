#pragma once
// For the job card's tests: a database with the whole schema on each engine.
#include <Creazione.h>
#include <ReporterAggiornamento.h>
#include <Schema.h>
#include <TestDatabase.h>

#include <QStringList>

namespace fx::jobcard::prova {

class SchemaSilenzioso : public schema::ReporterAggiornamento {
public:
    void mostra(const QString&) override {}
    void passoInCorso(const QString&) override {}
    void passoCompletato(const QString&) override {}
    void errore(const QString& titolo, const QString& testo) override { errori << titolo + testo; }
    void chiudi() override {}
    QStringList errori;
};

class DatabaseScheda : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        SchemaSilenzioso r;
        schema::creaSchema(database().connectionString(), schema::VersioneCorrente, r);
        ASSERT_TRUE(r.errori.empty()) << r.errori.join('\n').toStdString();
    }
    long long inserisci(const QString& sql) { return db().insertGetId(sql); }
};

} // namespace fx::jobcard::prova
