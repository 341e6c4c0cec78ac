// The job card on a 1366 × 768 screen: every tab fits without scrolling and no box is wider
// than what it holds. The views are saved in impaginazione/ for a person to look at.
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Twips.h"
#include "testsupport/Impaginazione.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace fx;
using namespace fx::jobcard;

namespace {

class JobCardLayout : public prova::DatabaseScheda {
protected:
    void TearDown() override { frame::Finestre::azzera(); }
    std::unique_ptr<frmScheda> apri()
    {
        frame::Contesto& contesto = frame::ContestoProgramma();
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
        auto f = std::make_unique<frmScheda>(contesto, frame::ParametriScheda{0});
        f->Form_Load();
        // The size the card opens with on a screen of that size: the test screen is smaller.
        f->resize(f->sizeHint());
        return f;
    }
};

struct Caso {
    const char* nome;
    // What the database or the operator puts in before the views are taken.
    std::function<void(const test::TestDatabase&)> dati;
    std::function<void(frmScheda&)> prima;
};

TEST_P(JobCardLayout, EveryTabFitsTheScreenAndItsBoxesTheirContent)
{
    const Caso casi[] = {
        {"scheda_nuova", [](const test::TestDatabase&) {}, [](frmScheda&) {}},
        // The longest texts the lists can hold, the quality-control grid and the hidden
        // commands shown.
        {"scheda_piena",
            [](const test::TestDatabase& c) {
                c.exec(QStringLiteral("Insert Into TStatoRip (ID, DescrBreve, StatoRiparazione) Values (99, 'RIPARATO', '%1')")
                           .arg(QString(50, u'W')));
                c.exec(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (99, '%1')").arg(QString(50, u'M')));
                c.exec(QStringLiteral(
                    "Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (1, 'Audio', True)"));
            },
            [](frmScheda& f) {
                prova::controllo<QCheckBox>(f, QStringLiteral("chkAttivaCQ"))->click();
                for (const char* nome : {"cmdScopriNoteInterne", "cmdReinviareInFatturazione", "lblRiportatoInNote"})
                    prova::controllo<QWidget>(f, QString::fromLatin1(nome))->show();
                auto* stati = prova::controllo<QComboBox>(f, QStringLiteral("cboStatoRip"));
                stati->setCurrentIndex(stati->count() - 1);
            }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        caso.dati(database());
        auto f = apri();
        caso.prima(*f);
        const QStringList p = test::problemiImpaginazione(f.get(), QString::fromLatin1(caso.nome));
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
        EXPECT_EQ(prova::controllo<QTabWidget>(*f, QStringLiteral("SSTab1"))->count(), 8);
    }
}

// The checklist is shown by its switch after the window is on screen: its description takes
// its share of the width the grid gets from the layout then, and again when the window grows.
TEST_P(JobCardLayout, TheChecklistDescriptionTakesItsShareOfTheGridAsShown)
{
    database().exec(
        QStringLiteral("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (1, 'Audio', True)"));
    auto f = apri();
    f->show();
    auto* schede = prova::controllo<QTabWidget>(*f, QStringLiteral("SSTab1"));
    schede->setCurrentIndex(schede->count() - 1);
    QApplication::processEvents();
    prova::controllo<QCheckBox>(*f, QStringLiteral("chkAttivaCQ"))->click();
    QApplication::processEvents();
    auto* griglia = prova::controllo<ui::Grid>(*f, QStringLiteral("FGCQ"));
    const auto controlla = [&](const char* quando) {
        const int larghezza = griglia->gridWidthTwips();
        EXPECT_GT(ui::twipsToPixelsX(larghezza), f->width() / 2) << quando;
        EXPECT_EQ(griglia->colWidth(2), int(std::lround(larghezza * 0.7))) << quando;
    };
    controlla("shown");
    f->resize(f->width(), f->height() + 40);
    f->resize(f->width() + 200, f->height());
    QApplication::processEvents();
    controlla("grown");
}

// On a larger screen the spare-part grid takes the room the window gains; the boxes keep
// the width of what they hold and the text areas their lines.
TEST_P(JobCardLayout, OnALargerScreenTheGridTakesTheRoom)
{
    auto f = apri();
    f->show();
    auto* schede = prova::controllo<QTabWidget>(*f, QStringLiteral("SSTab1"));
    schede->setCurrentIndex(2);
    QApplication::processEvents();
    auto* griglia = prova::controllo<ui::Grid>(*f, QStringLiteral("FG"));
    auto* totale = prova::controllo<QLineEdit>(*f, QStringLiteral("txtTotDoc"));
    auto* note = prova::controllo<QWidget>(*f, QStringLiteral("txtNoteStampa"));
    const QSize prima = griglia->size();
    const int totalePrima = totale->width();
    const int notePrima = note->height();
    f->resize(f->size() + QSize(400, 300));
    QApplication::processEvents();
    EXPECT_EQ(griglia->width() - prima.width(), 400);
    EXPECT_EQ(griglia->height() - prima.height(), 300);
    EXPECT_EQ(totale->width(), totalePrima);
    schede->setCurrentIndex(4);
    QApplication::processEvents();
    EXPECT_EQ(note->height(), notePrima);
}

// The Tab key goes through the card in the order of its controls, tab after tab, whatever
// column or frame holds them.
TEST_P(JobCardLayout, TheTabKeyFollowsTheOrderOfTheCard)
{
    auto f = apri();
    QStringList catena;
    for (QWidget* w = f->nextInFocusChain(); w != f.get(); w = w->nextInFocusChain())
        if (!w->objectName().isEmpty())
            catena << w->objectName();
    const char* const ordine[] = {"txtNumScheda", "txtDataIngresso", "txtDataRiconsegna", "txtDataRiparazione", "txtDataPrevRip",
        "txtDataOrdine", "txtNumOrdine", "cboStatoRip", "chkInGaranzia", "chkRiparazioneInSede", "chkRiconsegnato",
        "chkRipaPagamento", "chkConsegnatoSenzaDoc", "chkisFarePreventivo", "cmdSendSms", "optTipoDocumento_0",
        "optTipoDocumento_2", "txtNumeroDocumento", "txtDataDocAcquisto", "txtAttachment_3", "cmdSfogliaAttachment_3",
        "cmdEliminaAttachment_3", "cboTipoApparecchio", "cmdGestioneApparecchi", "cboMarca", "cmdGestioneMarchi", "txtModello",
        "txtSerialNumber", "txtSerialNumber2", "txtAccessoriConsegnati", "txtStatoGenerale", "txtDifettoSegnalato",
        "txtRiparazioneRichiesta", "txtGruppo", "cboNomeOperatore", "txtUbicazione", "cmdCercaLocazione", "cmdGestioneUbicazioni",
        "chkEsameTecnico", "chkArchivioFoto", "txtAttachment_0", "txtAttachment_1", "txtAttachment_2", "cmdEliminaAttachment_2",
        "txtCodBarre", "cmdGenera", "cmdCodBarreFromImei", "txtTestoLiberoSuEtich", "chkNoAnteprimaEtichetta",
        "cmdStampaEtichetta", "txtDescrizioneRiparazione", "cmdCercaLavorazione", "cmdGestioneLavorazioni", "txtNonConformita",
        "txtSerialNumber3", "txtTecnicoCheHaConcluso", "txtNoteSullaRiparazione", "txtAttachment_4", "lstCodiciRicambi",
        "cmdCopyMemoryRicambio", "FG", "txtListinoPredefinito", "txtTotDoc", "cmdCercaArticoli", "cmdEliminaRiga",
        "cmdArchivioRicambi", "txtCostoSubito", "txtCostoAddebitato", "txtCostoPreventivo", "txtDataPreventivo",
        "txtAccontoRiparazione", "txtRifDocRic", "chkDaFatturare", "chkFatturaEseguita", "txtCommittente", "cmdSelezCommittente",
        "cmdGestioneCommittenti", "txtRifDDTUscitaComm", "txtRifDDTEntrataComm", "txtID_CentroAss", "cmdCercaCentroAssistenza",
        "cmdGestioneCentriAss", "txtRifDDTUscita", "txtRifDDTEntrata", "txtNoteStampa", "txtNoteInterne", "cmdScopriNoteInterne",
        "txtCodicePIN", "txtCodiceSblocco", "txtAttachment_5", "txtSost_MarcaModello", "txtSost_SerialNumber",
        "txtSost_StatoGenerale", "cmdAppCortesiaNote", "txtCliente_NomeCognome", "txtCliente_Indirizzo", "txtCliente_Citta",
        "txtCliente_NumeroTelefono", "txtCliente_TelFisso", "txtCliente_Email", "cmdSelezCliente", "cmdInserisciCliente",
        "cmdModificaCliente", "cmdTogliCliente", "cmdGestioneClienti", "txtComunicazioni", "cmdInserisciDataOra",
        "cmdEmailDaModelloCliente", "cmdEmailDaModelloCentroEsterno", "chkAttivaCQ", "FGCQ", "cmdStampa", "cmdSalva",
        "cmdChiudi"};
    qsizetype prima = -1;
    QString precedente;
    for (const char* nome : ordine) {
        const qsizetype qui = catena.indexOf(QString::fromLatin1(nome));
        ASSERT_GE(qui, 0) << nome << " is not in the focus chain";
        EXPECT_GT(qui, prima) << nome << " comes before " << precedente.toStdString();
        prima = qui;
        precedente = QString::fromLatin1(nome);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, JobCardLayout, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
