// The job card window's field reactions and its linked master data (customer, principal,
// service centre, location, repair descriptions, device types and brands).
#include "main/jobcard/frmScheda.h"

#include "main/jobcard/CampiScheda.h"
#include "main/jobcard/ControlloQualita.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/SchedaTabAnnotazioni.h"
#include "main/jobcard/SchedaTabCliente.h"
#include "main/jobcard/SchedaTabComunicazioni.h"
#include "main/jobcard/SchedaTabControlloQualita.h"
#include "main/jobcard/SchedaTabIngresso.h"
#include "main/jobcard/SchedaTabRiparazione.h"
#include "main/jobcard/SchedaTabVarie.h"

#include "components/lookup/ZoomGenerale.h"
#include "main/frame/Errori.h"
#include "main/frame/Satelliti.h"
#include "main/frame/frmCliente.h"
#include "main/frame/frmClientiElenco.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "shared/Sistema.h"
#include "shared/SqlLiterals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::jobcard {

namespace {

void impostaTesto(QWidget* w, const QString& testo)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(testo);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(testo);
}

} // namespace

void frmScheda::mostraCampi(const DatiScheda& d, std::initializer_list<QLatin1StringView> campi)
{
    const bool caricamento = blnCaricamento;
    blnCaricamento = true;
    for (QLatin1StringView nome : campi) {
        const QString n(nome);
        QWidget* w = ctl(n);
        if (const auto it = d.testi.find(n); it != d.testi.end())
            impostaTesto(w, it->second);
        if (const auto it = d.tag.find(n); it != d.tag.end())
            ui::setTag(w, it->second);
    }
    blnCaricamento = caricamento;
}

void frmScheda::mostraCliente(const DatiScheda& d)
{
    mostraCampi(d, {nomi::txtCliente_NomeCognome, nomi::txtCliente_Indirizzo, nomi::txtCliente_Citta, nomi::txtCliente_NumeroTelefono,
                    nomi::txtCliente_TelFisso, nomi::txtCliente_Email});
}

void frmScheda::cboStatoRip_Click()
{
    if (blnCaricamento)
        return;
    QComboBox* stati = ingresso_->cboStatoRip;
    if (stati->currentIndex() < 0)
        return;
    DatiScheda d = leggiDati();
    statoScelto(d, stati->currentText(), QDate::currentDate());
    mostraCampi(d, {nomi::txtDataRiparazione});
    SegnaModificato();
}

void frmScheda::cboTipoApparecchio_Click()
{
    if (blnCaricamento)
        return;
    QComboBox* tipi = ingresso_->cboTipoApparecchio;
    frame::Intercetta([&] {
        if (IDScheda != 0 && cq_) {
            const long long numero = ui::tag(ingresso_->txtNumScheda).toLongLong();
            if (haRisultatiCQ(*conn_, numero)) {
                if (ui::MsgBox(QStringLiteral("Cambiando il tipo di apparecchiatura, cancellerai i test di controllo qualità "
                                              "effettuati per questo apparecchio. Proseguire?"),
                               ui::YesNo, QStringLiteral("Conferma"))
                    == ui::MsgBoxResult::No) {
                    blnCaricamento = true;
                    tipi->setCurrentIndex(intTipoPrecedente_);
                    blnCaricamento = false;
                    return;
                }
                cancellaRisultatiCQ(*conn_, numero);
            }
        }
        intTipoPrecedente_ = tipi->currentIndex();
        CaricaTestCQ();
        SegnaModificato();
    });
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
    riempiCQ(dati_.righeCQ);
}

void frmScheda::chkAttivaCQ_Click()
{
    if (blnCaricamento || !cq_)
        return;
    if (cq_->chkAttivaCQ->isChecked()) {
        cq_->mostraGriglia(true);
        cq_->FGCQ->setRow(0);
    } else {
        cq_->FGCQ->hide();
    }
    frame::Intercetta([&] { CaricaTestCQ(); });
}

void frmScheda::chkRiconsegnato_Click()
{
    SegnaModificato();
    if (blnCaricamento)
        return;
    DatiScheda d = leggiDati();
    riconsegnaCambiata(d, QDate::currentDate());
    mostraCampi(d, {nomi::txtDataRiconsegna});
}

void frmScheda::chkisFarePreventivo_Click()
{
    if (blnCaricamento)
        return;
    QPlainTextEdit* note = annotazioni_->txtNoteStampa;
    if (!ingresso_->chkisFarePreventivo->isChecked())
        note->setPlainText(noteSenzaPreventivo(note->toPlainText()));
    else if (ui::MsgBox(QStringLiteral("Inserire nelle note?"), ui::YesNo, QStringLiteral("Annotazione Preventivo"))
             == ui::MsgBoxResult::Yes)
        note->setPlainText(noteConPreventivo(note->toPlainText()));
}

void frmScheda::chkDaFatturare_Click()
{
    if (blnCaricamento || !varie_->chkDaFatturare)
        return;
    if (varie_->chkDaFatturare->isChecked() && varie_->chkFatturaEseguita->isChecked())
        varie_->cmdReinviareInFatturazione->show();
}

void frmScheda::cmdReinviareInFatturazione_Click()
{
    if (!varie_->chkFatturaEseguita)
        return;
    if (ui::MsgBox(QStringLiteral("La riparazione è già stata fatturata, la vuoi inviare in fatturazione di nuovo?"), ui::YesNo,
                   QStringLiteral("Conferma Rifatturazione"))
        != ui::MsgBoxResult::Yes)
        return;
    varie_->chkFatturaEseguita->setEnabled(true);
    varie_->chkFatturaEseguita->setChecked(false);
    SegnaModificato();
}

void frmScheda::cmdInserisciDataOra_Click()
{
    QPlainTextEdit* comunicazioni = comunicazioni_->txtComunicazioni;
    comunicazioni->setPlainText(comunicazioni->toPlainText() + timbroComunicazioni(QDateTime::currentDateTime()));
}

void frmScheda::txtSerialNumber_DblClick()
{
    if (!profilo_.serialeDaDataOra)
        return;
    QLineEdit* seriale = ingresso_->txtSerialNumber;
    switch (doppioClicSeriale(seriale->text())) {
    case DoppioClicSeriale::Niente:
        return;
    case DoppioClicSeriale::Chiedi:
        if (ui::MsgBox(QStringLiteral("Sostituire l'attuale codice seriale con uno nuovo?"), ui::YesNo, QStringLiteral("Conferma"))
            == ui::MsgBoxResult::No)
            return;
        break;
    case DoppioClicSeriale::Sostituisci:
        break;
    }
    seriale->setText(serialeDaDataOra(QDateTime::currentDateTime()));
}

void frmScheda::txtDataRiparazione_DblClick()
{
    ingresso_->txtDataRiparazione->setText(italian::formatDate(QDate::currentDate()));
    SegnaModificato();
}

void frmScheda::txtSerialNumberW_Changed()
{
    SegnaModificato();
    const QString seriale = ingresso_->txtSerialNumber->text();
    if (seriale.isEmpty())
        return;
    try {
        const std::vector<SchedaTrovata> trovate = schedeStessoSeriale(*conn_, seriale, IDScheda);
        if (trovate.empty())
            return;
        const long long ultima = trovate.back().id;
        if (conn_->scalar(QStringLiteral("Select CaricaTuttiDatiSchedaPrec From TImpostazioni")).toBool()) {
            ui::MsgBox(elencoSchede(trovate), ui::OkOnly, QStringLiteral("Attenzione"));
            if (ui::MsgBox(QStringLiteral("Vuoi richiamare tutti i dati dell'ultima scheda inserita?"), ui::YesNo,
                           QStringLiteral("Carica Dati Ultima Scheda"))
                == ui::MsgBoxResult::Yes)
                richiamaTutto(ultima);
        } else if (ui::MsgBox(QStringLiteral("Vuoi richiamare i dati cliente dalla scheda precedente?"), ui::YesNo,
                              QStringLiteral("Conferma"))
                   == ui::MsgBoxResult::Yes) {
            DatiScheda d = leggiDati();
            richiamaCliente(*conn_, d, ultima);
            blnCaricamento = true;
            scegliTipoEMarca(d);
            blnCaricamento = false;
            mostraCampi(d, {nomi::txtModello, nomi::txtCliente_NomeCognome, nomi::txtCliente_Indirizzo, nomi::txtCliente_Citta,
                            nomi::txtCliente_NumeroTelefono, nomi::txtCliente_TelFisso, nomi::txtCliente_Email});
        }
    } catch (const std::exception& e) {
        blnCaricamento = false;
        frame::MostraErrore(e);
    }
}

void frmScheda::richiamaTutto(long long id)
{
    DatiScheda d = leggiDati();
    richiamaScheda(*conn_, d, id, imp_, QDate::currentDate(), profilo_);
    blnCaricamento = true;
    mostraDati(d);
    ingresso_->cboStatoRip->setCurrentIndex(ingresso_->cboStatoRip->count() > 0 ? intStatoPredefinito : -1);
    dati_.righeCQ = d.righeCQ;
    // The repair date and description changed: the unload document follows at the save.
    ricambi_.blnRicambiModificati = true;
    intTipoPrecedente_ = ingresso_->cboTipoApparecchio->currentIndex();
    blnCaricamento = false;
    ui::MsgBox(QStringLiteral("Attenzione: modificare opportunamente i campi precompilati."), ui::OkOnly, QStringLiteral("Attenzione"));
    ingresso_->txtDifettoSegnalato->setFocus();
}

void frmScheda::txtSerialNumber2W_Changed()
{
    SegnaModificato();
    const QString seriale2 = ingresso_->txtSerialNumber2->text();
    if (seriale2.isEmpty())
        return;
    const bool letto = frame::Intercetta([&] {
        const std::vector<SchedaTrovata> trovate = schedeStessoSeriale(*conn_, seriale2, IDScheda, Seriale::Secondo);
        if (!trovate.empty())
            ui::MsgBox(elencoSchede(trovate), ui::OkOnly, QStringLiteral("Attenzione"));
    });
    if (!letto || seriale2 == ingresso_->txtSerialNumber->text() || seriale2 == strUltimoSeriale2)
        return;
    if (ui::MsgBox(QStringLiteral("Inserire il secondo numero di serie nelle note per la stampa?"), ui::YesNo, QStringLiteral("Conferma"))
        == ui::MsgBoxResult::Yes) {
        QPlainTextEdit* note = annotazioni_->txtNoteStampa;
        note->setPlainText(noteConSecondoSeriale(note->toPlainText(), seriale2));
    }
    strUltimoSeriale2 = seriale2;
}

void frmScheda::txtNumScheda_LostFocus()
{
    QLineEdit* box = ingresso_->txtNumScheda;
    const QString confermato = ui::tag(box);
    const CambioNumero cambio = cambioNumero(box->text(), confermato);
    if (cambio.esito == CambioNumero::Invariato)
        return;
    if (cambio.esito == CambioNumero::Ripristina
        || ui::MsgBox(QStringLiteral("Sicuro di voler cambiare il numero di scheda?"), ui::YesNo, QStringLiteral("Conferma"))
            == ui::MsgBoxResult::No) {
        box->setText(confermato);
        return;
    }
    bool libero = false;
    if (!frame::Intercetta([&] { libero = !numeroUsato(*conn_, cambio.numero, IDScheda); }))
        return;
    if (!libero) {
        ui::MsgBox(QStringLiteral("Esiste già una scheda con il numero inserito"), ui::Information, QStringLiteral("Errore"));
        box->setText(confermato);
        return;
    }
    // The save moves the card (and its quality-control results) to the new number and
    // confirms it in the tag; a new card takes the next free number instead.
    cmdSalva_Click();
}

void frmScheda::ControllaScontrino()
{
    frame::Intercetta([&] {
        const QString avviso =
            controllaScontrino(*conn_, ingresso_->txtNumeroDocumento->text(), ingresso_->txtDataDocAcquisto->text(), IDScheda);
        if (!avviso.isEmpty())
            ui::MsgBox(avviso, ui::Exclamation, QStringLiteral("Attenzione"));
    });
}

void frmScheda::txtCliente_NumeroTelefono_KeyDown()
{
    const QString numero = cliente_->txtCliente_NumeroTelefono->text();
    if (numero.isEmpty())
        return;
    frame::Intercetta([&] {
        DatiScheda d = leggiDati();
        const QString prima = d.tagDi(nomi::txtCliente_NomeCognome);
        if (const auto id = clientePerCellulare(*conn_, numero))
            d.tag[nomi::txtCliente_NomeCognome] = QString::number(*id);
        caricaCliente(*conn_, d);
        mostraCliente(d);
        if (d.tagDi(nomi::txtCliente_NomeCognome) != prima)
            SegnaModificato();
    });
}

void frmScheda::svuotaCollegamento(QLineEdit* box)
{
    box->clear();
    ui::setTag(box, QStringLiteral("0"));
    SegnaModificato();
}

bool frmScheda::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut: {
        // A message box or another window taking the focus is not the operator leaving the box.
        const auto motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason || blnCaricamento)
            break;
        if (watched == ingresso_->txtNumScheda)
            txtNumScheda_LostFocus();
        else if (watched == ingresso_->txtDataDocAcquisto || watched == ingresso_->txtNumeroDocumento)
            ControllaScontrino();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (watched == ingresso_->txtSerialNumber)
            txtSerialNumber_DblClick();
        else if (watched == ingresso_->txtDataRiparazione)
            txtDataRiparazione_DblClick();
        break;
    case QEvent::KeyPress: {
        const int tasto = static_cast<QKeyEvent*>(event)->key();
        if (watched == cliente_->txtCliente_NumeroTelefono && (tasto == Qt::Key_Return || tasto == Qt::Key_Enter))
            txtCliente_NumeroTelefono_KeyDown();
        // Delete empties every lookup box; Backspace the principal and the location, the
        // Cancel key the service centre.
        const bool principaleOUbicazione = watched == varie_->txtCommittente || watched == ingresso_->txtUbicazione;
        const bool centro = watched == varie_->txtID_CentroAss;
        const bool svuota = tasto == Qt::Key_Delete || (tasto == Qt::Key_Backspace && principaleOUbicazione)
            || (tasto == Qt::Key_Cancel && centro);
        if (svuota && (principaleOUbicazione || centro)) {
            svuotaCollegamento(static_cast<QLineEdit*>(watched));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Linked master data ------------------------------------------------------------------

void frmScheda::ricerca(Ricerca r)
{
    frame::Intercetta([&] {
        QString scelta;
        {
            lookup::ZoomGenerale zoom;
            zoom.Avvia(parametriRicerca(r, contesto_.StrConnessioneCorrente));
            scelta = zoom.GetCodiceSelezionato().toString();
        }
        if (!scelta.isEmpty()) {
            DatiScheda d = leggiDati();
            applicaScelta(*conn_, d, r, scelta);
            switch (r) {
            case Ricerca::Cliente: mostraCliente(d); break;
            case Ricerca::Committente: mostraCampi(d, {nomi::txtCommittente}); break;
            case Ricerca::CentroAssistenza: mostraCampi(d, {nomi::txtID_CentroAss}); break;
            case Ricerca::Ubicazione: mostraCampi(d, {nomi::txtUbicazione}); break;
            case Ricerca::Lavorazione: mostraCampi(d, {nomi::txtDescrizioneRiparazione}); break;
            }
        }
        if (!scelta.isEmpty() || definizioneRicerca(r).segnaSempre)
            SegnaModificato();
    });
}

void frmScheda::cmdSelezCliente_Click() { ricerca(Ricerca::Cliente); }
void frmScheda::cmdSelezCommittente_Click() { ricerca(Ricerca::Committente); }
void frmScheda::cmdCercaCentroAssistenza_Click() { ricerca(Ricerca::CentroAssistenza); }
void frmScheda::cmdCercaLocazione_Click() { ricerca(Ricerca::Ubicazione); }
void frmScheda::cmdCercaLavorazione_Click() { ricerca(Ricerca::Lavorazione); }

void frmScheda::cliente(int idCliente)
{
    frame::Intercetta([&] {
        QLineEdit* nome = cliente_->txtCliente_NomeCognome;
        const QString prima = ui::tag(nome);
        frame::frmCliente dialogo(contesto_, idCliente, this, profiloClienti());
        dialogo.exec();
        if (dialogo.ID_Cliente > 0)
            ui::setTag(nome, QString::number(dialogo.ID_Cliente));
        shared::AggiornaCacheJet(*conn_);
        DatiScheda d = leggiDati();
        caricaCliente(*conn_, d);
        mostraCliente(d);
        // A card that now names another customer holds a change to save.
        if (ui::tag(nome) != prima)
            SegnaModificato();
    });
}

void frmScheda::cmdInserisciCliente_Click() { cliente(0); }

void frmScheda::cmdModificaCliente_Click()
{
    bool ok = false;
    const int id = ui::tag(cliente_->txtCliente_NomeCognome).toInt(&ok);
    if (ok && id >= 1)
        cliente(id);
}

void frmScheda::cmdGestioneClienti_Click()
{
    frame::frmClientiElenco elenco(contesto_, this, profiloClienti());
    elenco.exec();
}

void frmScheda::cmdTogliCliente_Click()
{
    DatiScheda d = leggiDati();
    togliCliente(d);
    mostraCliente(d);
    SegnaModificato();
}

void frmScheda::descrizioni(const frame::ParametriDescrizioni& p)
{
    if (!frame::Finestre::mostraDescrizioni(p)) {
        ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
        return;
    }
    const bool tipi = p.pblNomeTabella == QLatin1String("TTipiApparecchi");
    if (!tipi && p.pblNomeTabella != QLatin1String("TMarche"))
        return;
    try {
        shared::AggiornaCacheJet(*conn_);
        // The list is read again; the card keeps its choice while the row is still there.
        QComboBox* lista = tipi ? ingresso_->cboTipoApparecchio : ingresso_->cboMarca;
        const QVariant scelto = lista->currentData();
        blnCaricamento = true;
        if (tipi)
            CaricaComboTipi();
        else
            CaricaComboMarche();
        const int i = scelto.isValid() ? lista->findData(scelto) : -1;
        if (i >= 0)
            lista->setCurrentIndex(i);
        if (tipi)
            intTipoPrecedente_ = lista->currentIndex();
        blnCaricamento = false;
        if (lista->currentData() != scelto)
            SegnaModificato();
    } catch (const std::exception& e) {
        blnCaricamento = false;
        frame::MostraErrore(e);
    }
}

void frmScheda::cmdGestioneApparecchi_Click()
{
    descrizioni({QStringLiteral("Gestione Tipi di Apparecchiature"), QStringLiteral("Elenco Tipi di Apparecchiature"),
                 QStringLiteral("Codice"), QStringLiteral("TipoApparecchio"), QStringLiteral("TTipiApparecchi")});
}

void frmScheda::cmdGestioneMarchi_Click()
{
    descrizioni({QStringLiteral("Gestione Marchi degli apparecchi"), QStringLiteral("Elenco dei marchi inseriti"),
                 QStringLiteral("Codice"), QStringLiteral("Marca"), QStringLiteral("TMarche")});
}

void frmScheda::cmdGestioneLavorazioni_Click()
{
    descrizioni({QStringLiteral("Gestione Lavorazioni"), QStringLiteral("Elenco Lavorazioni di riparazione"),
                 QStringLiteral("Codice"), QStringLiteral("Lavorazione"), QStringLiteral("TLavorazioni")});
}

void frmScheda::cmdGestioneUbicazioni_Click()
{
    descrizioni({QStringLiteral("Gestione Ubicazioni"), QStringLiteral("Elenco Ubicazioni delle apparecchiature"),
                 QStringLiteral("Codice"), QStringLiteral("Ubicazione"), QStringLiteral("TUbicazioni")});
}

void frmScheda::avviaEditor(frame::Comando programma, const QString& strConn)
{
    frame::Finestre::avviaSatellite(programma, strConn, contesto_.CartellaProgramma);
}

void frmScheda::cmdGestioneCommittenti_Click() { avviaEditor(frame::Comando::Committenti, contesto_.StrConnessioneDB); }

void frmScheda::cmdGestioneCentriAss_Click() { avviaEditor(frame::Comando::PuntiRiparazione, contesto_.StrConnessioneCorrente); }

void frmScheda::cmdArchivioRicambi_Click()
{
    if (!frame::Finestre::mostra(frame::Finestra::ArchivioRicambi))
        ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
}

} // namespace fx::jobcard
