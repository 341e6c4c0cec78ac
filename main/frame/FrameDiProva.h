#pragma once
// Test fixture of the frame: an installation folder with a database at the current schema.
#include "Creazione.h"
#include "ReporterAggiornamento.h"

#include <Connection.h>
#include <TempInstall.h>

#include <gtest/gtest.h>
#include <memory>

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

class FrameDiProva : public ::testing::Test {
protected:
    FrameDiProva() : strConn(db::ConnectionString::sqlite(install.databasePath()))
    {
        ReporterDiProva reporter;
        schema::creaDatabase(strConn, schema::VersioneCorrente, reporter);
        EXPECT_TRUE(reporter.errori.isEmpty()) << reporter.errori.join(u'\n').toStdString();
        cn = db::Connection::open(strConn);
    }

    TempInstall install;
    QString strConn;
    std::unique_ptr<db::Connection> cn;
};

} // namespace fx::test
