// The printed cards with every value at its full size (texts at their columns' length, a card
// number of nine digits, amounts in the millions), printed to PDF and read back: a text is cut
// only where its box is fixed by the layout and the paper gives it no more room.
#include "main/cardprints/SchedaStampata.h"
#include "main/cardprints/StampeDiProva.h"
#include "main/cardprints/rptEtichetta.h"
#include "main/cardprints/rptRicevutaMini.h"
#include "main/cardprints/rptSchedaAssistenza.h"
#include "testsupport/StampeTagliate.h"

#include <set>

using namespace fx;
using namespace fx::joblist;

namespace {

// Italian words up to n characters, the last one whole.
QString pieno(int n)
{
    static const QStringList parole = QStringLiteral(
        "sostituito display e batteria originale controllo scheda madre connettore di ricarica pulizia "
        "ossidazione verifica tasti laterali altoparlante microfono fotocamera posteriore vetro")
                                          .split(u' ');
    QString t;
    for (int i = 0;; ++i) {
        const QString p = parole[i % parole.size()];
        if (t.size() + (t.isEmpty() ? 0 : 1) + p.size() > n)
            return t.leftJustified(n, u'x', true);
        t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + p;
    }
}

// The controls a list of cut texts names.
std::set<std::string> controlli(const QStringList& tagliati)
{
    std::set<std::string> r;
    for (const QString& t : tagliati) r.insert(t.section(u',', 1).section(u':', 0, 0).trimmed().toStdString());
    return r;
}

class StampeIntere : public test::StampeDiProva {
protected:
    // A card with every printed column at its full size.
    long long schedaPiena()
    {
        const long long id = schedaCompleta(QStringLiteral("Cod_Committente"), QStringLiteral("3"));
        database().exec(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (3, '%1')").arg(pieno(50)));
        const auto s = [](int n) { return QStringLiteral("'%1'").arg(pieno(n)); };
        database().exec(QStringLiteral("Update TApparecchi Set NumeroScheda = 999999999, Modello = %1, SerialNumber = %2, "
                                       "AccessoriConsegnati = %3, StatoGenerale = %3, DifettoSegnalato = %3, "
                                       "DescrizioneRiparazione = %3, NonConformita = %3, NoteStampa = %3, NomeOperatore = %1, "
                                       "CostoAddebitato = 9999999.99, AccontoRiparazione = 9999999.99, "
                                       "CostoPreventivo = 9999999.99, NumeroDocAcquisto = %4, isInGaranzia = True, "
                                       "TipoDocAcquisto = 'F', DataDocAcquisto = #2024-12-28# Where ID = %5")
                            .arg(s(50), QStringLiteral("'%1'").arg(QString(50, u'9')), s(255), s(255))
                            .arg(id));
        database().exec(QStringLiteral("Update TClienti Set NomeCognome = %1, Indirizzo = %1, Citta = %1, NumeroTelefono = %1, "
                                       "Email = %1")
                            .arg(s(50)));
        database().exec(QStringLiteral("Update TMarche Set Marca = %1").arg(s(50)));
        database().exec(QStringLiteral("Update TTipiApparecchi Set TipoApparecchio = %1").arg(s(50)));
        database().exec(QStringLiteral("Update TImpostazioni Set StampaCheckOnLine = True, StampaTecnicoRiparatore = True, "
                                       "StampaNomeCommittente = True, AvvisoControllaStatoRiparazione = %1, "
                                       "InfoSchedaManut = %2, IndirizzoTelScheda = %2")
                            .arg(s(255), s(1000)));
        return id;
    }
    QStringList tagliati(const report::Document& doc)
    {
        return test::testiTagliati(doc, dir_.filePath(QStringLiteral("intera%1.pdf").arg(++stampe_)));
    }
    int stampe_ = 0;
};

// An ordinary card (an estimate in the thousands among its values) prints every text whole.
TEST_P(StampeIntere, AnOrdinaryCardPrintsEveryTextWhole)
{
    database().exec("Update TImpostazioni Set IndirizzoTelScheda = 'Riparazioni Po - Via Po 2', InfoSchedaManut = "
                    "'Condizioni del servizio', StampaCheckOnLine = True, AvvisoControllaStatoRiparazione = "
                    "'Controlla lo stato della riparazione sul nostro sito'");
    const long long id = schedaCompleta(QStringLiteral("CostoPreventivo, DataPreventivo, isInGaranzia, TipoDocAcquisto, "
                                                       "NumeroDocAcquisto, DataDocAcquisto, isEsameTecnico, NonConformita"),
        QStringLiteral("1250.5, #2024-03-06#, True, 'F', 'A12', #2024-01-15#, True, 'Vetro rotto'"));
    for (const VarianteScheda v : {VarianteScheda::Principale, VarianteScheda::Vista}) {
        rptSchedaAssistenza r(db(), cartella(), v);
        r.setScheda(id, 2);
        const QStringList t = tagliati(r.run());
        EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
    }
    rptRicevutaMini m(db());
    m.setScheda(id, 2);
    const QStringList t = tagliati(m.run());
    EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
}

// At its full size a card is cut only in the boxes the half-A4 band fixes: one line for a
// name, two or three for a description, an amount's place before the next caption. The
// card number's titles, the dates and the flags show whole.
TEST_P(StampeIntere, AFullSizeCardIsCutOnlyInTheBoxesTheLayoutFixes)
{
    const long long id = schedaPiena();
    const std::set<std::string> fissi{"fldAccessoriConsegnati", "fldCitta", "fldClienteCommittente", "fldCostoAddebitato",
        "fldCostoPreventivo", "fldDescrizioneRiparazione", "fldDocAcquisto", "fldEmail", "fldIndirizzo", "fldMarcaModello",
        "fldNomeCognome", "fldNonConformita", "fldNoteStampa", "fldNumeroSeriale", "fldStatoGenerale",
        "fldTecnicoRiparatore", "fldTelefono", "fldTipoApparecchio", "lblIndirizzoTel"};
    for (const VarianteScheda v : {VarianteScheda::Principale, VarianteScheda::Vista}) {
        rptSchedaAssistenza r(db(), cartella(), v);
        r.setScheda(id, 2);
        const QStringList t = tagliati(r.run());
        std::set<std::string> attesi = fissi;
        // The main program's notice is the setting's text, the opener's a short sentence.
        if (v == VarianteScheda::Principale)
            attesi.insert("lblControllaStatoRiparazioneSito");
        EXPECT_EQ(controlli(t), attesi) << t.join(u'\n').toStdString();
    }
}

// The small receipt at its full size: its "Scheda N." title keeps a nine-digit card number on
// both copies, the fixed boxes cut as the job sheet's do.
TEST_P(StampeIntere, TheSmallReceiptShowsANineDigitCardNumberWhole)
{
    const long long id = schedaPiena();
    rptRicevutaMini m(db());
    m.setScheda(id, 2);
    const report::Document doc = m.run();
    const QStringList t = tagliati(doc);
    EXPECT_EQ(controlli(t).count("lblSchedaManutenzione"), 0u) << t.join(u'\n').toStdString();
    const QStringList p = pagine(doc);
    ASSERT_EQ(p.size(), 1);
    // The text read back puts the title's first word on a line of its own beside the
    // heading: the number is whole on each copy.
    EXPECT_EQ(p[0].count(QStringLiteral("N. 999999999")), 2) << p[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, StampeIntere, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
