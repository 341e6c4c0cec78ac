#include "testsupport/SchemaTest.h"

#include "platform/schema/Creazione.h"
#include "platform/types/Error.h"
#include "testsupport/ImprontaSchema.h"

namespace fx::test {

std::unique_ptr<TestDatabase> SchemaTest::nuovoDatabase(db::Engine engine)
{
    // The sources the schema is made from are in the key: a changed schema never finds the
    // template of the old one.
    const QString chiave = QStringLiteral("schema-%1-%2").arg(schema::VersioneCorrente, QStringLiteral(FIXORA_IMPRONTA_SCHEMA));
    const QString modello = TestDatabase::modello(engine, chiave, [](const QString& strConnessione) {
        ReporterDiProva r;
        schema::creaSchema(strConnessione, schema::VersioneCorrente, r);
        if (!r.errori.empty())
            throw Error(Error::Generic, QStringLiteral("SchemaTest"), r.errori.join(u'\n'));
    });
    return std::make_unique<TestDatabase>(engine, modello);
}

} // namespace fx::test
