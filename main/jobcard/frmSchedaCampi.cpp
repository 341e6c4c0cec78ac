// What the job card's tabs ask of the window (SchedaAperta): the card's data shown again,
// the lookups and master-data windows, the e-mails and the quality-control checklist.
#include "main/jobcard/frmScheda.h"

#include "main/jobcard/ControlloQualita.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/NotificheScheda.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/SchedaTabAnnotazioni.h"
#include "main/jobcard/SchedaTabCliente.h"
#include "main/jobcard/SchedaTabControlloQualita.h"
#include "main/jobcard/SchedaTabIngresso.h"

#include "components/lookup/ZoomGenerale.h"
#include "main/frame/Avvio.h"
#include "main/frame/Satelliti.h"
#include "main/frame/SysRoutines.h"
#include "main/notices/email/frmSendEmail.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Kit.h"
#include "shared/Sistema.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace fx::jobcard {

void frmScheda::mostraCampi(const DatiScheda& d, std::initializer_list<QLatin1StringView> nomiCampi)
{
    const bool caricamento = blnCaricamento;
    blnCaricamento = true;
    bool documentoCambiato = false;
    for (QLatin1StringView nome : nomiCampi) {
        const QString n(nome);
        if (const auto it = d.testi.find(n); it != d.testi.end()) {
            // The unload document is dated with the repair date and annotated with the repair
            // description: the window writing either on the operator's command rewrites it.
            if ((nome == nomi::txtDataRiparazione || nome == nomi::txtDescrizioneRiparazione) && campi_.text(n) != it->second)
                documentoCambiato = true;
            campi_.setText(n, it->second);
        }
        if (const auto it = d.tag.find(n); it != d.tag.end())
            campi_.setTag(n, it->second);
    }
    blnCaricamento = caricamento;
    if (documentoCambiato && !caricamento)
        ricambi_.blnRicambiModificati = true;
}

void frmScheda::richiamaTutto(long long id)
{
    DatiScheda d = leggiDati();
    richiamaScheda(*conn_, d, id, imp_, QDate::currentDate(), profilo_);
    blnCaricamento = true;
    mostraDati(d);
    ingresso_->statoPredefinito();
    dati_.righeCQ = d.righeCQ;
    // The repair date and description changed: the unload document follows at the save.
    ricambi_.blnRicambiModificati = true;
    blnCaricamento = false;
    ui::MsgBox(
        QStringLiteral("Attenzione: modificare opportunamente i campi precompilati."), ui::OkOnly, QStringLiteral("Attenzione"));
    ingresso_->txtDifettoSegnalato->setFocus();
}

void frmScheda::svuotaCollegamento(QLineEdit* box)
{
    box->clear();
    ui::setTag(box, QStringLiteral("0"));
    SegnaModificato();
}

void frmScheda::CaricaTestCQ()
{
    if (!cq_ || !cq_->chkAttivaCQ->isChecked())
        return;
    cq_->mostraGriglia(true);
    const QComboBox* tipi = ingresso_->cboTipoApparecchio;
    std::optional<long long> tipo;
    if (tipi->currentIndex() >= 0)
        tipo = tipi->currentData().toLongLong();
    const long long numero = ui::tag(ingresso_->txtNumScheda).toLongLong();
    dati_.righeCQ = jobcard::CaricaTestCQ(*conn_, IDScheda != 0, numero, tipo);
    cq_->riempi(dati_.righeCQ);
}

// --- Linked master data ------------------------------------------------------------------

void frmScheda::ricerca(Ricerca r)
{
    frame::Intercetta([&] {
        const DefinizioneRicerca& definizione = definizioneRicerca(r);
        // The opener lists its own customer columns.
        const QString elenco = r == Ricerca::Cliente && !profilo_.elencoClienti.isEmpty() ? profilo_.elencoClienti
                                                                                           : definizione.elenco;
        const QString scelta = lookup::scegliCodice(contesto_.StrConnessioneCorrente, elenco, definizione.titolo);
        if (!scelta.isEmpty()) {
            DatiScheda d = leggiDati();
            applicaScelta(*conn_, d, r, scelta);
            switch (r) {
            case Ricerca::Cliente:
                cliente_->mostraCliente(d);
                break;
            case Ricerca::Committente:
                mostraCampi(d, {nomi::txtCommittente});
                break;
            case Ricerca::CentroAssistenza:
                mostraCampi(d, {nomi::txtID_CentroAss});
                break;
            case Ricerca::Ubicazione:
                mostraCampi(d, {nomi::txtUbicazione});
                break;
            case Ricerca::Lavorazione:
                mostraCampi(d, {nomi::txtDescrizioneRiparazione});
                break;
            }
        }
        if (!scelta.isEmpty() || definizione.segnaSempre)
            SegnaModificato();
    });
}

bool frmScheda::descrizioni(const frame::ParametriDescrizioni& p)
{
    if (!frame::Finestre::mostraDescrizioni(p)) {
        ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
        return false;
    }
    return true;
}

void frmScheda::avviaEditor(frame::Comando programma, const QString& strConn)
{
    frame::Finestre::avviaSatellite(programma, strConn, contesto_.CartellaProgramma);
}

// --- Notices ------------------------------------------------------------------------------

void frmScheda::ComponiEmail(const QString& tipo)
{
    frame::Intercetta([&] {
        const EmailRapida e = jobcard::ComponiEmail(
            *conn_, tipo, [this](const QString& nome) { return campi_.text(nome); },
            [this](const QString& nome) { return tagCollegamento(campi_.control(nome)); }, profilo_.emailConPreventivo);
        shared::ApriEmail(this, e.destinatario, e.oggetto, e.corpo);
    });
}

void frmScheda::emailDaModello(const QString& tipo, const QString& primoDestinatario)
{
    email::frmSendEmail finestra(contesto_.StrConnessioneCorrente, frame::oUtilFunctions(), this);
    finestra.TipoDestinatario = tipo;
    finestra.PrimoDestinatario = primoDestinatario;
    finestra.CampiDatiDinanici = jobcard::CampiModelloEmail(
        [this](const QString& nome) { return campi_.text(nome); }, annotazioni_->txtNoteInterne->isHidden());
    finestra.exec();
}

} // namespace fx::jobcard
