#include "main/jobcard/SchedaTabIngresso.h"

#include "main/jobcard/CampiScheda.h"
#include "main/jobcard/ControlloQualita.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/StampaScheda.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/SqlLiterals.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fx::jobcard {

namespace {

QLineEdit* campoData(QWidget* padre, QLatin1StringView nome)
{
    return ui::sized(ui::box(padre, nome, 10), 10, ui::Content::Date);
}

} // namespace

// The card's header with the purchase document on the left; the device on the right, its
// one-line data and the label beside its descriptions, its attachments below them.
SchedaTabIngresso::SchedaTabIngresso(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    ui::Form t(this, 2);
    ui::Form f1 = t.group(QStringLiteral("Frame1"), QString());
    QWidget* g1 = f1.owner();
    // The dates beside the card's flags.
    ui::Form ft = f1.block(2);
    QWidget* testata = ft.owner();
    txtNumScheda
        = ft.row(QStringLiteral("Num. Scheda"), ui::sized(ui::box(testata, nomi::txtNumScheda, 10), 10, ui::Content::Number));
    sfondo(txtNumScheda, VerdeChiaro);
    txtDataIngresso = ft.row(QStringLiteral("Data Ingresso"), campoData(testata, nomi::txtDataIngresso));
    txtDataRiconsegna = ft.row(QStringLiteral("Data Riconsegna"), campoData(testata, nomi::txtDataRiconsegna));
    txtDataRiparazione = ft.row(QStringLiteral("Data Riparaz."), campoData(testata, nomi::txtDataRiparazione));
    txtDataPrevRip = ft.row(QStringLiteral("Consegna Prevista"), campoData(testata, nomi::txtDataPrevRip));
    txtDataOrdine = profilo.datiOrdine ? ft.row(QStringLiteral("Data Ordine"), campoData(testata, nomi::txtDataOrdine)) : nullptr;
    txtNumOrdine = profilo.datiOrdine ? ft.row(QStringLiteral("Num Ordine"), ui::sized(ui::box(testata, nomi::txtNumOrdine), 15))
                                      : nullptr;
    cboStatoRip = ui::list(g1, nomi::cboStatoRip);
    ft.nextColumn();
    chkInGaranzia = ft.row(QString(), ui::checkBox(testata, nomi::chkInGaranzia, QStringLiteral("In Garanzia")));
    chkRiparazioneInSede
        = ft.row(QString(), ui::checkBox(testata, nomi::chkRiparazioneInSede, QStringLiteral("Riparazione in sede")));
    chkRiconsegnato = ft.row(QString(), ui::checkBox(testata, nomi::chkRiconsegnato, QStringLiteral("Riconsegnato al Cliente")));
    QPalette giallo = chkRiconsegnato->palette();
    giallo.setColor(QPalette::Button, GialloChiaro);
    giallo.setColor(QPalette::Window, GialloChiaro);
    chkRiconsegnato->setPalette(giallo);
    chkRiconsegnato->setAutoFillBackground(true);
    chkRipaPagamento = ft.row(QString(), ui::checkBox(testata, nomi::chkRipaPagamento, QStringLiteral("Rip. a Pagamento")));
    chkConsegnatoSenzaDoc
        = ft.row(QString(), ui::checkBox(testata, nomi::chkConsegnatoSenzaDoc, QStringLiteral("Ricons. No Ricevuta")));
    chkisFarePreventivo = ft.row(QString(), ui::checkBox(testata, nomi::chkisFarePreventivo, QStringLiteral("Fare Preventivo")));
    cmdSendSms = ui::button(testata, QStringLiteral("cmdSendSms"), QStringLiteral("Avviso SMS al Cliente"));
    ft.rowOf(QString(), {cmdSendSms});
    f1.row(QStringLiteral("Stato della Riparazione"), elenco(cboStatoRip, 24));
    f1.note(QStringLiteral(
        "NON è assolutamente necessario compilare tutti i campi. Utilizzare solo quelli che vi servono al momento."));

    ui::Form f2 = f1.group(QStringLiteral("Frame2"), QStringLiteral("Dati di Acquisto"));
    QWidget* g2 = f2.owner();
    static const char* const documenti[] = {"Scontrino", "Fattura", "Nulla"};
    for (int i = 0; i < 3; ++i) {
        optTipoDocumento[std::size_t(i)] = new QRadioButton(QString::fromLatin1(documenti[i]), g2);
        optTipoDocumento[std::size_t(i)]->setObjectName(QStringLiteral("optTipoDocumento_%1").arg(i));
    }
    f2.rowOf(QString(), {optTipoDocumento[0], optTipoDocumento[1], optTipoDocumento[2]});
    txtNumeroDocumento
        = f2.row(QStringLiteral("Numero"), ui::sized(ui::box(g2, nomi::txtNumeroDocumento), 12, ui::Content::Number));
    txtDataDocAcquisto = f2.row(QStringLiteral("Data"), campoData(g2, nomi::txtDataDocAcquisto));
    allegati[3] = rigaAllegato(f2, 3);

    t.nextColumn();
    ui::Form f3 = t.group(QStringLiteral("Frame3"), QStringLiteral("Apparecchio"));
    QWidget* g3 = f3.owner();
    ui::Form colonne = f3.block(2);
    ui::Form dati = colonne.block();
    colonne.nextColumn();
    ui::Form descrizioni = colonne.block();
    // Each control is made before the buttons beside it: the Tab key follows that order.
    cboTipoApparecchio = elenco(ui::list(g3, nomi::cboTipoApparecchio), 16);
    cmdGestioneApparecchi = ui::button(g3, QStringLiteral("cmdGestioneApparecchi"), QStringLiteral("+"));
    cmdGestioneApparecchi->setToolTip(QStringLiteral("Inserisci un nuovo tipo di apparecchiatura"));
    dati.row(QStringLiteral("Tipo Apparecchio"), cboTipoApparecchio, {cmdGestioneApparecchi});
    cboMarca = elenco(ui::list(g3, nomi::cboMarca), 16);
    cmdGestioneMarchi = ui::button(g3, QStringLiteral("cmdGestioneMarchi"), QStringLiteral("+"));
    cmdGestioneMarchi->setToolTip(QStringLiteral("Inserisci una nuova marca"));
    dati.row(QStringLiteral("Marca"), cboMarca, {cmdGestioneMarchi});
    txtModello = dati.row(QStringLiteral("Modello"), ui::box(g3, nomi::txtModello, 50));
    txtSerialNumber = dati.row(QStringLiteral("Seriale/IMEI"), ui::box(g3, nomi::txtSerialNumber, 50));
    txtSerialNumber->setToolTip(
        QStringLiteral("Eseguendo un doppio clic sul campo viene generato un codice unico basato su data e ora"));
    txtSerialNumber2 = dati.row(QStringLiteral("Numero di Serie Secondario"), ui::box(g3, nomi::txtSerialNumber2, 50));
    txtAccessoriConsegnati = descrizioni.row(QStringLiteral("Accessori Consegnati"),
        ui::sized(lunghezzaMassima(ui::textArea(g3, nomi::txtAccessoriConsegnati), 254), 5));
    txtStatoGenerale = descrizioni.row(
        QStringLiteral("Stato Generale"), ui::sized(lunghezzaMassima(ui::textArea(g3, nomi::txtStatoGenerale), 254), 5));
    txtDifettoSegnalato = descrizioni.row(
        QStringLiteral("Difetto Segnalato"), ui::sized(lunghezzaMassima(ui::textArea(g3, nomi::txtDifettoSegnalato), 254), 5));
    txtRiparazioneRichiesta = profilo.datiOrdine ? descrizioni.row(QStringLiteral("Richieste del Cliente"),
                                  ui::sized(lunghezzaMassima(ui::textArea(g3, nomi::txtRiparazioneRichiesta), 254), 5))
                                                 : nullptr;
    txtGruppo = dati.row(QStringLiteral("Gruppo"), ui::sized(ui::box(g3, nomi::txtGruppo, 2), 2, ui::Content::Code));
    txtGruppo->setAlignment(Qt::AlignCenter);
    txtGruppo->setToolTip(QStringLiteral(
        "Lettera, sigla o codice per contrassegnare ed evidenziare quest'apparecchiatura differenziandole dalle altre."));
    cboNomeOperatore = dati.row(QStringLiteral("Tecnico/Operatore"), elenco(ui::list(g3, nomi::cboNomeOperatore), 16));
    txtUbicazione = ui::box(g3, nomi::txtUbicazione, 30);
    bloccata(txtUbicazione);
    txtUbicazione->setToolTip(QStringLiteral("Luogo dove si trova l'apparecchio"));
    cmdCercaLocazione = ui::button(g3, QStringLiteral("cmdCercaLocazione"), QStringLiteral("..."));
    cmdGestioneUbicazioni = ui::button(g3, QStringLiteral("cmdGestioneUbicazioni"), QStringLiteral("+"));
    cmdGestioneUbicazioni->setToolTip(QStringLiteral("Gestione Archivio Ubicazioni"));
    dati.row(QStringLiteral("Ubicazione dell'Apparecchio"), txtUbicazione, {cmdCercaLocazione, cmdGestioneUbicazioni});
    chkEsameTecnico = ui::checkBox(g3, nomi::chkEsameTecnico, QStringLiteral("Esame Tecnico"));
    chkArchivioFoto = ui::checkBox(g3, nomi::chkArchivioFoto, QStringLiteral("Archiviazione Fotografica"));
    chkArchivioFoto->setToolTip(
        QStringLiteral("Solitamente utilizzato per documentare fotograficamente il danno all'apparecchio"));
    dati.row(QString(), chkEsameTecnico);
    dati.row(QString(), chkArchivioFoto);
    for (int i = 0; i < 3; ++i) allegati[std::size_t(i)] = rigaAllegato(f3, i);

    ui::Form fe = dati.group(QStringLiteral("FrameStampaEtichetta"), QStringLiteral("Stampa Etichetta"));
    QWidget* ge = fe.owner();
    txtCodBarre = fe.row(QStringLiteral("Cod. Barre"), ui::sized(ui::box(ge, nomi::txtCodBarre, 20), 20));
    cmdGenera = ui::button(ge, QStringLiteral("cmdGenera"), QStringLiteral("Genera"));
    cmdGenera->setToolTip(QStringLiteral("Genera un nuovo codice a barre"));
    cmdCodBarreFromImei = ui::button(ge, QStringLiteral("cmdCodBarreFromImei"), QStringLiteral("Seriale"));
    cmdCodBarreFromImei->setToolTip(QStringLiteral("Genera un nuovo codice a barre"));
    fe.rowOf(QString(), {cmdGenera, cmdCodBarreFromImei});
    txtTestoLiberoSuEtich = fe.row(QStringLiteral("Testo Libero o Annotazione"), ui::box(ge, nomi::txtTestoLiberoSuEtich, 30));
    txtTestoLiberoSuEtich->setToolTip(QStringLiteral("Nelle opzioni del programma è possibile impostare un testo predefinito"));
    chkNoAnteprimaEtichetta
        = ui::checkBox(ge, QStringLiteral("chkNoAnteprimaEtichetta"), QStringLiteral("Stampa Senza Anteprima"));
    chkNoAnteprimaEtichetta->setChecked(true);
    cmdStampaEtichetta = ui::button(ge, QStringLiteral("cmdStampaEtichetta"), QStringLiteral("Stam&pa"));
    fe.row(QString(), chkNoAnteprimaEtichetta);
    fe.rowOf(QString(), {cmdStampaEtichetta});

    txtDataRiparazione->setToolTip(QStringLiteral("Data effettiva in cui è avvenuta la riparazione"));
}

QString SchedaTabIngresso::tipoDocumento() const
{
    static const char* const tipi[] = {"S", "F", "N"};
    QString tipo;
    for (std::size_t i = 0; i < optTipoDocumento.size(); ++i)
        if (optTipoDocumento[i]->isChecked())
            tipo = QString::fromLatin1(tipi[i]);
    return tipo;
}

void SchedaTabIngresso::setTipoDocumento(const QString& tipo)
{
    const std::size_t opzione = tipo == QLatin1String("S") ? 0 : tipo == QLatin1String("F") ? 1 : 2;
    optTipoDocumento[opzione]->setChecked(true);
}

// --- Handlers ------------------------------------------------------------------------------

void SchedaTabIngresso::collega(SchedaAperta& s)
{
    scheda_ = &s;
    const std::pair<QPushButton*, void (SchedaTabIngresso::*)()> comandi[] = {
        {cmdStampaEtichetta, &SchedaTabIngresso::cmdStampaEtichetta_Click},
        {cmdGenera, &SchedaTabIngresso::cmdGenera_Click},
        {cmdCodBarreFromImei, &SchedaTabIngresso::cmdCodBarreFromImei_Click},
        {cmdCercaLocazione, &SchedaTabIngresso::cmdCercaLocazione_Click},
        {cmdGestioneUbicazioni, &SchedaTabIngresso::cmdGestioneUbicazioni_Click},
        {cmdGestioneApparecchi, &SchedaTabIngresso::cmdGestioneApparecchi_Click},
        {cmdGestioneMarchi, &SchedaTabIngresso::cmdGestioneMarchi_Click},
        {cmdSendSms, &SchedaTabIngresso::cmdSendSms_Click},
    };
    for (const auto& [bottone, comando] : comandi) connect(bottone, &QPushButton::clicked, this, comando);
    // Focus and double clicks are seen after the wrappers have checked the box (theirs are
    // installed later and run first).
    for (QLineEdit* box : {txtNumScheda, txtDataDocAcquisto, txtNumeroDocumento, txtSerialNumber, txtDataRiparazione})
        box->installEventFilter(this);
    // Delete or Backspace empties the location.
    ui::emptiedByDelete(
        txtUbicazione, [this] { scheda_->svuotaCollegamento(txtUbicazione); }, {Qt::Key_Delete, Qt::Key_Backspace});
    // The unload document is dated with the repair date, so a change rewrites it at the next save.
    connect(txtDataRiparazione, &QLineEdit::textChanged, this, [this] {
        if (!scheda_->inCaricamento())
            scheda_->righeRicambi().blnRicambiModificati = true;
    });
}

bool SchedaTabIngresso::eventFilter(QObject* oggetto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::FocusOut: {
        // A message box or another window taking the focus is not the operator leaving the box.
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason || scheda_->inCaricamento())
            break;
        if (oggetto == txtNumScheda)
            txtNumScheda_LostFocus();
        else if (oggetto == txtDataDocAcquisto || oggetto == txtNumeroDocumento)
            ControllaScontrino();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (oggetto == txtSerialNumber)
            txtSerialNumber_DblClick();
        else if (oggetto == txtDataRiparazione)
            txtDataRiparazione_DblClick();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(oggetto, evento);
}

void SchedaTabIngresso::CaricaComboMarche(db::Connection& conn)
{
    auto rs = conn.openRecordset(QStringLiteral("Select Codice, Marca From TMarche Order by Marca"));
    ui::fillCodeList(cboMarca, *rs, QStringLiteral("Non specificato - 0"), 0);
    cboMarca->setCurrentIndex(0);
}

void SchedaTabIngresso::CaricaComboTipi(db::Connection& conn)
{
    QComboBox* c = cboTipoApparecchio;
    auto rs = conn.openRecordset(QStringLiteral("Select Codice, TipoApparecchio From TTipiApparecchi Order by TipoApparecchio"));
    ui::fillCodeList(c, *rs);
    const int cellulare = c->findText(QStringLiteral("Cellulare"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(cellulare >= 0 ? cellulare : (c->count() > 0 ? 0 : -1));
}

// Not a code table: each entry shows ID, short and long description, and the ID is the
// entry's first part.
void SchedaTabIngresso::CaricaComboStati(db::Connection& conn, long long idPredefinito)
{
    QComboBox* c = cboStatoRip;
    c->clear();
    intStatoPredefinito_ = 0;
    auto rs = conn.openRecordset(QStringLiteral("Select ID, DescrBreve, StatoRiparazione From TStatoRip Order by ID"));
    for (; !rs->eof(); rs->moveNext()) {
        c->addItem(italian::text(rs->value(0)) + QStringLiteral(" - ") + italian::text(rs->value(1)) + QStringLiteral(" - ")
            + italian::text(rs->value(2)));
        if (rs->value(0).toInt() == idPredefinito)
            intStatoPredefinito_ = c->count() - 1;
    }
    statoPredefinito();
}

void SchedaTabIngresso::statoPredefinito()
{
    cboStatoRip->setCurrentIndex(cboStatoRip->count() > 0 ? intStatoPredefinito_ : -1);
}

void SchedaTabIngresso::SelezionaOperatore(const QString& nome, bool esatto)
{
    QComboBox* c = cboNomeOperatore;
    c->setCurrentIndex(-1);
    const Qt::CaseSensitivity confronto = esatto ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).compare(nome, confronto) == 0) {
            c->setCurrentIndex(i);
            return;
        }
}

void SchedaTabIngresso::scegliTipoEMarca(const DatiScheda& d)
{
    for (const auto& [lista, nome] :
        {std::pair{cboTipoApparecchio, nomi::cboTipoApparecchio}, std::pair{cboMarca, nomi::cboMarca}}) {
        const int i = lista->findData(d.tagDi(nome).toLongLong());
        if (i >= 0)
            lista->setCurrentIndex(i);
    }
}

void SchedaTabIngresso::caricato(const DatiScheda& d)
{
    codBarreIniziale_ = d.testo(nomi::txtCodBarre);
    intTipoPrecedente_ = cboTipoApparecchio->currentIndex();
}

void SchedaTabIngresso::cboStatoRip_Click()
{
    if (scheda_->inCaricamento() || cboStatoRip->currentIndex() < 0)
        return;
    DatiScheda d = scheda_->leggiDati();
    statoScelto(d, cboStatoRip->currentText(), QDate::currentDate());
    scheda_->mostraCampi(d, {nomi::txtDataRiparazione});
    scheda_->SegnaModificato();
}

void SchedaTabIngresso::cboTipoApparecchio_Click()
{
    if (scheda_->inCaricamento())
        return;
    frame::Intercetta([&] {
        if (scheda_->idScheda() != 0 && scheda_->profilo().controlloQualita) {
            db::Connection& conn = scheda_->connessione();
            const long long numero = ui::tag(txtNumScheda).toLongLong();
            if (haRisultatiCQ(conn, numero)) {
                if (ui::MsgBox(QStringLiteral("Cambiando il tipo di apparecchiatura, cancellerai i test di controllo qualità "
                                              "effettuati per questo apparecchio. Proseguire?"),
                        ui::YesNo, QStringLiteral("Conferma"))
                    == ui::MsgBoxResult::No) {
                    scheda_->setCaricamento(true);
                    cboTipoApparecchio->setCurrentIndex(intTipoPrecedente_);
                    scheda_->setCaricamento(false);
                    return;
                }
                cancellaRisultatiCQ(conn, numero);
            }
        }
        intTipoPrecedente_ = cboTipoApparecchio->currentIndex();
        scheda_->CaricaTestCQ();
        scheda_->SegnaModificato();
    });
}

void SchedaTabIngresso::chkRiconsegnato_Click()
{
    scheda_->SegnaModificato();
    if (scheda_->inCaricamento())
        return;
    DatiScheda d = scheda_->leggiDati();
    riconsegnaCambiata(d, QDate::currentDate());
    scheda_->mostraCampi(d, {nomi::txtDataRiconsegna});
}

void SchedaTabIngresso::chkisFarePreventivo_Click()
{
    if (scheda_->inCaricamento())
        return;
    ui::Binding& campi = scheda_->campi();
    const QString note = campi.text(nomi::txtNoteStampa);
    if (!chkisFarePreventivo->isChecked())
        campi.setText(nomi::txtNoteStampa, noteSenzaPreventivo(note));
    else if (ui::MsgBox(QStringLiteral("Inserire nelle note?"), ui::YesNo, QStringLiteral("Annotazione Preventivo"))
        == ui::MsgBoxResult::Yes)
        campi.setText(nomi::txtNoteStampa, noteConPreventivo(note));
}

void SchedaTabIngresso::txtSerialNumber_DblClick()
{
    if (!scheda_->profilo().serialeDaDataOra)
        return;
    switch (doppioClicSeriale(txtSerialNumber->text())) {
    case DoppioClicSeriale::Niente:
        return;
    case DoppioClicSeriale::Chiedi:
        if (ui::MsgBox(
                QStringLiteral("Sostituire l'attuale codice seriale con uno nuovo?"), ui::YesNo, QStringLiteral("Conferma"))
            == ui::MsgBoxResult::No)
            return;
        break;
    case DoppioClicSeriale::Sostituisci:
        break;
    }
    txtSerialNumber->setText(serialeDaDataOra(QDateTime::currentDateTime()));
}

void SchedaTabIngresso::txtDataRiparazione_DblClick()
{
    txtDataRiparazione->setText(italian::formatDate(QDate::currentDate()));
    scheda_->SegnaModificato();
}

void SchedaTabIngresso::txtSerialNumberW_Changed()
{
    scheda_->SegnaModificato();
    const QString seriale = txtSerialNumber->text();
    if (seriale.isEmpty())
        return;
    try {
        db::Connection& conn = scheda_->connessione();
        const std::vector<SchedaTrovata> trovate = schedeStessoSeriale(conn, seriale, scheda_->idScheda());
        if (trovate.empty())
            return;
        const long long ultima = trovate.back().id;
        if (conn.scalar(QStringLiteral("Select CaricaTuttiDatiSchedaPrec From TImpostazioni")).toBool()) {
            ui::MsgBox(elencoSchede(trovate), ui::OkOnly, QStringLiteral("Attenzione"));
            if (ui::MsgBox(QStringLiteral("Vuoi richiamare tutti i dati dell'ultima scheda inserita?"), ui::YesNo,
                    QStringLiteral("Carica Dati Ultima Scheda"))
                == ui::MsgBoxResult::Yes)
                scheda_->richiamaTutto(ultima);
        } else if (ui::MsgBox(QStringLiteral("Vuoi richiamare i dati cliente dalla scheda precedente?"), ui::YesNo,
                       QStringLiteral("Conferma"))
            == ui::MsgBoxResult::Yes) {
            DatiScheda d = scheda_->leggiDati();
            richiamaCliente(conn, d, ultima);
            scheda_->setCaricamento(true);
            scegliTipoEMarca(d);
            scheda_->setCaricamento(false);
            scheda_->mostraCampi(d,
                {nomi::txtModello, nomi::txtCliente_NomeCognome, nomi::txtCliente_Indirizzo, nomi::txtCliente_Citta,
                    nomi::txtCliente_NumeroTelefono, nomi::txtCliente_TelFisso, nomi::txtCliente_Email});
        }
    } catch (const std::exception& e) {
        scheda_->setCaricamento(false);
        frame::MostraErrore(e);
    }
}

void SchedaTabIngresso::txtSerialNumber2W_Changed()
{
    scheda_->SegnaModificato();
    const QString seriale2 = txtSerialNumber2->text();
    if (seriale2.isEmpty())
        return;
    const bool letto = frame::Intercetta([&] {
        const std::vector<SchedaTrovata> trovate
            = schedeStessoSeriale(scheda_->connessione(), seriale2, scheda_->idScheda(), Seriale::Secondo);
        if (!trovate.empty())
            ui::MsgBox(elencoSchede(trovate), ui::OkOnly, QStringLiteral("Attenzione"));
    });
    if (!letto || seriale2 == txtSerialNumber->text() || seriale2 == strUltimoSeriale2)
        return;
    if (ui::MsgBox(QStringLiteral("Inserire il secondo numero di serie nelle note per la stampa?"), ui::YesNo,
            QStringLiteral("Conferma"))
        == ui::MsgBoxResult::Yes) {
        ui::Binding& campi = scheda_->campi();
        campi.setText(nomi::txtNoteStampa, noteConSecondoSeriale(campi.text(nomi::txtNoteStampa), seriale2));
    }
    strUltimoSeriale2 = seriale2;
}

void SchedaTabIngresso::txtNumScheda_LostFocus()
{
    QLineEdit* box = txtNumScheda;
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
    if (!frame::Intercetta([&] { libero = !numeroUsato(scheda_->connessione(), cambio.numero, scheda_->idScheda()); }))
        return;
    if (!libero) {
        ui::MsgBox(QStringLiteral("Esiste già una scheda con il numero inserito"), ui::Information, QStringLiteral("Errore"));
        box->setText(confermato);
        return;
    }
    // The save moves the card (and its quality-control results) to the new number and
    // confirms it in the tag; a new card takes the next free number instead.
    scheda_->salva();
}

void SchedaTabIngresso::ControllaScontrino()
{
    frame::Intercetta([&] {
        const QString avviso = controllaScontrino(
            scheda_->connessione(), txtNumeroDocumento->text(), txtDataDocAcquisto->text(), scheda_->idScheda());
        if (!avviso.isEmpty())
            ui::MsgBox(avviso, ui::Exclamation, QStringLiteral("Attenzione"));
    });
}

// --- Barcode ------------------------------------------------------------------------------

void SchedaTabIngresso::cmdGenera_Click()
{
    const EsitoCodice e = generaCodiceBarre(scheda_->connessione(), scheda_->idScheda());
    if (e.codice) {
        txtCodBarre->setText(e.codice->codice);
        ui::setTag(txtCodBarre, QString::number(e.codice->contatore));
        codBarreIniziale_ = e.codice->codice;
    } else if (!e.avviso.isEmpty()) {
        ui::MsgBox(e.avviso, ui::OkOnly, QStringLiteral("Attenzione"));
    }
    scheda_->SegnaModificato();
}

void SchedaTabIngresso::cmdCodBarreFromImei_Click()
{
    txtCodBarre->setText(txtSerialNumber->text());
    // A copied code goes through the same checks as a typed one.
    txtCodBarreW_Changed();
}

void SchedaTabIngresso::txtCodBarreW_Changed()
{
    QLineEdit* box = txtCodBarre;
    if (!box->text().isEmpty()) {
        if (codiceBarreUsato(scheda_->connessione(), box->text(), scheda_->idScheda())) {
            ui::MsgBox(QStringLiteral("Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice."),
                ui::Critical, QStringLiteral("Errore"));
            box->setText(codBarreIniziale_);
        } else {
            ui::setTag(box, QStringLiteral("0"));
        }
        // Longer than the column: refused like a duplicate rather than cut when saved.
        if (box->text().size() > 20) {
            ui::MsgBox(QStringLiteral("Il codice a barre non è esatto"), ui::Exclamation, QStringLiteral("Errore"));
            box->setText(codBarreIniziale_);
        } else if (codiceBarreErrato(box->text())) {
            ui::MsgBox(QStringLiteral("Il codice a barre non è esatto"), ui::Exclamation, QStringLiteral("Errore"));
        }
    }
    codBarreIniziale_ = box->text();
    scheda_->SegnaModificato();
}

// The label prints what the boxes show.
void SchedaTabIngresso::cmdStampaEtichetta_Click()
{
    const TestiEtichetta testi{txtCodBarre->text(), txtDataIngresso->text(), txtNumScheda->text(),
        scheda_->campi().text(nomi::txtCliente_NomeCognome), txtModello->text(), txtSerialNumber->text(),
        txtTestoLiberoSuEtich->text()};
    frame::Intercetta(
        [&] { stampaEtichetta(scheda_->connessione(), testi, chkNoAnteprimaEtichetta->isChecked(), anteprimaSenzaStampante); });
}

// "Avviso SMS al Cliente": the SMS compose window for the saved card.
void SchedaTabIngresso::cmdSendSms_Click()
{
    if (scheda_->idScheda() == 0)
        return;
    frame::Intercetta([&] {
        if (!frame::Finestre::mostraInvioSms(QString::number(scheda_->idScheda())))
            ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
    });
}

void SchedaTabIngresso::cmdCercaLocazione_Click()
{
    scheda_->ricerca(Ricerca::Ubicazione);
}

void SchedaTabIngresso::ricaricaLista(bool tipi)
{
    try {
        db::Connection& conn = scheda_->connessione();
        shared::AggiornaCacheJet(conn);
        QComboBox* lista = tipi ? cboTipoApparecchio : cboMarca;
        const QVariant scelto = lista->currentData();
        scheda_->setCaricamento(true);
        if (tipi)
            CaricaComboTipi(conn);
        else
            CaricaComboMarche(conn);
        const int i = scelto.isValid() ? lista->findData(scelto) : -1;
        if (i >= 0)
            lista->setCurrentIndex(i);
        if (tipi)
            intTipoPrecedente_ = lista->currentIndex();
        scheda_->setCaricamento(false);
        if (lista->currentData() != scelto)
            scheda_->SegnaModificato();
    } catch (const std::exception& e) {
        scheda_->setCaricamento(false);
        frame::MostraErrore(e);
    }
}

void SchedaTabIngresso::cmdGestioneUbicazioni_Click()
{
    scheda_->descrizioni({QStringLiteral("Gestione Ubicazioni"), QStringLiteral("Elenco Ubicazioni delle apparecchiature"),
        QStringLiteral("Codice"), QStringLiteral("Ubicazione"), QStringLiteral("TUbicazioni")});
}

void SchedaTabIngresso::cmdGestioneApparecchi_Click()
{
    if (scheda_->descrizioni(
            {scheda_->profilo().titoloTipiApparecchi, scheda_->profilo().frameTipiApparecchi, QStringLiteral("Codice"), QStringLiteral("TipoApparecchio"), QStringLiteral("TTipiApparecchi")}))
        ricaricaLista(true);
}

void SchedaTabIngresso::cmdGestioneMarchi_Click()
{
    if (scheda_->descrizioni({QStringLiteral("Gestione Marchi degli apparecchi"), QStringLiteral("Elenco dei marchi inseriti"),
            QStringLiteral("Codice"), QStringLiteral("Marca"), QStringLiteral("TMarche")}))
        ricaricaLista(false);
}
} // namespace fx::jobcard
