#pragma once
// Test fixture of the printed cards: a database at the current schema on each engine, a
// card with its customer, brand, type and principal, and the report read back from its PDF.
#include "platform/report/Output.h"
#include "platform/report/Render.h"
#include "platform/report/ReportTestSupport.h"
#include "testsupport/SchemaTest.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fx::test {

class StampeDiProva : public SchemaTest {
protected:
    // A card in full: customer 'Mario Rossi', brand 'Nokia', type 'Cellulare'; number 42, the
    // next cards of a test the numbers after it (no two cards share one).
    long long schedaCompleta(const QString& altreColonne = QString(), const QString& altriValori = QString())
    {
        const long long cliente = db().insertGetId(QStringLiteral(
            "Insert Into TClienti (NomeCognome, Indirizzo, Citta, Prov, Cap, PIVA, CodFis, NumeroTelefono, TelFisso, Email) Values "
            "('Mario Rossi', 'Via Roma 1', 'Torino', 'TO', '10100', '01234567890', 'RSSMRA80A01L219X', '3331234567', "
            "'011555666', 'mario@example.com')"));
        database().exec("Insert Into TMarche (Codice, Marca) Values (5, 'Nokia')");
        database().exec("Delete From TTipiApparecchi Where Codice = 7");
        database().exec("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (7, 'Smartphone')");
        QString colonne = QStringLiteral(
            "NumeroScheda, ID_Cliente, Cod_Marca, Cod_TipoApparecchio, Modello, SerialNumber, AccessoriConsegnati, "
            "StatoGenerale, DifettoSegnalato, DescrizioneRiparazione, NoteStampa, DataIngresso, DataRiparazione, "
            "DataRiconsegna, DataPrevRip, CostoAddebitato, AccontoRiparazione, NomeOperatore");
        QString valori = QStringLiteral(
            "%1, 'Lumia 800', 'SN123', 'Caricabatterie', 'Graffiato', 'Non si accende', 'Sostituito connettore', 'Pronto', "
            "#2024-03-05#, #2024-03-08#, #2024-03-09#, #2024-03-12#, 1250.5, 20, 'Luca'")
                             .arg(QStringLiteral("%1, %2, 5, 7").arg(42 + schede_++).arg(cliente));
        if (!altreColonne.isEmpty()) {
            colonne += QStringLiteral(", ") + altreColonne;
            valori += QStringLiteral(", ") + altriValori;
        }
        return db().insertGetId(QStringLiteral("Insert Into TApparecchi (%1) Values (%2)").arg(colonne, valori));
    }

    // The report's pages written to PDF and read back as text, one entry per page. The
    // typographic ligatures the text layout puts in ("ffi") are read back as their letters.
    QStringList pagine(const report::Document& doc, bool layout = false)
    {
        const QString pdf = dir_.filePath(QStringLiteral("stampa%1.pdf").arg(++pdf_));
        report::writePdf(doc, pdf);
        QStringList p = layout ? report::test::pdfText(pdf, true).split(u'\f', Qt::SkipEmptyParts) : report::test::pdfPages(pdf);
        for (QString& t : p)
            t = t.normalized(QString::NormalizationForm_KC);
        return p;
    }
    // The barcodes of each half of a page, top first (identical symbols in one picture are
    // read as one).
    static QStringList codiciPerMeta(const report::Document& doc, int pagina = 0)
    {
        const QImage img = report::renderPage(doc, pagina, 300);
        const int meta = img.height() / 2;
        return report::test::decodeBarcodes(img.copy(0, 0, img.width(), meta))
            + report::test::decodeBarcodes(img.copy(0, meta, img.width(), img.height() - meta));
    }
    QString ultimoPdf() const { return dir_.filePath(QStringLiteral("stampa%1.pdf").arg(pdf_)); }
    QString cartella() { return database().install().root(); }

    QTemporaryDir dir_;
    int pdf_ = 0;
    int schede_ = 0;
};

} // namespace fx::test
