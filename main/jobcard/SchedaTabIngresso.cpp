#include "main/jobcard/SchedaTabIngresso.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace fx::jobcard {

namespace {

QLineEdit* campoData(QWidget* padre, QFormLayout* form, QLatin1StringView nome, const QString& etichetta)
{
    QLineEdit* e = riga(form, etichetta, ui::box(padre, nome, 10));
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

SchedaTabIngresso::SchedaTabIngresso(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    auto* t = new QFormLayout(this);
    QFormLayout* f1 = nullptr;
    QGroupBox* g1 = cornice(this, t, QStringLiteral("Frame1"), QString(), &f1);
    txtNumScheda = campoData(g1, f1, nomi::txtNumScheda, QStringLiteral("Num. Scheda"));
    sfondo(txtNumScheda, VerdeChiaro);
    txtDataIngresso = campoData(g1, f1, nomi::txtDataIngresso, QStringLiteral("Data Ingresso"));
    txtDataRiconsegna = campoData(g1, f1, nomi::txtDataRiconsegna, QStringLiteral("Data Riconsegna"));
    txtDataRiparazione = campoData(g1, f1, nomi::txtDataRiparazione, QStringLiteral("Data Riparaz."));
    txtDataPrevRip = campoData(g1, f1, nomi::txtDataPrevRip, QStringLiteral("Consegna Prevista"));
    txtDataOrdine = profilo.datiOrdine ? campoData(g1, f1, nomi::txtDataOrdine, QStringLiteral("Data Ordine")) : nullptr;
    txtNumOrdine = profilo.datiOrdine ? riga(f1, QStringLiteral("Num Ordine"), ui::box(g1, nomi::txtNumOrdine)) : nullptr;
    cboStatoRip = riga(f1, QStringLiteral("Stato della Riparazione"), ui::list(g1, nomi::cboStatoRip));
    chkInGaranzia = riga(f1, QString(), ui::checkBox(g1, nomi::chkInGaranzia, QStringLiteral("In Garanzia")));
    chkRiparazioneInSede = riga(f1, QString(), ui::checkBox(g1, nomi::chkRiparazioneInSede, QStringLiteral("Riparazione in sede")));
    chkRiconsegnato = riga(f1, QString(), ui::checkBox(g1, nomi::chkRiconsegnato, QStringLiteral("Riconsegnato al Cliente")));
    QPalette giallo = chkRiconsegnato->palette();
    giallo.setColor(QPalette::Button, GialloChiaro);
    giallo.setColor(QPalette::Window, GialloChiaro);
    chkRiconsegnato->setPalette(giallo);
    chkRiconsegnato->setAutoFillBackground(true);
    chkRipaPagamento = riga(f1, QString(), ui::checkBox(g1, nomi::chkRipaPagamento, QStringLiteral("Rip. a Pagamento")));
    chkConsegnatoSenzaDoc = riga(f1, QString(), ui::checkBox(g1, nomi::chkConsegnatoSenzaDoc, QStringLiteral("Ricons. No Ricevuta")));
    chkisFarePreventivo = riga(f1, QString(), ui::checkBox(g1, nomi::chkisFarePreventivo, QStringLiteral("Fare Preventivo")));
    cmdSendSms = riga(f1, QString(), ui::button(g1, QStringLiteral("cmdSendSms"), QStringLiteral("Avviso SMS al Cliente")));
    nota(g1, f1, QStringLiteral("NON è assolutamente necessario compilare tutti i campi. Utilizzare solo quelli che vi servono al momento."));

    QFormLayout* f2 = nullptr;
    QGroupBox* g2 = cornice(g1, f1, QStringLiteral("Frame2"), QStringLiteral("Dati di Acquisto"), &f2);
    static const char* const documenti[] = {"Scontrino", "Fattura", "Nulla"};
    for (int i = 0; i < 3; ++i) {
        optTipoDocumento[std::size_t(i)] = riga(f2, QString(), new QRadioButton(QString::fromLatin1(documenti[i]), g2));
        optTipoDocumento[std::size_t(i)]->setObjectName(QStringLiteral("optTipoDocumento_%1").arg(i));
    }
    txtNumeroDocumento = riga(f2, QStringLiteral("Numero"), ui::box(g2, nomi::txtNumeroDocumento));
    txtNumeroDocumento->setAlignment(Qt::AlignRight);
    txtDataDocAcquisto = campoData(g2, f2, nomi::txtDataDocAcquisto, QStringLiteral("Data"));
    allegati[3] = riga(f2, QStringLiteral("File Allegato"), new SlotAllegato(g2, 3));

    QFormLayout* f3 = nullptr;
    QGroupBox* g3 = cornice(this, t, QStringLiteral("Frame3"), QStringLiteral("Apparecchio"), &f3);
    cboTipoApparecchio = riga(f3, QStringLiteral("Tipo Apparecchio"), ui::list(g3, nomi::cboTipoApparecchio));
    cmdGestioneApparecchi = riga(f3, QString(), ui::button(g3, QStringLiteral("cmdGestioneApparecchi"), QStringLiteral("+")));
    cmdGestioneApparecchi->setToolTip(QStringLiteral("Inserisci un nuovo tipo di apparecchiatura"));
    cboMarca = riga(f3, QStringLiteral("Marca"), ui::list(g3, nomi::cboMarca));
    cmdGestioneMarchi = riga(f3, QString(), ui::button(g3, QStringLiteral("cmdGestioneMarchi"), QStringLiteral("+")));
    cmdGestioneMarchi->setToolTip(QStringLiteral("Inserisci una nuova marca"));
    txtModello = riga(f3, QStringLiteral("Modello"), ui::box(g3, nomi::txtModello, 50));
    txtSerialNumber = riga(f3, QStringLiteral("Seriale/IMEI"), ui::box(g3, nomi::txtSerialNumber, 50));
    txtSerialNumber->setToolTip(QStringLiteral("Eseguendo un doppio clic sul campo viene generato un codice unico basato su data e ora"));
    txtSerialNumber2 = riga(f3, QStringLiteral("Numero di Serie Secondario"), ui::box(g3, nomi::txtSerialNumber2, 50));
    txtAccessoriConsegnati = riga(f3, QStringLiteral("Accessori Consegnati"), lunghezzaMassima(ui::textArea(g3, nomi::txtAccessoriConsegnati), 254));
    txtStatoGenerale = riga(f3, QStringLiteral("Stato Generale"), lunghezzaMassima(ui::textArea(g3, nomi::txtStatoGenerale), 254));
    txtDifettoSegnalato = riga(f3, QStringLiteral("Difetto Segnalato"), lunghezzaMassima(ui::textArea(g3, nomi::txtDifettoSegnalato), 254));
    txtRiparazioneRichiesta = profilo.datiOrdine
        ? riga(f3, QStringLiteral("Richieste del Cliente"), lunghezzaMassima(ui::textArea(g3, nomi::txtRiparazioneRichiesta), 254))
        : nullptr;
    txtGruppo = riga(f3, QStringLiteral("Gruppo"), ui::box(g3, nomi::txtGruppo, 2));
    txtGruppo->setAlignment(Qt::AlignCenter);
    txtGruppo->setToolTip(QStringLiteral(
        "Lettera, sigla o codice per contrassegnare ed evidenziare quest'apparecchiatura differenziandole dalle altre."));
    cboNomeOperatore = riga(f3, QStringLiteral("Tecnico/Operatore"), ui::list(g3, nomi::cboNomeOperatore));
    txtUbicazione = riga(f3, QStringLiteral("Ubicazione dell'Apparecchio"), ui::box(g3, nomi::txtUbicazione, 30));
    bloccata(txtUbicazione);
    txtUbicazione->setToolTip(QStringLiteral("Luogo dove si trova l'apparecchio"));
    cmdCercaLocazione = riga(f3, QString(), ui::button(g3, QStringLiteral("cmdCercaLocazione"), QStringLiteral("...")));
    cmdGestioneUbicazioni = riga(f3, QString(), ui::button(g3, QStringLiteral("cmdGestioneUbicazioni"), QStringLiteral("+")));
    cmdGestioneUbicazioni->setToolTip(QStringLiteral("Gestione Archivio Ubicazioni"));
    chkEsameTecnico = riga(f3, QString(), ui::checkBox(g3, nomi::chkEsameTecnico, QStringLiteral("Esame Tecnico")));
    chkArchivioFoto = riga(f3, QString(), ui::checkBox(g3, nomi::chkArchivioFoto, QStringLiteral("Archiviazione Fotografica")));
    chkArchivioFoto->setToolTip(QStringLiteral("Solitamente utilizzato per documentare fotograficamente il danno all'apparecchio"));
    for (int i = 0; i < 3; ++i)
        allegati[std::size_t(i)] = riga(f3, QStringLiteral("File Allegato"), new SlotAllegato(g3, i));

    QFormLayout* fe = nullptr;
    QGroupBox* ge = cornice(g3, f3, QStringLiteral("FrameStampaEtichetta"), QStringLiteral("Stampa Etichetta"), &fe);
    txtCodBarre = riga(fe, QStringLiteral("Cod. Barre"), ui::box(ge, nomi::txtCodBarre, 20));
    cmdGenera = riga(fe, QString(), ui::button(ge, QStringLiteral("cmdGenera"), QStringLiteral("Genera")));
    cmdGenera->setToolTip(QStringLiteral("Genera un nuovo codice a barre"));
    cmdCodBarreFromImei = riga(fe, QString(), ui::button(ge, QStringLiteral("cmdCodBarreFromImei"), QStringLiteral("Seriale")));
    cmdCodBarreFromImei->setToolTip(QStringLiteral("Genera un nuovo codice a barre"));
    txtTestoLiberoSuEtich = riga(fe, QStringLiteral("Testo Libero o Annotazione"), ui::box(ge, nomi::txtTestoLiberoSuEtich, 30));
    txtTestoLiberoSuEtich->setToolTip(QStringLiteral("Nelle opzioni del programma è possibile impostare un testo predefinito"));
    chkNoAnteprimaEtichetta =
        riga(fe, QString(), ui::checkBox(ge, QStringLiteral("chkNoAnteprimaEtichetta"), QStringLiteral("Stampa Senza Anteprima")));
    chkNoAnteprimaEtichetta->setChecked(true);
    cmdStampaEtichetta = riga(fe, QString(), ui::button(ge, QStringLiteral("cmdStampaEtichetta"), QStringLiteral("Stam&pa")));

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
