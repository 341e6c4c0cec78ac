#pragma once
// For the job card's tests: a database with the whole schema on each engine.
#include "main/frame/schema/SchemaDiProva.h"

namespace fx::jobcard::prova {

class DatabaseScheda : public test::SchemaTest {
protected:
    long long inserisci(const QString& sql) { return db().insertGetId(sql); }
};

} // namespace fx::jobcard::prova
