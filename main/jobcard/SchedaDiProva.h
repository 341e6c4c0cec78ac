#pragma once
// For the job card's tests: a database with the whole schema on each engine, and the
// window's controls found by their objectName.
#include "platform/ui/Grid.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>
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

// Types into a grid's cell as the operator does: F2, the text, Enter.
inline void digitaNellaCella(ui::Grid* g, int riga, int col, const QString& testo)
{
    g->select(riga, col);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << riga << "," << col;
    editor->selectAll();
    QTest::keyClicks(editor, testo);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace fx::jobcard::prova
