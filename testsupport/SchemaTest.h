#pragma once
// A database at the current schema on every engine the tests run on. The schema is made once
// per engine and run, as a template; each test gets its own copy of it.
#include "platform/schema/Creazione.h"
#include "testsupport/ReporterDiProva.h"
#include "testsupport/TestDatabase.h"

namespace fx::test {

// The current schema with a shop's history (schedeInBlocco), as a template made once per run
// and engine, for the tests at a shop's size.
QString modelloStorico(db::Engine engine, int schede, int clienti);

// EngineTest whose database starts with the current schema.
class SchemaTest : public EngineTest {
protected:
    std::unique_ptr<TestDatabase> nuovoDatabase(db::Engine engine) override;
};

} // namespace fx::test
