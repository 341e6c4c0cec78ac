#pragma once
// The template of the schema at a version on an engine (TestDatabase::modello): made once per
// run by creaSchema, keyed by the version and a hash of the sources that make a schema, so a
// test starts from a copy of it instead of making the schema again.
#include "platform/db/Connection.h"

#include <QString>

namespace fx::test {

QString modelloSchema(db::Engine engine, const QString& versione);

} // namespace fx::test
