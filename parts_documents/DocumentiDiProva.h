/*
 * Every test starts from the same rows: SetUp inserts them after the base class has prepared the
 * database, and keeps their keys in members that tests pass on when they store documents. The rows
 * go in through plain SQL, not through the save being tested, so a test's starting state does not
 * depend on it. The base SetUp has to run first and the base TearDown last, because the inserts
 * and the helpers that touch the database all work through db().
 */
#pragma once
// The documents' tests: a database at the current schema with two articles, a supplier, a
// job card, the utility object and helpers that store documents and count rows.
#include "components/utilfunctions/UtilFunctions.h"
#include "parts_documents/Documenti.h"
#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "testsupport/SchemaTest.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace fx::test {

class DocumentiDiProva : public SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the inserts would still run on a database that was not prepared.
        if (HasFatalFailure())
            return;
        dsp_ = db().insertGetId(
            QStringLiteral("Insert Into TPezziSchedario (Codice, CodBarre, Descrizione, PrezzoUltAcq, "
                           "PrzList1, AliqIvaAcquisto) Values ('DSP01', '8001234567890', 'Display', 10, 15, 22)"));
        bat_ = db().insertGetId(QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione, PrezzoUltAcq, PrzList1, "
                                               "AliqIvaAcquisto) Values ('BAT02', 'Batteria', 2.25, 0, 10)"));
        fornitore_ = db().insertGetId(QStringLiteral("Insert Into TFornitori (RagioneSociale) Values ('Ricambi Srl')"));
        scheda_
            = db().insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso) Values (321, #2026-11-02#)"));
    }
    void TearDown() override
    {
        // No event loop runs here, so objects released with deleteLater stay pending until the
        // events are sent by hand; doing it first destroys them before the base class tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SchemaTest::TearDown();
    }

    // The parse result is dereferenced unchecked, so the text must be a valid Italian amount such
    // as "26,88".
    static Currency euro(const char* testo) { return *italian::parseAmount(QString::fromLatin1(testo)); }
    long long conta(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    // A stored document with lines (code, quantity, price, rate), written directly.
    long long documento(const char* num, int tipo, const char* data, std::initializer_list<documenti::RigaDocumento> righe = {},
        long long idScheda = 0, long long idFornitore = 0, const char* annotazione = "")
    {
        const long long id = db().insertGetId(
            QStringLiteral("Insert Into TPezziCarichi (NumDoc, TipoMov, DataMovim, ID_Scheda, ID_Fornitore, Annotazione) "
                           "Values (?, ?, ?, ?, ?, ?)"),
            {Value(num), Value(tipo), Value(*italian::parseDate(QString::fromLatin1(data))), Value(idScheda), Value(idFornitore),
                Value(annotazione)});
        // EU repeats the header's tipo on each line. The references rifDocNum and rifDocData are
        // not written, nor is the article's last purchase price changed.
        for (const auto& r : righe)
            db().execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, EU) "
                                        "Values (?, ?, ?, ?, ?, ?)"),
                {Value(id), Value(r.codice), Value(r.qta), Value(r.prezzo.toDouble()), Value(r.aliquota), Value(tipo)});
        return id;
    }
    Currency ultimoAcquisto(const char* codice)
    {
        return db()
            .scalar(QStringLiteral("Select PrezzoUltAcq From TPezziSchedario Where Codice = ?"), {Value(codice)})
            .toCurrency();
    }

    std::unique_ptr<UtilFunctions> util = makeUtilFunctions();
    long long dsp_ = 0, bat_ = 0, fornitore_ = 0, scheda_ = 0;
};

} // namespace fx::test
