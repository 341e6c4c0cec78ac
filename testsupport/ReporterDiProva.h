#pragma once
// A reporter of the schema's creation and upgrade that keeps only the errors, for tests and
// benchmarks.
#include "platform/schema/ReporterAggiornamento.h"

#include <QStringList>

namespace fx::test {

class ReporterDiProva : public schema::ReporterAggiornamento {
public:
    void mostra(const QString&) override { }
    void passoInCorso(const QString&) override { }
    void passoCompletato(const QString&) override { }
    void errore(const QString& titolo, const QString& testo) override { errori << titolo + QStringLiteral(": ") + testo; }
    void chiudi() override { }
    QStringList errori;
};

} // namespace fx::test
