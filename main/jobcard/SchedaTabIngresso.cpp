#include "main/jobcard/SchedaTabIngresso.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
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

} // namespace fx::jobcard
