#pragma once
// For the job card's tests: a database with the whole schema on each engine, and the
// window's controls found by their objectName.
#include "testsupport/SchemaTest.h"

#include <QObject>
#include <stdexcept>

namespace fx::jobcard::prova {

class DatabaseScheda : public test::SchemaTest {
protected:
    long long inserisci(const QString& sql) { return db().insertGetId(sql); }
};

// The child of the given class and objectName. A missing control throws, which fails the
// test there instead of crashing it on a null pointer.
template <class T> T* controllo(const QObject& finestra, const QString& nome)
{
    T* w = finestra.findChild<T*>(nome);
    if (!w)
        throw std::runtime_error("controllo non trovato: " + nome.toStdString());
    return w;
}

} // namespace fx::jobcard::prova
