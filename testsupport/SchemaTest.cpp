/*
 * Builds template databases under a key that says what they hold, and gives each schema test a
 * database made from one. Both template functions pass TestDatabase::modello a key and a lambda
 * that runs creaSchema and turns the errors gathered by the reporter into one thrown Error.
 * nuovoDatabase asks for the template of the current version.
 */
#include "testsupport/SchemaTest.h"

#include "platform/schema/Creazione.h"
#include "platform/types/Error.h"
#include "testsupport/ImprontaSchema.h"
#include "testsupport/ModelloSchema.h"
#include "testsupport/SchedeInBlocco.h"

namespace fx::test {

QString modelloSchema(db::Engine engine, const QString& versione)
{
    // The sources the schema is made from are in the key: a changed schema never finds the
    // template of the old one.
    const QString chiave = QStringLiteral("schema-%1-%2").arg(versione, QStringLiteral(FIXORA_IMPRONTA_SCHEMA));
    return TestDatabase::modello(engine, chiave, [&versione](const QString& strConnessione) {
        ReporterDiProva r;
        schema::creaSchema(strConnessione, versione, r);
        if (!r.errori.empty())
            throw Error(Error::Generic, QStringLiteral("SchemaTest"), r.errori.join(u'\n'));
    });
}

QString modelloStorico(db::Engine engine, int schede, int clienti)
{
    // The two counts are in the key as well, so histories of 100 and 200 schede get different
    // templates.
    const QString chiave
        = QStringLiteral("storico-%1-%2-%3").arg(schede).arg(clienti).arg(QStringLiteral(FIXORA_IMPRONTA_SCHEMA));
    return TestDatabase::modello(engine, chiave, [schede, clienti](const QString& strConnessione) {
        ReporterDiProva r;
        schema::creaSchema(strConnessione, schema::VersioneCorrente, r);
        if (!r.errori.empty())
            throw Error(Error::Generic, QStringLiteral("SchemaTest"), r.errori.join(u'\n'));
        // Comes after the error check: the rows need the finished schema.
        schedeInBlocco(strConnessione, schede, clienti);
    });
}

std::unique_ptr<TestDatabase> SchemaTest::nuovoDatabase(db::Engine engine)
{
    return std::make_unique<TestDatabase>(engine, modelloSchema(engine, schema::VersioneCorrente));
}

} // namespace fx::test
