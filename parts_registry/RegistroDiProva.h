/*
 * Prepares the rows that window tests start from and owns the window under test. SetUp must finish
 * before the helpers are used, since riga hangs its lines on the document in carico_. The window
 * opened by apri works over its own connection, made from the same database's connection string,
 * so it sees what the helpers stored through db().
 */
#pragma once
// The registry's window tests: a database at the current schema with two brands, the
// utility object and helpers that store articles and movement lines.
#include "components/utilfunctions/UtilFunctions.h"
#include "parts_registry/Articoli.h"
#include "parts_registry/frmEdit.h"
#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace fx::test {

class RegistroDiProva : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // The base may have failed fatally, which ends only its own SetUp; without this check the
        // inserts would run with no usable database.
        if (HasFatalFailure())
            return;
        nokia_ = db().insertGetId(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (1, 'Nokia')"));
        apple_ = db().insertGetId(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (2, 'Apple')"));
        // Looked up, not inserted: the schema must already supply this device type.
        cellulare_ = db().scalar(QStringLiteral("Select ID From TTipiApparecchi Where TipoApparecchio = 'Cellulare'")).toInt();
        carico_ = db().insertGetId(QStringLiteral("Insert Into TPezziCarichi (NumDoc, TipoMov) Values ('1', 1)"));
    }
    void TearDown() override
    {
        finestra_.reset();
        // Windows that closed themselves go now, not after the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SchemaTest::TearDown();
    }

    // The result is dereferenced unchecked, so testo must be a valid Italian amount such as
    // "9,99".
    static Currency euro(const char* testo) { return *italian::parseAmount(QString::fromLatin1(testo)); }
    static registry::Articolo articolo(const char* codice, const char* descrizione, const char* codBarre = "")
    {
        registry::Articolo a;
        a.codice = QString::fromUtf8(codice);
        a.descrizione = QString::fromUtf8(descrizione);
        a.codBarre = QString::fromUtf8(codBarre);
        return a;
    }
    // Stores through SalvaArticolo with ID 0, a new record, so test articles pass the same checks
    // as typed ones. A refusal is reported but does not stop the test.
    long long nuovo(const registry::Articolo& a)
    {
        const registry::EsitoSalva e = registry::SalvaArticolo(db(), 0, a);
        EXPECT_TRUE(e.salvato) << e.controllo.messaggi.join(u'|').toStdString();
        return e.id;
    }
    // riga("A", 5, 1) followed by riga("A", 2, -1) leaves article A a stock of 3.
    void riga(const char* codice, int qta, int eu)
    {
        db().execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, EU) Values (?, ?, ?, ?)"),
            {Value(carico_), Value(QString::fromUtf8(codice)), Value(qta), Value(eu)});
    }
    long long conta(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    long long articoli() { return conta(QStringLiteral("Select Count(*) From TPezziSchedario")); }
    // The article window on the record (0: a new one), shown and active, as the list opens it.
    registry::frmEdit& apri(long long id)
    {
        // Replaces the window of an earlier call, so a reference returned by that call is no
        // longer valid.
        finestra_ = std::make_unique<registry::frmEdit>(database().connectionString(), *util);
        finestra_->ID_Record = id;
        finestra_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(finestra_.get()));
        QApplication::setActiveWindow(finestra_.get());
        return *finestra_;
    }

    // Declared before finestra_, hence destroyed after it: the window keeps a reference to this
    // object.
    std::unique_ptr<UtilFunctions> util = makeUtilFunctions();
    long long nokia_ = 0, apple_ = 0, cellulare_ = 0, carico_ = 0;
    std::unique_ptr<registry::frmEdit> finestra_;
};

} // namespace fx::test
