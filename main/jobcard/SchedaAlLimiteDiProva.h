#pragma once
// A job card for the round trips of the windows that load and save one (the job card, the
// opener): every column of TApparecchi at its full size by the schema description, the keys
// of its lists and lookups naming rows that exist, as the windows that chose them left them.
#include "main/jobcard/SchedaCore.h"
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"

#include "platform/db/Connection.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/ValoriAlLimite.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace fx::jobcard::prova {

inline std::pair<long long, std::vector<test::ValoreAlLimite>> schedaAlLimite(db::Connection& cn)
{
    cn.execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (3, 'Nokia')"));
    const long long cliente = cn.insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Mario Rossi')"));
    const long long centro = cn.insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro')"));
    cn.execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (4, 'Alfa')"));
    const long long id = cn.insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (1)"));
    const std::vector<test::Eccezione> eccezioni = {
        {QStringLiteral("NumeroScheda"), QStringLiteral("a counter"), Value(test::Contatore9Cifre)},
        {QStringLiteral("ID_Cliente"), QStringLiteral("the customer chosen"), Value(cliente)},
        {QStringLiteral("Cod_Marca"), QStringLiteral("chosen from the brands' list"), Value(3)},
        {QStringLiteral("Cod_TipoApparecchio"), QStringLiteral("chosen from the device types' list"), Value(1)},
        {QStringLiteral("ID_StatoRip"), QStringLiteral("chosen from the repair states' list"), Value(2)},
        {QStringLiteral("ID_CentroAss"), QStringLiteral("the service centre chosen"), Value(centro)},
        {QStringLiteral("Cod_Committente"), QStringLiteral("the principal chosen"), Value(4)},
        {QStringLiteral("Cod_Ubicazione"), QStringLiteral("no place chosen"), Value(0)},
        {QStringLiteral("TipoDocAcquisto"), QStringLiteral("one of the options: N, S or F"), Value(QStringLiteral("F"))},
        {QStringLiteral("NomeOperatore"), QStringLiteral("chosen from the operators' list"), Value(QString())},
        {QStringLiteral("CodiceBarreEtich"), QStringLiteral("an EAN-13 code no other card holds"),
            Value(QStringLiteral("8001234000017"))},
        {QStringLiteral("DataUltCambiaStato"), QStringLiteral("the time the state last changed, written by the save")},
        {QStringLiteral("CodicePIN"), QStringLiteral("a secret, sealed anew by every save")},
        {QStringLiteral("CodiceSblocco"), QStringLiteral("a secret, sealed anew by every save")},
        // The references' texts stand beside the documents' keys: no document chosen.
        {QStringLiteral("ID_UltDDTEntrata"), QStringLiteral("the transport document's key: none"), Value(0)},
        {QStringLiteral("ID_UltDDTUscita"), QStringLiteral("the transport document's key: none"), Value(0)},
        {QStringLiteral("ID_UltDDTEntrataComm"), QStringLiteral("the transport document's key: none"), Value(0)},
        {QStringLiteral("ID_UltDDTUscitaComm"), QStringLiteral("the transport document's key: none"), Value(0)},
    };
    auto valori = test::valoriAlLimite(QStringLiteral("TApparecchi"), eccezioni);
    test::scriviValori(cn, QStringLiteral("TApparecchi"), id, valori);
    return {id, valori};
}

// Each text column the window's set of columns loads, one past its limit in its own box:
// "Salva" shows the database's refusal of that column and writes nothing; the window stays
// usable for the next one.
inline void testiOltreRifiutati(frmScheda& f, db::Connection& cn, const std::vector<test::ValoreAlLimite>& valori,
    InsiemeColonne insieme, ui::DialogScript& dialoghi)
{
    const auto prima = test::righeDi(cn, QStringLiteral("TApparecchi"));
    int provati = 0;
    for (const ColonnaScheda& col : colonne()) {
        if (!col.in(insieme) || col.sorgente == Sorgente::Tag || col.conversione != Conversione::Testo)
            continue;
        const test::ValoreAlLimite* v = nullptr;
        for (const test::ValoreAlLimite& x : valori)
            if (x.colonna.compare(col.colonna, Qt::CaseInsensitive) == 0 && !x.oltre.isEmpty())
                v = &x;
        QWidget* w = f.findChild<QWidget*>(col.controllo);
        auto* riga = qobject_cast<QLineEdit*>(w);
        auto* area = qobject_cast<QPlainTextEdit*>(w);
        if (!v || (!riga && !area))
            continue; // a list's or an option's value, or a column the round trip leaves out
        SCOPED_TRACE(col.colonna.toStdString());
        ++provati;
        const auto metti = [&](const QString& t) { riga ? riga->setText(t) : area->setPlainText(t); };
        metti(v->oltre.toString());
        f.SegnaModificato();
        const std::size_t messaggi = dialoghi.messages().size();
        controllo<QPushButton>(f, QStringLiteral("cmdSalva"))->click();
        QCoreApplication::processEvents();
        // One box, the database's refusal naming this column.
        EXPECT_EQ(dialoghi.messages().size(), messaggi + 1);
        if (dialoghi.messages().size() > messaggi) {
            EXPECT_TRUE(test::rifiutoMostrato(dialoghi.messages()[messaggi], QStringLiteral("TApparecchi"), col.colonna));
        }
        EXPECT_EQ(test::righeDi(cn, QStringLiteral("TApparecchi")), prima);
        metti(v->pieno.toString());
    }
    EXPECT_GT(provati, 0);
}

} // namespace fx::jobcard::prova
