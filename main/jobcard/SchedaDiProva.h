#pragma once
// For the job card's tests: a database with the whole schema on each engine, and the
// window's controls found by their objectName.
#include "testsupport/SchemaTest.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QObject>
#include <QTest>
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

// Types the value into the box as the operator does and leaves it for txtGruppo, so that
// the box's wrapper raises Changed.
inline void digitaEEsci(const QObject& finestra, const char* nome, const QString& valore)
{
    auto* box = controllo<QLineEdit>(finestra, QString::fromLatin1(nome));
    box->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    box->selectAll();
    if (valore.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, valore);
    controllo<QLineEdit>(finestra, QStringLiteral("txtGruppo"))->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

} // namespace fx::jobcard::prova
