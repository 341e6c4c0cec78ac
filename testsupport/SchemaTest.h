#pragma once
// A database at the current schema on every engine the tests run on. The schema is made once
// per engine and run, as a template; each test gets its own copy of it.
#include "platform/schema/Creazione.h"
#include "testsupport/ReporterDiProva.h"
#include "testsupport/TestDatabase.h"

namespace fx::test {

// EngineTest whose database starts with the current schema.
class SchemaTest : public EngineTest {
protected:
    std::unique_ptr<TestDatabase> nuovoDatabase(db::Engine engine) override;
};

} // namespace fx::test
