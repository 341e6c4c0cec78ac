#pragma once
// Test fixture of the printed cards: a database at the current schema on each engine, a
// card with its customer, brand, type and principal (or every column of them at its full
// size), and the report read back from its PDF.
#include "platform/report/Output.h"
#include "platform/report/Render.h"
#include "platform/report/ReportTestSupport.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ValoriAlLimite.h"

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
            "Insert Into TClienti (NomeCognome, Indirizzo, Citta, Prov, Cap, PIVA, CodFis, NumeroTelefono, TelFisso, Email) "
            "Values "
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

    // A card with every column the prints read at its full size, from the schema description
    // (texts in words, so that a box that breaks its lines shows them whole where it has the
    // room): the card, its customer, brand, device type and principal, and the settings'
    // texts. The keys name the rows the card links to.
    long long schedaPiena()
    {
        const long long id = schedaCompleta(QStringLiteral("Cod_Committente"), QStringLiteral("3"));
        database().exec("Insert Into TCommittenti (Codice, Committente) Values (3, 'x')");
        const auto idDi = [&](const char* tabella, int codice) {
            return db()
                .scalar(QStringLiteral("Select ID From %1 Where Codice = ?").arg(QString::fromLatin1(tabella)), {Value(codice)})
                .toInt();
        };
        const auto pieni
            = [&](const char* tabella, long long riga, const std::vector<test::Eccezione>& eccezioni, bool soloTesti = false) {
                  auto valori = test::valoriAlLimite(QString::fromLatin1(tabella), eccezioni, test::Testi::AParole);
                  if (soloTesti)
                      std::erase_if(valori, [](const test::ValoreAlLimite& v) {
                          return v.genere != db::ColumnKind::Text && v.genere != db::ColumnKind::Memo;
                      });
                  test::scriviValori(db(), QString::fromLatin1(tabella), riga, valori);
              };
        const Value cliente = db().scalar(QStringLiteral("Select ID_Cliente From TApparecchi Where ID = ?"), {Value(id)});
        pieni("TApparecchi", id,
            {{QStringLiteral("NumeroScheda"), QStringLiteral("a counter"), Value(test::Contatore9Cifre)},
                {QStringLiteral("ID_Cliente"), QStringLiteral("the card's customer"), cliente},
                {QStringLiteral("Cod_Marca"), QStringLiteral("the card's brand"), Value(5)},
                {QStringLiteral("Cod_TipoApparecchio"), QStringLiteral("the card's device type"), Value(7)},
                {QStringLiteral("Cod_Committente"), QStringLiteral("the card's principal"), Value(3)},
                {QStringLiteral("TipoDocAcquisto"), QStringLiteral("one of the options: N, S or F"), Value(QStringLiteral("F"))},
                {QStringLiteral("CodiceBarreEtich"), QStringLiteral("an EAN-13 code"), Value(QStringLiteral("8001234000017"))}});
        pieni("TClienti", cliente.toInt(), {});
        pieni("TMarche", idDi("TMarche", 5), {{QStringLiteral("Codice"), QStringLiteral("the card's brand"), Value(5)}});
        pieni("TTipiApparecchi", idDi("TTipiApparecchi", 7),
            {{QStringLiteral("Codice"), QStringLiteral("the card's device type"), Value(7)}});
        pieni("TCommittenti", idDi("TCommittenti", 3),
            {{QStringLiteral("Codice"), QStringLiteral("the card's principal"), Value(3)},
                {QStringLiteral("ListinoVendita"), QStringLiteral("the price list applied: 1 to 5"), Value(5)}});
        // The settings' flags and numbers choose what prints: every part of the card shows.
        pieni("TImpostazioni", db().scalar(QStringLiteral("Select Min(ID) From TImpostazioni")).toInt(), {}, true);
        database().exec("Update TImpostazioni Set StampaCheckOnLine = True, StampaTecnicoRiparatore = True, "
                        "StampaNomeCommittente = True, UtilizzaNotePerStampaCQ = False, NascondiFirmaRitiro = False, "
                        "NascondiConsegnaPrevista = False, NascondiAcconto = False");
        return id;
    }
    // The report's pages written to PDF and read back as text, one entry per page. The
    // typographic ligatures the text layout puts in ("ffi") are read back as their letters.
    QStringList pagine(const report::Document& doc, bool layout = false)
    {
        const QString pdf = dir_.filePath(QStringLiteral("stampa%1.pdf").arg(++pdf_));
        report::writePdf(doc, pdf);
        QStringList p = layout ? report::test::pdfText(pdf, true).split(u'\f', Qt::SkipEmptyParts) : report::test::pdfPages(pdf);
        for (QString& t : p) t = t.normalized(QString::NormalizationForm_KC);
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
