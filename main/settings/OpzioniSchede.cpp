#include "main/settings/OpzioniSchede.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace fx::settings {

namespace {

QLabel* etichetta(QWidget* parent, const QString& testo, const QString& nome = QString())
{
    auto* l = new QLabel(testo, parent);
    l->setWordWrap(true);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

QGroupBox* riquadro(QWidget* parent, const QString& nome, const QString& titolo)
{
    auto* g = new QGroupBox(titolo, parent);
    g->setObjectName(nome);
    return g;
}

QLineEdit* numerica(QWidget* parent, const QString& nome, int lunghezza)
{
    QLineEdit* e = ui::box(parent, nome, lunghezza);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

QLineEdit* mascherata(QWidget* parent, const QString& nome, int lunghezza)
{
    QLineEdit* e = ui::box(parent, nome, lunghezza);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// A text area that keeps at most the given number of characters.
QPlainTextEdit* area(QWidget* parent, const QString& nome, int lunghezza = 0)
{
    QPlainTextEdit* e = ui::textArea(parent, nome);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (lunghezza > 0)
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, lunghezza] {
            const QString t = e->toPlainText();
            if (t.size() > lunghezza)
                e->setPlainText(t.left(lunghezza));
        });
    return e;
}

QPushButton* pulsanteFigura(QWidget* parent, const QString& nome, QStyle::StandardPixmap figura)
{
    QPushButton* b = ui::button(parent, nome, QString());
    b->setIcon(parent->style()->standardIcon(figura));
    return b;
}

} // namespace

SchedaGenerale::SchedaGenerale(QWidget* parent) : QWidget(parent)
{
    Frame1 = riquadro(this, QStringLiteral("Frame1"), QString());
    auto* griglia = new QGridLayout(Frame1);
    int riga = 0;
    const struct {
        const char* nome;
        const char* testo;
    } spunte[] = {
        {"chkMostraElencoSchede", "Apri Elenco delle Schede all'Avvio"},
        {"chkMostraAnteprimaStampa", "Mostra Anteprima di Stampa"},
        {"chkNascondiAppCortesia", "Non stampare Apparecchio di Cortesia"},
        {"chkNascondiAcconto", "Non Stampare Acconto"},
        {"chkNascondiConsegnaPrevista", "Non Stampare Data Consegna Prevista"},
        {"chkNoDoppiaCopia", "Non Stampare Ricevuta in Doppia Copia"},
        {"chkNascondiFirmaRitiro", "Non Stampare Firma per Ritiro"},
        {"chkStampaNomeCommittente", "Stampa Nome del Committente"},
        {"chkNoteInterneConPassword", "Accesso a Note Interne con Password"},
        {"chkisStampaRiparatiConDifetto", "Stampa Difetto in Report Riparati"},
        {"chkInserisciDescrRiparazione", "Inserisci Descrizione Riparazione In DDT di Riconsegna"},
        {"chkStampaTecnicoRiparatore", "Stampa Tecnico/Operatore su Ricevuta"},
        {"chkAppCortesiaAutomaticoNote", "Riporto automatico dell'Apparecchio di Cortesia nelle Annotazioni"},
        {"chkCaricaTuttiDatiSchedaPrec", "Carica tutti i dati dalla scheda preesistente con stesso seriale"},
        {"chkUploadListinoRicambi", "Upload Listino Ricambi per Rivenditori"},
        {"chkUtilizzaNotePerStampaCQ", "Utilizza lo Spazio delle Note per Stampare i Controlli Qualità"},
        {"chkTutteDescrMaiusc", "Memorizza tutto il Testo in Maiuscolo"},
        {"chkEscludiRiconsegnati", "Escludi Apparecchi Riconsegnati"},
    };
    for (const auto& s : spunte) {
        griglia->addWidget(ui::checkBox(Frame1, QString::fromLatin1(s.nome), QString::fromUtf8(s.testo)), riga / 2, riga % 2);
        ++riga;
    }
    riga = (riga + 1) / 2;

    txtGiorniConsegnaPrevista = numerica(Frame1, QStringLiteral("txtGiorniConsegnaPrevista"), 6);
    LabelDataPredefConsegna
        = etichetta(Frame1, QStringLiteral("La data di \"Consegna Prevista\" di una nuova scheda è la \"Data Ingresso\" più"),
            QStringLiteral("LabelDataPredefConsegna"));
    auto* consegna = new QHBoxLayout;
    consegna->addWidget(LabelDataPredefConsegna);
    consegna->addWidget(txtGiorniConsegnaPrevista);
    consegna->addWidget(etichetta(Frame1, QStringLiteral("giorni")));
    griglia->addLayout(consegna, riga++, 0, 1, 2);

    cboStatoRipPredefinito = ui::list(Frame1, QStringLiteral("cboStatoRipPredefinito"));
    griglia->addWidget(etichetta(Frame1, QStringLiteral("Stato Riparazione Iniziale")), riga, 0);
    griglia->addWidget(cboStatoRipPredefinito, riga++, 1);

    txtID_StatoPerRiconsegna = ui::box(Frame1, QStringLiteral("txtID_StatoPerRiconsegna"));
    txtID_StatoPerRiconsegna->setReadOnly(true);
    ui::setTag(txtID_StatoPerRiconsegna, QStringLiteral("0"));
    cmdCercaStatoRiconsegna
        = pulsanteFigura(Frame1, QStringLiteral("cmdCercaStatoRiconsegna"), QStyle::SP_FileDialogContentsView);
    auto* riconsegna = new QHBoxLayout;
    riconsegna->addWidget(txtID_StatoPerRiconsegna);
    riconsegna->addWidget(cmdCercaStatoRiconsegna);
    griglia->addWidget(
        etichetta(Frame1, QStringLiteral("Inserire l'apparecchio in questo stato dopo riconsegna al committente con DDT")), riga,
        0);
    griglia->addLayout(riconsegna, riga++, 1);

    txtInfoSchedaManut = area(Frame1, QStringLiteral("txtInfoSchedaManut"));
    griglia->addWidget(
        etichetta(Frame1, QStringLiteral("Condizioni del Servizio stampate sulla Scheda di Manutenzione:")), riga++, 0, 1, 2);
    griglia->addWidget(txtInfoSchedaManut, riga, 0);
    griglia->addWidget(etichetta(Frame1,
                           QStringLiteral("Qualora ce ne fosse bisogno la nota è personalizzabile anche per "
                                          "categoria di apparecchiatura.")),
        riga++, 1);

    FrameIvaPredefinita = riquadro(Frame1, QStringLiteral("FrameIvaPredefinita"), QStringLiteral("Aliquote Iva Predefinite"));
    auto* iva = new QFormLayout(FrameIvaPredefinita);
    txtAliqIvaAcquistoPredef = numerica(FrameIvaPredefinita, QStringLiteral("txtAliqIvaAcquistoPredef"), 5);
    txtAliqIvaVenditaPredef = numerica(FrameIvaPredefinita, QStringLiteral("txtAliqIvaVenditaPredef"), 5);
    iva->addRow(QStringLiteral("Acquisti"), txtAliqIvaAcquistoPredef);
    iva->addRow(QStringLiteral("Vendite"), txtAliqIvaVenditaPredef);
    griglia->addWidget(FrameIvaPredefinita, riga++, 0);

    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(Frame1);
}

SchedaLogo::SchedaLogo(QWidget* parent) : QWidget(parent)
{
    auto* colonna = new QVBoxLayout(this);
    txtFileImmagine = ui::box(this, QStringLiteral("txtFileImmagine"));
    cmdSfoglia = ui::button(this, QStringLiteral("cmdSfoglia"), QStringLiteral("&S&foglia"));
    cmdNessunFileImmagine = ui::button(this, QStringLiteral("cmdNessunFileImmagine"), QStringLiteral("Nessun logo"));
    imgFileLogo = etichetta(this, QString(), QStringLiteral("imgFileLogo"));
    imgFileLogo->setMinimumSize(300, 50);
    imgFileLogo->setScaledContents(false);
    colonna->addWidget(etichetta(this, QStringLiteral("Seleziona file immagine")));
    auto* file = new QHBoxLayout;
    file->addWidget(txtFileImmagine, 1);
    file->addWidget(cmdSfoglia);
    file->addWidget(cmdNessunFileImmagine);
    colonna->addLayout(file);
    colonna->addWidget(etichetta(
        this, QStringLiteral("Il formato del file di immagine per l'intestazione deve essere preferibilmente di 600x100 DPI")));
    colonna->addWidget(imgFileLogo);

    txtIndirizzoTelScheda = area(this, QStringLiteral("txtIndirizzoTelScheda"));
    colonna->addWidget(etichetta(this, QStringLiteral("Indirizzo, telefono e quant'altro stampato sotto al logo dell'azienda")));
    colonna->addWidget(txtIndirizzoTelScheda);

    FrameTipoRicevuta = riquadro(this, QStringLiteral("FrameTipoRicevuta"), QStringLiteral("Tipo Stampa Ricevuta"));
    auto* tipo = new QHBoxLayout(FrameTipoRicevuta);
    const QString testi[] = {QStringLiteral("Ricevuta Standard"), QStringLiteral("Ricevuta Ridotta")};
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(testi[i], FrameTipoRicevuta);
        o->setObjectName(QStringLiteral("OptionTipoRicevuta_%1").arg(i));
        OptionTipoRicevuta[std::size_t(i)] = o;
        tipo->addWidget(o);
    }
    OptionTipoRicevuta[0]->setChecked(true);
    colonna->addWidget(FrameTipoRicevuta);

    auto* moduli = new QGridLayout;
    chkAttivaRicevutaAccettazione = ui::checkBox(this, QStringLiteral("chkAttivaRicevutaAccettazione"), QStringLiteral("Attiva"));
    cboRicevutaAccettazione = ui::list(this, QStringLiteral("cboRicevutaAccettazione"));
    chkAttivaRicevutaRiconsegna = ui::checkBox(this, QStringLiteral("chkAttivaRicevutaRiconsegna"), QStringLiteral("Attiva"));
    cboRicevutaRiconsegna = ui::list(this, QStringLiteral("cboRicevutaRiconsegna"));
    moduli->addWidget(etichetta(this, QStringLiteral("Ricevuta Solo Per Accettazione")), 0, 0);
    moduli->addWidget(chkAttivaRicevutaAccettazione, 0, 1);
    moduli->addWidget(cboRicevutaAccettazione, 0, 2);
    moduli->addWidget(etichetta(this, QStringLiteral("Ricevuta Solo Per Riconsegna")), 1, 0);
    moduli->addWidget(chkAttivaRicevutaRiconsegna, 1, 1);
    moduli->addWidget(cboRicevutaRiconsegna, 1, 2);
    colonna->addLayout(moduli);
    colonna->addStretch();
}

SchedaWebSync::SchedaWebSync(QWidget* parent) : QWidget(parent)
{
    auto* colonna = new QVBoxLayout(this);
    FramePrestashopWebService
        = riquadro(this, QStringLiteral("FramePrestashopWebService"), QStringLiteral("Prestashop Web Service"));
    auto* ps = new QFormLayout(FramePrestashopWebService);
    txtPSWSAddress = ui::formBox(
        ps, FramePrestashopWebService, QStringLiteral("txtPSWSAddress"), QStringLiteral("Indirizzo del Web Service"), 255);
    txtPSWSKey = mascherata(FramePrestashopWebService, QStringLiteral("txtPSWSKey"), 255);
    ps->addRow(QStringLiteral("Web Service Key"), txtPSWSKey);
    chkPSWSAggiornaGiacenza
        = ui::checkBox(FramePrestashopWebService, QStringLiteral("chkPSWSAggiornaGiacenza"), QStringLiteral("Aggiorna Giacenza"));
    ps->addRow(chkPSWSAggiornaGiacenza);
    colonna->addWidget(FramePrestashopWebService);

    FrameSincroOrdini = riquadro(this, QStringLiteral("FrameSincroOrdini"), QStringLiteral("Sincronizzazione Ordini"));
    auto* so = new QFormLayout(FrameSincroOrdini);
    chkSincroOrdiniWeb
        = ui::checkBox(FrameSincroOrdini, QStringLiteral("chkSincroOrdiniWeb"), QStringLiteral("Sincronizza Ordini Web"));
    chkSincroInvioFatture = ui::checkBox(
        FrameSincroOrdini, QStringLiteral("chkSincroInvioFatture"), QStringLiteral("Invio Riparazioni da Fatturare"));
    chkSerialeSoloIMEIValido = ui::checkBox(FrameSincroOrdini, QStringLiteral("chkSerialeSoloIMEIValido"),
        QStringLiteral("Per nuovi ordini, accettare solo IMEI validi come numeri di serie"));
    so->addRow(chkSincroOrdiniWeb);
    so->addRow(chkSincroInvioFatture);
    so->addRow(chkSerialeSoloIMEIValido);
    txtScriptDownloadOrdini = ui::formBox(so, FrameSincroOrdini, QStringLiteral("txtScriptDownloadOrdini"),
        QStringLiteral("Indirizzo Script per Download Ordini"), 254);
    txtScriptConfermaDownloadOrdini = ui::formBox(so, FrameSincroOrdini, QStringLiteral("txtScriptConfermaDownloadOrdini"),
        QStringLiteral("Indirizzo Script per Conferma Download Ordini"), 254);
    txtScriptInvioRiparazioniFattura = ui::formBox(so, FrameSincroOrdini, QStringLiteral("txtScriptInvioRiparazioniFattura"),
        QStringLiteral("Indirizzo Script per Invio Riparazioni da Fatturare"), 254);
    txtPasswordScripts = mascherata(FrameSincroOrdini, QStringLiteral("txtPasswordScripts"), 254);
    so->addRow(QStringLiteral("Password per accesso agli script"), txtPasswordScripts);
    colonna->addWidget(FrameSincroOrdini);

    FrameFixoraWeb = riquadro(this, QStringLiteral("FrameFixoraWeb"), QStringLiteral("Fixora Web Database"));
    auto* fw = new QFormLayout(FrameFixoraWeb);
    txtOnLineWebBaseAddress = ui::formBox(fw, FrameFixoraWeb, QStringLiteral("txtOnLineWebBaseAddress"),
        QStringLiteral("Indirizzo web base dell'applicazione"), 100);
    chkStampaCheckOnLine = ui::checkBox(FrameFixoraWeb, QStringLiteral("chkStampaCheckOnLine"),
        QStringLiteral("Stampa Avviso sulla Ricevuta per Controllo Stato Riparazione sul Sito"));
    fw->addRow(chkStampaCheckOnLine);
    txtAvvisoControllaStatoRiparazione
        = ui::formBox(fw, FrameFixoraWeb, QStringLiteral("txtAvvisoControllaStatoRiparazione"), QStringLiteral("Avviso"), 255);
    colonna->addWidget(FrameFixoraWeb);

    colonna->addWidget(etichetta(this, QStringLiteral("Frequenza di sincronizzazione dati")));
    txtOnLineIntervalloMinuti = numerica(this, QStringLiteral("txtOnLineIntervalloMinuti"), 4);
    txtOnLineUltimiMesi = numerica(this, QStringLiteral("txtOnLineUltimiMesi"), 3);
    auto* frequenza = new QGridLayout;
    frequenza->addWidget(etichetta(this, QStringLiteral("Aggiorna automaticamente ogni")), 0, 0);
    frequenza->addWidget(txtOnLineIntervalloMinuti, 0, 1);
    frequenza->addWidget(etichetta(this, QStringLiteral("minuti")), 0, 2);
    frequenza->addWidget(etichetta(this, QStringLiteral("Aggiorna le schede degli ultimi")), 1, 0);
    frequenza->addWidget(txtOnLineUltimiMesi, 1, 1);
    frequenza->addWidget(etichetta(this, QStringLiteral("mesi")), 1, 2);
    colonna->addLayout(frequenza);
    colonna->addStretch();
}

SchedaPassword::SchedaPassword(QWidget* parent) : QWidget(parent)
{
    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(etichetta(this,
        QStringLiteral("Password di accesso alle funzioni riservate (statistiche costi e "
                       "ricavi, gestione utenti, categorie apparecchi, ecc.)")));
    auto* form = new QFormLayout;
    txtVecchiaPwd = mascherata(this, QStringLiteral("txtVecchiaPwd"), 0);
    txtNuovaPwd = mascherata(this, QStringLiteral("txtNuovaPwd"), 0);
    txtConfermaPwd = mascherata(this, QStringLiteral("txtConfermaPwd"), 0);
    form->addRow(QStringLiteral("Vecchia password:"), txtVecchiaPwd);
    form->addRow(QStringLiteral("Nuova password:"), txtNuovaPwd);
    form->addRow(QStringLiteral("Riscrivi la nuova password:"), txtConfermaPwd);
    colonna->addLayout(form);
    cmdCambia = ui::button(this, QStringLiteral("cmdCambia"), QStringLiteral("Cambia"));
    colonna->addWidget(cmdCambia, 0, Qt::AlignLeft);
    chkGestioneOperatori = ui::checkBox(this, QStringLiteral("chkGestioneOperatori"),
        QStringLiteral("Gestione accesso e tracciatura schede inserite da parte di tecnici/operatori"));
    chkAuthUserPerAction = ui::checkBox(this, QStringLiteral("chkAuthUserPerAction"),
        QStringLiteral("Gli Utenti devono Identificarsi con la Password durante l'Operatività"));
    colonna->addWidget(chkGestioneOperatori);
    colonna->addWidget(chkAuthUserPerAction);
    colonna->addStretch();
}

SchedaColonne::SchedaColonne(QWidget* parent) : QWidget(parent)
{
    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(etichetta(this, QStringLiteral("Colonne di dati nell'elenco schede")));
    FGC = new ui::Grid(this);
    FGC->setObjectName(QStringLiteral("FGC"));
    FGC->setEditable(true);
    cmdRowUp = pulsanteFigura(this, QStringLiteral("cmdRowUp"), QStyle::SP_ArrowUp);
    cmdRowDown = pulsanteFigura(this, QStringLiteral("cmdRowDown"), QStyle::SP_ArrowDown);
    auto* griglia = new QHBoxLayout;
    griglia->addWidget(FGC, 1);
    auto* spostamenti = new QVBoxLayout;
    spostamenti->addWidget(cmdRowUp);
    spostamenti->addWidget(cmdRowDown);
    spostamenti->addStretch();
    griglia->addLayout(spostamenti);
    colonna->addLayout(griglia, 1);

    txtDimFontElencoSchede = numerica(this, QStringLiteral("txtDimFontElencoSchede"), 4);
    auto* font = new QHBoxLayout;
    font->addWidget(etichetta(this, QStringLiteral("Dimensione font colonne")));
    font->addWidget(txtDimFontElencoSchede);
    font->addStretch();
    colonna->addLayout(font);

    Frame2 = riquadro(this, QStringLiteral("Frame2"), QStringLiteral("Evidenzia Apparecchi "));
    auto* evidenzia = new QGridLayout(Frame2);
    evidenzia->addWidget(
        etichetta(Frame2, QStringLiteral("Mette in risalto gli apparecchi dopo un certo numero di giorni dall'entrata")), 0, 0, 1,
        5);
    txtEvidEntrataGG1 = ui::box(Frame2, QStringLiteral("txtEvidEntrataGG1"), 4);
    txtEvidEntrataGG2 = ui::box(Frame2, QStringLiteral("txtEvidEntrataGG2"), 4);
    cmdSelColEvidEntrataGG1 = ui::button(Frame2, QStringLiteral("cmdSelColEvidEntrataGG1"), QStringLiteral("Colore 1"));
    cmdSelColEvidEntrataGG2 = ui::button(Frame2, QStringLiteral("cmdSelColEvidEntrataGG2"), QStringLiteral("Colore 2"));
    int riga = 1;
    for (auto [giorni, colore] :
        {std::pair{txtEvidEntrataGG1, cmdSelColEvidEntrataGG1}, std::pair{txtEvidEntrataGG2, cmdSelColEvidEntrataGG2}}) {
        evidenzia->addWidget(etichetta(Frame2, QStringLiteral("Se > di")), riga, 0);
        evidenzia->addWidget(giorni, riga, 1);
        evidenzia->addWidget(etichetta(Frame2, QStringLiteral("giorni, colora di ")), riga, 2);
        evidenzia->addWidget(colore, riga, 3);
        evidenzia->addWidget(etichetta(Frame2, QStringLiteral("( 999 per disattivare )")), riga, 4);
        ++riga;
    }
    colonna->addWidget(Frame2);
}

SchedaSms::SchedaSms(QWidget* parent) : QWidget(parent)
{
    auto* colonna = new QVBoxLayout(this);
    Frame3 = riquadro(this, QStringLiteral("Frame3"), QStringLiteral("SMS InfoBip (sistema più affidabile)"));
    auto* ib = new QFormLayout(Frame3);
    chkSMSUsaInfoBip = ui::checkBox(
        Frame3, QStringLiteral("chkSMSUsaInfoBip"), QStringLiteral("Utilizza SMS InfoBip come sistema di Invio Avvisi SMS"));
    ib->addRow(chkSMSUsaInfoBip);
    txtMittenteInfoBip
        = ui::formBox(ib, Frame3, QStringLiteral("txtMittenteInfoBip"), QStringLiteral("Nome Mittente (max 11 caratteri)"), 11);
    txtUsernameInfoBip = ui::formBox(ib, Frame3, QStringLiteral("txtUsernameInfoBip"), QStringLiteral("User name"), 30);
    txtPasswordInfoBip = mascherata(Frame3, QStringLiteral("txtPasswordInfoBip"), 30);
    ib->addRow(QStringLiteral("Password"), txtPasswordInfoBip);
    cmdControllaCreditiInfoBip = ui::button(Frame3, QStringLiteral("cmdControllaCreditiInfoBip"), QStringLiteral("Controlla"));
    cmdControllaCreditiInfoBip->setToolTip(QStringLiteral("Controlla il numero di SMS ancora disponibili"));
    lblCreditiDisponibiliInfoBip = etichetta(Frame3, QStringLiteral("Crediti: "), QStringLiteral("lblCreditiDisponibiliInfoBip"));
    auto* credito = new QHBoxLayout;
    credito->addWidget(etichetta(Frame3, QStringLiteral("Controlla il numero di SMS ancora disponibili")));
    credito->addWidget(cmdControllaCreditiInfoBip);
    credito->addWidget(lblCreditiDisponibiliInfoBip, 1);
    ib->addRow(credito);
    lblAcquistoSMS = etichetta(Frame3, QString(), QStringLiteral("lblAcquistoSMS"));
    lblAcquistoSMS->setTextFormat(Qt::RichText);
    ib->addRow(lblAcquistoSMS);
    colonna->addWidget(Frame3);

    FrameClickatell
        = riquadro(this, QStringLiteral("FrameClickatell"), QStringLiteral("Clickatell (mantenuto solo per compatibilità)"));
    auto* ck = new QFormLayout(FrameClickatell);
    chkClickatell = ui::checkBox(
        FrameClickatell, QStringLiteral("chkClickatell"), QStringLiteral("Utilizza Clickatell come sistema di Invio Avvisi SMS"));
    ck->addRow(chkClickatell);
    txtsmsUserName = ui::formBox(ck, FrameClickatell, QStringLiteral("txtsmsUserName"), QStringLiteral("User name"), 30);
    txtsmsPassword = mascherata(FrameClickatell, QStringLiteral("txtsmsPassword"), 30);
    ck->addRow(QStringLiteral("Password"), txtsmsPassword);
    txtsmsAPIID = ui::formBox(ck, FrameClickatell, QStringLiteral("txtsmsAPIID"), QStringLiteral("API ID"), 30);
    txtsmsFromNumber = ui::formBox(ck, FrameClickatell, QStringLiteral("txtsmsFromNumber"), QStringLiteral("Sender ID"), 30);
    cmdCheckBalance = ui::button(FrameClickatell, QStringLiteral("cmdCheckBalance"), QStringLiteral("Controlla"));
    cmdCheckBalance->setToolTip(QStringLiteral("Controlla i crediti ancora disponibili"));
    lblNumeroCrediti = etichetta(FrameClickatell, QStringLiteral("Crediti: "), QStringLiteral("lblNumeroCrediti"));
    auto* saldo = new QHBoxLayout;
    saldo->addWidget(etichetta(FrameClickatell, QStringLiteral("Controlla i crediti ancora disponibili")));
    saldo->addWidget(cmdCheckBalance);
    saldo->addWidget(lblNumeroCrediti, 1);
    ck->addRow(saldo);
    colonna->addWidget(FrameClickatell);

    LabelAvvisoUtilizzoMittente = etichetta(this,
        QStringLiteral("NOTA BENE: nonostante sia possibile scrivere qualsiasi cosa nel campo mittente sms, è utile ricordare "
                       "che tutti gli sms verranno archiviati, e nel caso venga fatto abuso della funzione di modifica del "
                       "mittente, il nome dell'intestatario dell'account sarà individuabile in qualsiasi momento per essere "
                       "comunicato all'autorità giudiziaria. Pertanto vi invitiamo a non utilizzare nomi ben noti come ad "
                       "esempio: istituzioni, enti, aziende terze, terze persone, ecc. In breve utilizzate nomi "
                       "personalizzati in maniera responsabile."),
        QStringLiteral("LabelAvvisoUtilizzoMittente"));
    colonna->addWidget(LabelAvvisoUtilizzoMittente);
    colonna->addStretch();
}

SchedaDdt::SchedaDdt(QWidget* parent) : QWidget(parent)
{
    auto* colonna = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtSiglaDDT = ui::box(this, QStringLiteral("txtSiglaDDT"), 1);
    txtSiglaDDT->setAlignment(Qt::AlignCenter);
    txtUltNumDDT = numerica(this, QStringLiteral("txtUltNumDDT"), 6);
    form->addRow(QStringLiteral("Sigla per numerazione DDT"), txtSiglaDDT);
    form->addRow(QStringLiteral("Ultimo numero DDT emesso"), txtUltNumDDT);
    colonna->addLayout(form);
    colonna->addWidget(etichetta(this, QStringLiteral("Intestazione modulo DDT. Dimensioni 800x150 dpi.")));
    txtFileIntestazioneDDT = ui::box(this, QStringLiteral("txtFileIntestazioneDDT"));
    cmdCercaIntDDT = ui::button(this, QStringLiteral("cmdCercaIntDDT"), QStringLiteral("&S&foglia"));
    cmdNoIntestazione = ui::button(this, QStringLiteral("cmdNoIntestazione"), QStringLiteral("No Intestazione"));
    auto* file = new QHBoxLayout;
    file->addWidget(txtFileIntestazioneDDT, 1);
    file->addWidget(cmdCercaIntDDT);
    file->addWidget(cmdNoIntestazione);
    colonna->addLayout(file);
    colonna->addStretch();
}

SchedaMessaggi::SchedaMessaggi(QWidget* parent) : QWidget(parent)
{
    auto* colonna = new QVBoxLayout(this);
    txtMessaggioPredefSMS = area(this, QStringLiteral("txtMessaggioPredefSMS"), 160);
    txtDefaultEmailCliente = area(this, QStringLiteral("txtDefaultEmailCliente"), 8192);
    txtDefaultEmailCommittente = area(this, QStringLiteral("txtDefaultEmailCommittente"), 8192);
    txtDefaultEmailCentroAss = area(this, QStringLiteral("txtDefaultEmailCentroAss"), 8192);
    colonna->addWidget(etichetta(this, QStringLiteral("Messaggio SMS predefinito di avviso al cliente")));
    colonna->addWidget(txtMessaggioPredefSMS);
    colonna->addWidget(etichetta(this, QStringLiteral("Messaggio E-mail predefinito di avviso al cliente finale")));
    colonna->addWidget(txtDefaultEmailCliente);
    colonna->addWidget(etichetta(this, QStringLiteral("Messaggio E-mail predefinito di avviso al Committente")));
    colonna->addWidget(txtDefaultEmailCommittente);
    colonna->addWidget(etichetta(this, QStringLiteral("Messaggio E-mail predefinito di avviso al Centro Assistenza")));
    colonna->addWidget(txtDefaultEmailCentroAss);
    cmdHelp1 = pulsanteFigura(this, QStringLiteral("cmdHelp1"), QStyle::SP_MessageBoxQuestion);
    auto* aiuto = new QHBoxLayout;
    aiuto->addWidget(cmdHelp1);
    aiuto->addWidget(etichetta(this,
                         QStringLiteral("I modelli delle e-mail si trovano nel menu File della finestra "
                                        "principale, in Parametri Posta.")),
        1);
    colonna->addLayout(aiuto);
}

SchedaEtichette::SchedaEtichette(QWidget* parent) : QWidget(parent)
{
    auto* colonna = new QVBoxLayout(this);
    FrameMisuraEtichette = riquadro(this, QStringLiteral("FrameMisuraEtichette"), QStringLiteral("Carta - Dimensioni in mm"));
    auto* misura = new QFormLayout(FrameMisuraEtichette);
    txtEtichLarghezza = numerica(FrameMisuraEtichette, QStringLiteral("txtEtichLarghezza"), 3);
    txtEtichAltezza = numerica(FrameMisuraEtichette, QStringLiteral("txtEtichAltezza"), 3);
    cboOrientamento = ui::list(FrameMisuraEtichette, QStringLiteral("cboOrientamento"));
    cboOrientamento->addItems({QStringLiteral("Verticale"), QStringLiteral("Orizzontale")});
    cboOrientamento->setCurrentIndex(-1);
    misura->addRow(QStringLiteral("Larghezza"), txtEtichLarghezza);
    misura->addRow(QStringLiteral("Altezza"), txtEtichAltezza);
    misura->addRow(QStringLiteral("Orientamento"), cboOrientamento);
    colonna->addWidget(FrameMisuraEtichette);

    FrameEtichStampante = riquadro(this, QStringLiteral("FrameEtichStampante"), QStringLiteral("Stampante predefinita"));
    auto* stampante = new QFormLayout(FrameEtichStampante);
    cboBarcodePrinter = ui::list(FrameEtichStampante, QStringLiteral("cboBarcodePrinter"));
    stampante->addRow(QStringLiteral("Stampante"), cboBarcodePrinter);
    colonna->addWidget(FrameEtichStampante);

    FrameEtichTestoDefault
        = riquadro(this, QStringLiteral("FrameEtichTestoDefault"), QStringLiteral("Riga con testo predefinito"));
    auto* testo = new QFormLayout(FrameEtichTestoDefault);
    txtEtichTestoPredefinito
        = ui::formBox(testo, FrameEtichTestoDefault, QStringLiteral("txtEtichTestoPredefinito"), QStringLiteral("Testo"), 30);
    colonna->addWidget(FrameEtichTestoDefault);

    FrameMatriceBarCode = riquadro(this, QStringLiteral("FrameMatriceBarCode"), QStringLiteral("Codice a barre"));
    auto* codice = new QFormLayout(FrameMatriceBarCode);
    txtMatriceBarCode
        = ui::formBox(codice, FrameMatriceBarCode, QStringLiteral("txtMatriceBarCode"), QStringLiteral("Matrice"), 7);
    txtContatoreBarCode = numerica(FrameMatriceBarCode, QStringLiteral("txtContatoreBarCode"), 7);
    codice->addRow(QStringLiteral("Contatore"), txtContatoreBarCode);
    colonna->addWidget(FrameMatriceBarCode);
    colonna->addStretch();
}

} // namespace fx::settings
