#include "main/jobcard/frmScheda.h"

#include "main/jobcard/Allegati.h"
#include "main/jobcard/CampiScheda.h"
#include "main/jobcard/ControlloQualita.h"
#include "main/jobcard/NotificheScheda.h"
#include "main/jobcard/StampaScheda.h"

#include "main/frame/Avvio.h"
#include "platform/ui/Dialogs.h"
#include "main/frame/Errori.h"
#include "main/frame/frmCliente.h"
#include "main/frame/frmClientiElenco.h"
#include "main/notices/email/frmSendEmail.h"
#include "platform/ui/Grid.h"
#include "main/frame/Inizio.h"
#include "platform/types/ItalianFormat.h"
#include "shared/LogComandi.h"
#include "main/frame/Satelliti.h"
#include "shared/Sistema.h"
#include "shared/SqlLiterals.h"
#include "main/frame/SysRoutines.h"
#include "platform/ui/Twips.h"
#include "components/lookup/ZoomGenerale.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace fx::jobcard {

namespace {

const QColor GialloChiaro(255, 255, 192);
const QColor VerdeChiaro(192, 255, 192);

struct Costruttore {
    QWidget* pagina;
    QFormLayout* form;

    QLineEdit* box(const char* nome, const char* etichetta, int massimo = 0)
    {
        auto* e = new QLineEdit(pagina);
        e->setObjectName(QString::fromLatin1(nome));
        if (massimo > 0)
            e->setMaxLength(massimo);
        form->addRow(QString::fromUtf8(etichetta), e);
        return e;
    }
    QPlainTextEdit* righe(const char* nome, const char* etichetta)
    {
        auto* e = new QPlainTextEdit(pagina);
        e->setObjectName(QString::fromLatin1(nome));
        form->addRow(QString::fromUtf8(etichetta), e);
        return e;
    }
    QCheckBox* spunta(const char* nome, const char* testo)
    {
        auto* c = new QCheckBox(QString::fromUtf8(testo), pagina);
        c->setObjectName(QString::fromLatin1(nome));
        form->addRow(c);
        return c;
    }
    QComboBox* lista(const char* nome, const char* etichetta)
    {
        auto* c = new QComboBox(pagina);
        c->setObjectName(QString::fromLatin1(nome));
        form->addRow(QString::fromUtf8(etichetta), c);
        return c;
    }
    QPushButton* bottone(const char* nome, const char* testo)
    {
        auto* b = new QPushButton(QString::fromUtf8(testo), pagina);
        b->setObjectName(QString::fromLatin1(nome));
        form->addRow(b);
        return b;
    }
    void nota(const char* testo) { form->addRow(new QLabel(QString::fromUtf8(testo), pagina)); }
    void allegato(int i)
    {
        auto* riga = new QWidget(pagina);
        auto* h = new QHBoxLayout(riga);
        h->setContentsMargins(0, 0, 0, 0);
        auto* e = new QLineEdit(riga);
        e->setObjectName(QStringLiteral("txtAttachment_%1").arg(i));
        e->setMaxLength(255);
        h->addWidget(e);
        for (const auto& [nome, testo] : {std::pair{"cmdSfogliaAttachment", "&S&foglia"}, std::pair{"cmdApriAttachment", "Apri Allegato"},
                                          std::pair{"cmdEliminaAttachment", "Elimina Allegato"}}) {
            auto* b = new QPushButton(QString::fromLatin1(testo), riga);
            b->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(nome)).arg(i));
            h->addWidget(b);
        }
        form->addRow(QStringLiteral("File Allegato"), riga);
    }
};

Costruttore pagina(QTabWidget* tab, const char* titolo)
{
    auto* p = new QWidget(tab);
    tab->addTab(p, QString::fromUtf8(titolo));
    return {p, new QFormLayout(p)};
}

Costruttore cornice(Costruttore& su, const char* nome, const char* titolo)
{
    auto* g = new QGroupBox(QString::fromUtf8(titolo), su.pagina);
    g->setObjectName(QString::fromLatin1(nome));
    su.form->addRow(g);
    return {g, new QFormLayout(g)};
}

QString tagDi(const QWidget* w)
{
    const QVariant v = w->property("tag");
    return v.isValid() ? v.toString() : QStringLiteral("0");
}

} // namespace

frmScheda::frmScheda(bool amministratore, QString operatore, QWidget* parent)
    : QDialog(parent), amministratore_(amministratore), operatore_(std::move(operatore))
{
    setObjectName(QStringLiteral("frmScheda"));
    setWindowTitle(QStringLiteral("Scheda Apparecchio"));
    costruisci();
    collegaNotifiche();
}

frmScheda::~frmScheda()
{
    // The wrappers filter their boxes' events: they go before the boxes do.
    qDeleteAll(findChildren<frame::clsEnhTextBox*>(Qt::FindDirectChildrenOnly));
    Form_Unload();
}

QWidget* frmScheda::ctl(const QString& nome) const { return findChild<QWidget*>(nome); }

void frmScheda::costruisci()
{
    auto* v = new QVBoxLayout(this);
    auto* tab = new QTabWidget(this);
    tab->setObjectName(QStringLiteral("SSTab1"));
    v->addWidget(tab);

    Costruttore t1 = pagina(tab, "Apparecchio in Entrata");
    Costruttore f1 = cornice(t1, "Frame1", "");
    QLineEdit* num = f1.box("txtNumScheda", "Num. Scheda", 10);
    num->setAlignment(Qt::AlignRight);
    QPalette verde = num->palette();
    verde.setColor(QPalette::Base, VerdeChiaro);
    num->setPalette(verde);
    for (const auto& [nome, etichetta] : {std::pair{"txtDataIngresso", "Data Ingresso"}, std::pair{"txtDataRiconsegna", "Data Riconsegna"},
                                          std::pair{"txtDataRiparazione", "Data Riparaz."}, std::pair{"txtDataPrevRip", "Consegna Prevista"},
                                          std::pair{"txtDataOrdine", "Data Ordine"}})
        f1.box(nome, etichetta, 10)->setAlignment(Qt::AlignRight);
    f1.box("txtNumOrdine", "Num Ordine");
    f1.lista("cboStatoRip", "Stato della Riparazione");
    f1.spunta("chkInGaranzia", "In Garanzia");
    f1.spunta("chkRiparazioneInSede", "Riparazione in sede");
    QCheckBox* riconsegnato = f1.spunta("chkRiconsegnato", "Riconsegnato al Cliente");
    QPalette giallo = riconsegnato->palette();
    giallo.setColor(QPalette::Button, GialloChiaro);
    giallo.setColor(QPalette::Window, GialloChiaro);
    riconsegnato->setPalette(giallo);
    riconsegnato->setAutoFillBackground(true);
    f1.spunta("chkRipaPagamento", "Rip. a Pagamento");
    f1.spunta("chkConsegnatoSenzaDoc", "Ricons. No Ricevuta");
    f1.spunta("chkisFarePreventivo", "Fare Preventivo");
    f1.bottone("cmdSendSms", "Avviso SMS al Cliente");
    f1.nota("NON è assolutamente necessario compilare tutti i campi. Utilizzare solo quelli che vi servono al momento.");
    Costruttore f2 = cornice(f1, "Frame2", "Dati di Acquisto");
    for (int i = 0; i < 3; ++i) {
        static const char* const testi[] = {"Scontrino", "Fattura", "Nulla"};
        auto* o = new QRadioButton(QString::fromLatin1(testi[i]), f2.pagina);
        o->setObjectName(QStringLiteral("optTipoDocumento_%1").arg(i));
        f2.form->addRow(o);
    }
    f2.box("txtNumeroDocumento", "Numero")->setAlignment(Qt::AlignRight);
    f2.box("txtDataDocAcquisto", "Data", 10)->setAlignment(Qt::AlignRight);
    f2.allegato(3);

    Costruttore f3 = cornice(t1, "Frame3", "Apparecchio");
    f3.lista("cboTipoApparecchio", "Tipo Apparecchio");
    f3.bottone("cmdGestioneApparecchi", "+")->setToolTip(QStringLiteral("Inserisci un nuovo tipo di apparecchiatura"));
    f3.lista("cboMarca", "Marca");
    f3.bottone("cmdGestioneMarchi", "+")->setToolTip(QStringLiteral("Inserisci una nuova marca"));
    f3.box("txtModello", "Modello", 50);
    f3.box("txtSerialNumber", "Seriale/IMEI", 50)
        ->setToolTip(QStringLiteral("Eseguendo un doppio clic sul campo viene generato un codice unico basato su data e ora"));
    f3.box("txtSerialNumber2", "Numero di Serie Secondario", 50);
    f3.righe("txtAccessoriConsegnati", "Accessori Consegnati");
    f3.righe("txtStatoGenerale", "Stato Generale");
    f3.righe("txtDifettoSegnalato", "Difetto Segnalato");
    f3.righe("txtRiparazioneRichiesta", "Richieste del Cliente");
    f3.box("txtGruppo", "Gruppo", 2)->setAlignment(Qt::AlignCenter);
    f3.lista("cboNomeOperatore", "Tecnico/Operatore");
    QLineEdit* ubicazione = f3.box("txtUbicazione", "Ubicazione dell'Apparecchio", 30);
    ubicazione->setReadOnly(true);
    ubicazione->setToolTip(QStringLiteral("Luogo dove si trova l'apparecchio"));
    f3.bottone("cmdCercaLocazione", "...");
    f3.bottone("cmdGestioneUbicazioni", "+");
    f3.spunta("chkEsameTecnico", "Esame Tecnico");
    f3.spunta("chkArchivioFoto", "Archiviazione Fotografica")
        ->setToolTip(QStringLiteral("Solitamente utilizzato per documentare fotograficamente il danno all'apparecchio"));
    for (int i = 0; i < 3; ++i)
        f3.allegato(i);
    Costruttore fe = cornice(f3, "FrameStampaEtichetta", "Stampa Etichetta");
    fe.box("txtCodBarre", "Cod. Barre", 20);
    fe.bottone("cmdGenera", "Genera")->setToolTip(QStringLiteral("Genera un nuovo codice a barre"));
    fe.bottone("cmdCodBarreFromImei", "Seriale")->setToolTip(QStringLiteral("Genera un nuovo codice a barre"));
    fe.box("txtTestoLiberoSuEtich", "Testo Libero o Annotazione", 30);
    fe.spunta("chkNoAnteprimaEtichetta", "Stampa Senza Anteprima")->setChecked(true);
    fe.bottone("cmdStampaEtichetta", "Stam&pa");

    Costruttore t2 = pagina(tab, "Riparazione");
    t2.righe("txtDescrizioneRiparazione", "Descrizione della Riparazione Effettuata");
    t2.bottone("cmdCercaLavorazione", "...");
    t2.bottone("cmdGestioneLavorazioni", "+");
    t2.nota("Scrivi il lavoro effettuato oppure seleziona un modello di descrizione da cui partire per successive integrazioni.");
    t2.righe("txtNonConformita", "Non conformità");
    t2.box("txtSerialNumber3", "Nuovo Codice IMEI o Seriale", 50);
    t2.box("txtTecnicoCheHaConcluso", "Tecnico che ha concluso la riparazione", 30);
    t2.righe("txtNoteSullaRiparazione", "Annotazioni sulla Riparazione da Effettuare");
    t2.allegato(4);
    Costruttore fn = cornice(t2, "FrameNascosto1", "Nascosto per adesso");
    fn.pagina->hide();
    auto* codici = new QComboBox(fn.pagina);
    codici->setObjectName(QStringLiteral("lstCodiciRicambi"));
    fn.form->addRow(QStringLiteral("Codici Ricambi Utilizzati (per tecnici Samsung)"), codici);
    fn.bottone("cmdAggiungiCodiceRicambio", "+");
    fn.bottone("cmdEliminaCodiceRicambio", "-");
    fn.bottone("cmdCopyMemoryRicambio", "Copia");

    Costruttore t3 = pagina(tab, "Ricambi Utilizzati");
    auto* fg = new ui::Grid(t3.pagina);
    fg->setObjectName(QStringLiteral("FG"));
    t3.form->addRow(fg);
    t3.box("txtListinoPredefinito", "Applica il Seguente Listino Durante l'Inserimento Articoli")->setText(QStringLiteral("1"));
    QLineEdit* tot = t3.box("txtTotDoc", "Totale Ivato");
    tot->setReadOnly(true);
    tot->setText(QStringLiteral("0"));
    t3.bottone("cmdCercaArticoli", "Cerca Ricambi");
    t3.bottone("cmdEliminaRiga", "Elimina Riga");
    t3.bottone("cmdArchivioRicambi", "Archivio Ricambi");
    t3.nota("Inserisci il codice nell'apposita colonna scrivendo o leggendolo con lo scanner barcode.");
    t3.box("txtCodArt", "")->hide();
    t3.box("txtDesArt", "")->hide();

    Costruttore t4 = pagina(tab, "Varie e Costi");
    Costruttore f6 = cornice(t4, "Frame6", "Costi Riparazione");
    f6.box("txtCostoSubito", "Sostenuto", 50);
    f6.box("txtCostoAddebitato", "Addebitato al Cliente", 50);
    t4.box("txtCostoPreventivo", "Preventivo di Spesa", 50);
    t4.box("txtDataPreventivo", "Data Preventivo", 10);
    t4.box("txtAccontoRiparazione", "Acconto Lasciato", 50);
    t4.box("txtRifDocRic", "Rif. Doc. Addizionale", 50);
    t4.spunta("chkDaFatturare", "Da Fatturare");
    t4.spunta("chkFatturaEseguita", "Fattura Eseguita");
    t4.bottone("cmdReinviareInFatturazione", "Reinviare In Fatturazione")->hide();
    Costruttore fc = cornice(t4, "FrameCommittente", "Committente");
    QLineEdit* committente = fc.box("txtCommittente", "", 30);
    committente->setReadOnly(true);
    committente->setToolTip(QStringLiteral("Persona o ditta che ha portato l'apparecchio"));
    fc.bottone("cmdSelezCommittente", "...");
    fc.bottone("cmdGestioneCommittenti", "+");
    fc.bottone("cmdEmailCommittente", "@")->hide();
    fc.box("txtRifDDTUscitaComm", "Rif. DDT in uscita", 50);
    fc.box("txtRifDDTEntrataComm", "Rif. DDT in entrata", 50);
    Costruttore fa = cornice(t4, "FrameCentroAssistenza", "Centro Assistenza Esterno");
    QLineEdit* centro = fa.box("txtID_CentroAss", "", 30);
    centro->setReadOnly(true);
    centro->setToolTip(QStringLiteral("Persona o ditta a cui è stato consegnato l'apparecchio per la riparazione"));
    fa.bottone("cmdCercaCentroAssistenza", "...");
    fa.bottone("cmdGestioneCentriAss", "+");
    fa.bottone("cmdEmailCentroAssistenza", "@")->hide();
    fa.box("txtRifDDTUscita", "Rif. DDT in uscita", 50);
    fa.box("txtRifDDTEntrata", "Rif. DDT in entrata", 50);

    Costruttore t5 = pagina(tab, "Annotazioni");
    t5.righe("txtNoteStampa", "Note per la stampa");
    t5.righe("txtNoteInterne", "Note per uso interno");
    t5.bottone("cmdScopriNoteInterne", "Vedi Note")->hide();
    t5.box("txtCodicePIN", "Codice PIN", 20);
    t5.box("txtCodiceSblocco", "Codice Sblocco", 50);
    t5.allegato(5);
    Costruttore f4 = cornice(t5, "Frame4", "Apparecchio di Cortesia");
    f4.box("txtSost_MarcaModello", "Marca e Modello", 50);
    f4.box("txtSost_SerialNumber", "Numero di Serie", 50);
    f4.righe("txtSost_StatoGenerale", "Stato Generale");
    f4.bottone("cmdAppCortesiaNote", "Riporta nelle note");
    auto* fatto = new QLabel(QStringLiteral("Fatto!"), f4.pagina);
    fatto->setObjectName(QStringLiteral("lblRiportatoInNote"));
    fatto->hide();
    f4.form->addRow(fatto);

    Costruttore t6 = pagina(tab, "Dati Del Cliente");
    Costruttore fcl = cornice(t6, "FrameCliente", "");
    for (const auto& [nome, etichetta] : {std::pair{"txtCliente_NomeCognome", "Nome del Cliente"}, std::pair{"txtCliente_Indirizzo", "Indirizzo"},
                                          std::pair{"txtCliente_Citta", "Città"}, std::pair{"txtCliente_NumeroTelefono", "Cellulare"},
                                          std::pair{"txtCliente_TelFisso", "Fisso"}, std::pair{"txtCliente_Email", "Email"}}) {
        QLineEdit* e = fcl.box(nome, etichetta, 50);
        const bool cellulare = QLatin1String(nome) == QLatin1String("txtCliente_NumeroTelefono");
        e->setReadOnly(!cellulare);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, cellulare ? GialloChiaro : VerdeChiaro);
        e->setPalette(p);
    }
    for (const auto& [nome, testo] : {std::pair{"cmdSelezCliente", "Seleziona"}, std::pair{"cmdInserisciCliente", "Inserisci"},
                                      std::pair{"cmdModificaCliente", "Modifica"}, std::pair{"cmdTogliCliente", "Togli Cliente"},
                                      std::pair{"cmdGestioneClienti", "+"}})
        t6.bottone(nome, testo);
    t6.bottone("cmdEmailCliente", "@")->hide();
    t6.nota("Puoi caricare i dati del cliente da una precedente scheda, facendo una ricerca con il numero di cellulare precedentemente inserito.");
    t6.nota("Ricorda che se fai lavorazioni per conto terzi allora è meglio inserire il nome del committente (nella sezione Varie) invece "
            "del nome del cliente. Questo non limita il fatto di poterli inserire comunque entrambi.");

    Costruttore t7 = pagina(tab, "Comunicazioni");
    t7.righe("txtComunicazioni", "Comunicazioni Intercorse");
    t7.bottone("cmdInserisciDataOra", "Inserisci data e ora");
    t7.bottone("cmdEmailDaModelloCliente", "Cliente");
    t7.bottone("cmdEmailDaModelloCommittente", "Committente");
    t7.bottone("cmdEmailDaModelloCentroEsterno", "Centro Esterno");
    t7.nota("Per inviare un'Email mediante uno dei modelli predistposti, seleziona il tipo di anagrafica desiderato.");

    Costruttore t8 = pagina(tab, "C.Q.");
    t8.spunta("chkAttivaCQ", "Attiva Compilazione Controllo Qualità");
    auto* cq = new QTableWidget(1, 4, t8.pagina);
    cq->setObjectName(QStringLiteral("FGCQ"));
    cq->hide();
    t8.form->addRow(cq);
    auto* lcq = new QLabel(QStringLiteral("Se vuoi modificare questa lista vai nel menù \"Gestione ---> Test di Controllo Qualità\""), t8.pagina);
    lcq->setObjectName(QStringLiteral("LabelModificaListaCQ"));
    lcq->hide();
    t8.form->addRow(lcq);

    auto* bottoni = new QHBoxLayout;
    for (const auto& [nome, testo] : {std::pair{"cmdStampa", "S&tampa"}, std::pair{"cmdSalva", "&Salva"}, std::pair{"cmdChiudi", "&Chiudi"}}) {
        auto* b = new QPushButton(QString::fromLatin1(testo), this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        bottoni->addWidget(b);
    }
    v->addLayout(bottoni);

    for (const char* b : {"txtCliente_NomeCognome", "txtUbicazione", "txtCommittente", "txtID_CentroAss", "txtRifDDTEntrata",
                          "txtRifDDTUscita", "txtRifDDTEntrataComm", "txtRifDDTUscitaComm", "txtCodBarre"})
        ctl(QString::fromLatin1(b))->setProperty("tag", QStringLiteral("0"));

    connect(findChild<QPushButton*>(QStringLiteral("cmdSalva")), &QPushButton::clicked, this, &frmScheda::cmdSalva_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdStampa")), &QPushButton::clicked, this, &frmScheda::cmdStampa_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdStampaEtichetta")), &QPushButton::clicked, this,
            &frmScheda::cmdStampaEtichetta_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdChiudi")), &QPushButton::clicked, this, &frmScheda::cmdChiudi_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdGenera")), &QPushButton::clicked, this, &frmScheda::cmdGenera_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdCodBarreFromImei")), &QPushButton::clicked, this,
            &frmScheda::cmdCodBarreFromImei_Click);
    const std::pair<const char*, void (frmScheda::*)()> comandi[] = {
        {"cmdReinviareInFatturazione", &frmScheda::cmdReinviareInFatturazione_Click},
        {"cmdInserisciDataOra", &frmScheda::cmdInserisciDataOra_Click},
        {"cmdSelezCliente", &frmScheda::cmdSelezCliente_Click},
        {"cmdInserisciCliente", &frmScheda::cmdInserisciCliente_Click},
        {"cmdModificaCliente", &frmScheda::cmdModificaCliente_Click},
        {"cmdGestioneClienti", &frmScheda::cmdGestioneClienti_Click},
        {"cmdTogliCliente", &frmScheda::cmdTogliCliente_Click},
        {"cmdSelezCommittente", &frmScheda::cmdSelezCommittente_Click},
        {"cmdGestioneCommittenti", &frmScheda::cmdGestioneCommittenti_Click},
        {"cmdCercaCentroAssistenza", &frmScheda::cmdCercaCentroAssistenza_Click},
        {"cmdGestioneCentriAss", &frmScheda::cmdGestioneCentriAss_Click},
        {"cmdCercaLocazione", &frmScheda::cmdCercaLocazione_Click},
        {"cmdGestioneUbicazioni", &frmScheda::cmdGestioneUbicazioni_Click},
        {"cmdCercaLavorazione", &frmScheda::cmdCercaLavorazione_Click},
        {"cmdGestioneLavorazioni", &frmScheda::cmdGestioneLavorazioni_Click},
        {"cmdGestioneApparecchi", &frmScheda::cmdGestioneApparecchi_Click},
        {"cmdGestioneMarchi", &frmScheda::cmdGestioneMarchi_Click},
        {"cmdArchivioRicambi", &frmScheda::cmdArchivioRicambi_Click},
    };
    for (const auto& [nome, comando] : comandi)
        connect(findChild<QPushButton*>(QString::fromLatin1(nome)), &QPushButton::clicked, this, comando);
    // Focus and double clicks are seen after the wrappers have checked the box (theirs are
    // installed later and run first); the keys of the mobile-number box are taken in
    // ImpostaScheda, before its wrapper turns Enter into Tab.
    for (const char* box : {"txtNumScheda", "txtDataDocAcquisto", "txtNumeroDocumento", "txtSerialNumber", "txtDataRiparazione",
                            "txtCommittente", "txtUbicazione", "txtID_CentroAss"})
        ctl(QString::fromLatin1(box))->installEventFilter(this);
    auto* fatturaEseguita = findChild<QCheckBox*>(QStringLiteral("chkFatturaEseguita"));
    fatturaEseguita->setEnabled(false);
    findChild<QLineEdit*>(QStringLiteral("txtDataRiparazione"))->setToolTip(QStringLiteral("Data effettiva in cui è avvenuta la riparazione"));
    collegaRicambiEAllegati();
}

frame::clsEnhTextBox* frmScheda::wrapper(const QString& box, const QString& tipo, bool obbligo, bool selAll)
{
    auto* w = new frame::clsEnhTextBox(this);
    w->SetProp(findChild<QLineEdit*>(box), tipo, obbligo, selAll);
    return w;
}

void frmScheda::ImpostaScheda()
{
    const QString data = QStringLiteral("Data");
    const QString numero = QStringLiteral("Numero");
    for (const auto& [box, tipo, obbligo] : {std::tuple{"txtDataIngresso", data, true}, std::tuple{"txtDataRiconsegna", data, false},
                                             std::tuple{"txtDataRiparazione", data, false}, std::tuple{"txtDataDocAcquisto", data, false},
                                             std::tuple{"txtDataOrdine", data, false}, std::tuple{"txtDataPreventivo", data, true},
                                             std::tuple{"txtDataPrevRip", data, false}, std::tuple{"txtModello", QString(), true}})
        wrapper(QString::fromLatin1(box), tipo, obbligo, true);
    for (const char* box : {"txtNumeroDocumento", "txtTecnicoCheHaConcluso", "txtNumOrdine", "txtSost_MarcaModello",
                            "txtSost_SerialNumber", "txtCliente_NomeCognome", "txtCliente_Indirizzo", "txtCliente_Citta",
                            "txtCliente_NumeroTelefono", "txtCliente_Email", "txtRifDocRic"})
        wrapper(QString::fromLatin1(box), QString(), false, true);
    connect(wrapper(QStringLiteral("txtSerialNumber"), QString(), false, true), &frame::clsEnhTextBox::Changed, this,
            &frmScheda::txtSerialNumberW_Changed);
    connect(wrapper(QStringLiteral("txtSerialNumber2"), QString(), false, true), &frame::clsEnhTextBox::Changed, this,
            &frmScheda::txtSerialNumber2W_Changed);
    connect(wrapper(QStringLiteral("txtSerialNumber3"), QString(), false, true), &frame::clsEnhTextBox::Changed, this,
            &frmScheda::SegnaModificato);
    ctl(QStringLiteral("txtCliente_NumeroTelefono"))->installEventFilter(this);
    for (const auto& [box, obbligo] : {std::pair{"txtCostoSubito", false}, std::pair{"txtCostoAddebitato", false},
                                       std::pair{"txtAccontoRiparazione", false}, std::pair{"txtCostoPreventivo", true}}) {
        frame::clsEnhTextBox* w = wrapper(QString::fromLatin1(box), numero, obbligo, true);
        w->setFormatta(true);
        if (QLatin1String(box) == QLatin1String("txtCostoPreventivo"))
            connect(w, &frame::clsEnhTextBox::Changed, this, [this] {
                if (blnCaricamento)
                    return;
                DatiScheda d = leggiDati();
                preventivoCambiato(d, QDate::currentDate());
                findChild<QLineEdit*>(QStringLiteral("txtDataPreventivo"))->setText(d.testo(QStringLiteral("txtDataPreventivo")));
                SegnaModificato();
            });
    }
    for (const char* box : {"txtRifDDTEntrata", "txtRifDDTUscita", "txtRifDDTEntrataComm", "txtRifDDTUscitaComm"}) {
        QWidget* b = ctl(QString::fromLatin1(box));
        connect(wrapper(QString::fromLatin1(box), QString(), false, true), &frame::clsEnhTextBox::Changed, this, [this, b] {
            b->setProperty("tag", QStringLiteral("0"));
            SegnaModificato();
        });
    }
    connect(wrapper(QStringLiteral("txtCodBarre"), QString(), false, false), &frame::clsEnhTextBox::Changed, this,
            &frmScheda::txtCodBarreW_Changed);

    // Upper case and the hidden internal notes hold for every operator.
    imp_ = leggiImpostazioni(*conn_);
    if (imp_.noteInterneProtette) {
        ctl(QStringLiteral("txtNoteInterne"))->hide();
        ctl(QStringLiteral("cmdScopriNoteInterne"))->show();
    }
    auto* operatori = findChild<QComboBox*>(QStringLiteral("cboNomeOperatore"));
    operatori->clear();
    operatori->addItem(QString());
    auto rs = conn_->openRecordset(QStringLiteral("Select * From TOperatori Where NomeOperatore <> '' Order By NomeOperatore"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString nome = italian::text(rs->value(QStringLiteral("NomeOperatore")));
        operatori->addItem(imp_.tutteMaiuscole ? nome.toUpper() : nome);
    }
    operatori->setEnabled(amministratore_);
}

void frmScheda::CaricaComboMarche()
{
    auto* c = findChild<QComboBox*>(QStringLiteral("cboMarca"));
    c->clear();
    c->addItem(QStringLiteral("Non specificato - 0"), qlonglong(0));
    auto rs = conn_->openRecordset(QStringLiteral("Select Codice, Marca From TMarche Order by Marca"));
    for (; !rs->eof(); rs->moveNext())
        c->addItem(italian::text(rs->value(1)), qlonglong(rs->value(0).toInt()));
    c->setCurrentIndex(0);
}

void frmScheda::CaricaComboTipi()
{
    auto* c = findChild<QComboBox*>(QStringLiteral("cboTipoApparecchio"));
    c->clear();
    auto rs = conn_->openRecordset(QStringLiteral("Select Codice, TipoApparecchio From TTipiApparecchi Order by TipoApparecchio"));
    for (; !rs->eof(); rs->moveNext())
        c->addItem(italian::text(rs->value(1)), qlonglong(rs->value(0).toInt()));
    const int cellulare = c->findText(QStringLiteral("Cellulare"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(cellulare >= 0 ? cellulare : (c->count() > 0 ? 0 : -1));
}

void frmScheda::CaricaComboStati()
{
    auto* c = findChild<QComboBox*>(QStringLiteral("cboStatoRip"));
    c->clear();
    intStatoPredefinito = 0;
    auto rs = conn_->openRecordset(QStringLiteral("Select ID, DescrBreve, StatoRiparazione From TStatoRip Order by ID"));
    for (; !rs->eof(); rs->moveNext()) {
        c->addItem(italian::text(rs->value(0)) + QStringLiteral(" - ") + italian::text(rs->value(1)) + QStringLiteral(" - ")
                       + italian::text(rs->value(2)));
        if (rs->value(0).toInt() == imp_.statoPredefinito)
            intStatoPredefinito = c->count() - 1;
    }
    c->setCurrentIndex(c->count() > 0 ? intStatoPredefinito : -1);
}

void frmScheda::SelezionaOperatore(const QString& nome)
{
    auto* c = findChild<QComboBox*>(QStringLiteral("cboNomeOperatore"));
    c->setCurrentIndex(-1);
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).compare(nome, Qt::CaseInsensitive) == 0) {
            c->setCurrentIndex(i);
            return;
        }
}

void frmScheda::Form_Load()
{
    conn_ = db::Connection::open(actual_strConn);
    blnCaricamento = true;
    ImpostaScheda();
    CaricaComboMarche();
    CaricaComboTipi();
    CaricaComboStati();
    const QDate oggi = QDate::currentDate();
    dati_ = IDScheda == 0 ? nuovaScheda(*conn_, imp_, operatore_, oggi) : caricaScheda(*conn_, IDScheda, imp_, operatore_, oggi);
    mostraDati(dati_);
    auto* stati = findChild<QComboBox*>(QStringLiteral("cboStatoRip"));
    intStatoCaricato = IDScheda != 0 && stati->currentIndex() >= 0 ? stati->currentIndex() : 0;
    auto* tipi = findChild<QComboBox*>(QStringLiteral("cboTipoApparecchio"));
    intTipoPrecedente_ = tipi->currentIndex();
    blnCaricamento = false;
    InizializzaRicambi();
    ricambi_.CaricaRicambi(*conn_, IDScheda);
    mostraRicambi();

    connect(stati, &QComboBox::currentIndexChanged, this, &frmScheda::cboStatoRip_Click);
    connect(tipi, &QComboBox::activated, this, &frmScheda::cboTipoApparecchio_Click);
    const std::pair<const char*, void (frmScheda::*)()> spunte[] = {
        {"chkAttivaCQ", &frmScheda::chkAttivaCQ_Click},
        {"chkRiconsegnato", &frmScheda::chkRiconsegnato_Click},
        {"chkisFarePreventivo", &frmScheda::chkisFarePreventivo_Click},
        {"chkDaFatturare", &frmScheda::chkDaFatturare_Click},
    };
    for (const auto& [nome, reazione] : spunte)
        connect(findChild<QCheckBox*>(QString::fromLatin1(nome)), &QCheckBox::clicked, this, reazione);
    // Every edit by the operator marks the card modified, so nothing is lost silently at close.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, &frmScheda::SegnaModificato);
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
        connect(e, &QPlainTextEdit::textChanged, this, &frmScheda::SegnaModificato);
    for (QCheckBox* c : findChildren<QCheckBox*>())
        if (c->objectName() != QLatin1String("chkNoAnteprimaEtichetta"))
            connect(c, &QCheckBox::clicked, this, &frmScheda::SegnaModificato);
    // The device type marks the card itself, unless the operator takes the choice back.
    for (QComboBox* c : findChildren<QComboBox*>())
        if (c != tipi)
            connect(c, &QComboBox::activated, this, &frmScheda::SegnaModificato);
    for (QRadioButton* o : findChildren<QRadioButton*>())
        connect(o, &QRadioButton::clicked, this, &frmScheda::SegnaModificato);
    // Centred on the screen, then a little to the right and down.
    ui::centreOnScreen(this);
    move(pos() + QPoint(ui::twipsToPixelsX(250), ui::twipsToPixelsY(250)));
}

void frmScheda::mostraDati(const DatiScheda& d)
{
    for (const auto& [nome, testo] : d.testi) {
        QWidget* w = ctl(nome);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(testo);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setPlainText(testo);
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            c->setChecked(testo == QLatin1String("1"));
    }
    for (const auto& [nome, tag] : d.tag)
        if (QWidget* w = ctl(nome))
            w->setProperty("tag", tag);
    const QString tipo = d.testo(QStringLiteral("optTipoDocumento"));
    const int opzione = tipo == QLatin1String("S") ? 0 : tipo == QLatin1String("F") ? 1 : 2;
    findChild<QRadioButton*>(QStringLiteral("optTipoDocumento_%1").arg(opzione))->setChecked(true);
    for (const char* lista : {"cboTipoApparecchio", "cboMarca"}) {
        auto* c = findChild<QComboBox*>(QString::fromLatin1(lista));
        const int i = c->findData(d.tagDi(QString::fromLatin1(lista)).toLongLong());
        if (i >= 0)
            c->setCurrentIndex(i);
    }
    auto* stati = findChild<QComboBox*>(QStringLiteral("cboStatoRip"));
    for (int i = 0; i < stati->count() && d.idScheda != 0; ++i)
        if (stati->itemText(i).section(QStringLiteral(" - "), 0, 0) == d.tagDi(QStringLiteral("cboStatoRip"))) {
            stati->setCurrentIndex(i);
            break;
        }
    for (std::size_t i = 0; i < d.allegati.size(); ++i)
        findChild<QLineEdit*>(QStringLiteral("txtAttachment_%1").arg(i))->setText(d.allegati[i]);
    auto* codici = findChild<QComboBox*>(QStringLiteral("lstCodiciRicambi"));
    codici->clear();
    for (const QString& c : d.codiciRicambi)
        codici->addItem(c);
    SelezionaOperatore(d.testo(QStringLiteral("cboNomeOperatore")));
    codBarreIniziale_ = d.testo(QStringLiteral("txtCodBarre"));
    riempiCQ(d.righeCQ);
    const bool conCQ = d.spuntato(QStringLiteral("chkAttivaCQ"));
    ctl(QStringLiteral("FGCQ"))->setVisible(conCQ);
    ctl(QStringLiteral("LabelModificaListaCQ"))->setVisible(conCQ);
}

void frmScheda::riempiCQ(const std::vector<RigaCQ>& righe)
{
    auto* cq = findChild<QTableWidget*>(QStringLiteral("FGCQ"));
    cq->setRowCount(1 + int(righe.size()));
    for (int r = 0; r < int(righe.size()); ++r) {
        cq->setItem(r + 1, 1, new QTableWidgetItem(QString::number(righe[std::size_t(r)].idTest)));
        cq->setItem(r + 1, 2, new QTableWidgetItem(righe[std::size_t(r)].descrizione));
        cq->setItem(r + 1, 3, new QTableWidgetItem(righe[std::size_t(r)].esito ? QStringLiteral("-1") : QStringLiteral("0")));
    }
}

DatiScheda frmScheda::leggiDati() const
{
    DatiScheda d = dati_;
    for (auto& [nome, testo] : d.testi) {
        const QWidget* w = ctl(nome);
        if (const auto* e = qobject_cast<const QLineEdit*>(w))
            testo = e->text();
        else if (const auto* p = qobject_cast<const QPlainTextEdit*>(w))
            testo = p->toPlainText();
        else if (const auto* c = qobject_cast<const QCheckBox*>(w))
            testo = c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    for (auto& [nome, tag] : d.tag)
        if (const QWidget* w = ctl(nome); w && !qobject_cast<const QComboBox*>(w))
            tag = tagDi(w);
    static const char* const tipi[] = {"S", "F", "N"};
    d.testi[QStringLiteral("optTipoDocumento")] = QString();
    for (int i = 0; i < 3; ++i)
        if (findChild<QRadioButton*>(QStringLiteral("optTipoDocumento_%1").arg(i))->isChecked())
            d.testi[QStringLiteral("optTipoDocumento")] = QString::fromLatin1(tipi[i]);
    for (const char* lista : {"cboTipoApparecchio", "cboMarca"}) {
        const auto* c = findChild<QComboBox*>(QString::fromLatin1(lista));
        d.tag[QString::fromLatin1(lista)] = c->currentIndex() < 0 ? QString() : c->currentData().toString();
    }
    const auto* stati = findChild<QComboBox*>(QStringLiteral("cboStatoRip"));
    d.tag[QStringLiteral("cboStatoRip")] = stati->currentText().section(QStringLiteral(" - "), 0, 0);
    d.testi[QStringLiteral("cboNomeOperatore")] = findChild<QComboBox*>(QStringLiteral("cboNomeOperatore"))->currentText();
    for (std::size_t i = 0; i < d.allegati.size(); ++i)
        d.allegati[i] = findChild<QLineEdit*>(QStringLiteral("txtAttachment_%1").arg(i))->text();
    const auto* cq = findChild<QTableWidget*>(QStringLiteral("FGCQ"));
    for (int r = 1; r < cq->rowCount() && std::size_t(r - 1) < d.righeCQ.size(); ++r)
        d.righeCQ[std::size_t(r - 1)].esito = cq->item(r, 3) && cq->item(r, 3)->text() == QLatin1String("-1");
    return d;
}

void frmScheda::SegnaModificato()
{
    if (blnCaricamento || blnModificato)
        return;
    blnModificato = true;
    auto* salva = findChild<QPushButton*>(QStringLiteral("cmdSalva"));
    QPalette p = salva->palette();
    p.setColor(QPalette::Button, GialloChiaro);
    salva->setPalette(p);
    salva->setAutoFillBackground(true);
}

bool frmScheda::cmdSalva_Click()
{
    auto* chiudi = ctl(QStringLiteral("cmdChiudi"));
    auto* stampa = ctl(QStringLiteral("cmdStampa"));
    chiudi->hide();
    stampa->hide();
    try {
        // The courtesy device goes into the printed notes before the card is read for the save.
        if (conn_->scalar(QStringLiteral("Select AppCortesiaAutomaticoNote From TImpostazioni")).toBool())
            cmdAppCortesiaNote_Click();
    } catch (const std::exception& e) {
        chiudi->show();
        stampa->show();
        ui::MsgBox(QStringLiteral("Errore ") + QString::number(frame::NumeroErrore(e)) + QLatin1Char(' ')
                       + frame::DescrizioneErrore(e) + QStringLiteral(" a riga 0"),
                   ui::OkOnly, QStringLiteral("Errore"));
        return false;
    }
    DatiScheda d = leggiDati();
    d.ricambi = ricambi_.daSalvare();
    SalvataggioScheda salvataggio(*conn_, imp_, operatore_);
    salvataggio.setPasso(passoSalvataggio_);
    const auto* stati = findChild<QComboBox*>(QStringLiteral("cboStatoRip"));
    const EsitoSalvataggio esito = salvataggio.salva(d, stati->currentIndex() != intStatoCaricato, QDate::currentDate());
    chiudi->show();
    stampa->show();
    if (!esito.riuscito) {
        ui::MsgBox(esito.messaggio, ui::OkOnly, QStringLiteral("Errore"));
        return false;
    }
    if (!esito.avvisoLog.isEmpty())
        ui::MsgBox(esito.avvisoLog, ui::Exclamation, QStringLiteral("Attenzione"));
    dati_ = d;
    IDScheda = d.idScheda;
    blnCaricamento = true;
    for (const char* b : {"txtNumScheda", "txtDataIngresso", "txtDataDocAcquisto"})
        findChild<QLineEdit*>(QString::fromLatin1(b))->setText(d.testo(QString::fromLatin1(b)));
    ctl(QStringLiteral("txtNumScheda"))->setProperty("tag", d.tagDi(QStringLiteral("txtNumScheda")));
    blnCaricamento = false;
    blnModificato = false;
    ricambi_.blnRicambiModificati = false;
    auto* salva = findChild<QPushButton*>(QStringLiteral("cmdSalva"));
    salva->setPalette(chiudi->palette());
    QFont f = salva->font();
    f.setBold(true);
    salva->setFont(f);
    return true;
}

void frmScheda::cmdStampa_Click()
{
    if (!cmdSalva_Click())
        return;
    try {
        StampaScheda stampa(*conn_, actual_strConn, frame::Inizio::CartellaProgramma);
        stampa.stampa(IDScheda, findChild<QCheckBox*>(QStringLiteral("chkRiconsegnato"))->isChecked());
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmScheda::cmdStampaEtichetta_Click()
{
    auto box = [this](const char* nome) { return findChild<QLineEdit*>(QString::fromLatin1(nome))->text(); };
    const TestiEtichetta testi{box("txtCodBarre"), box("txtDataIngresso"), box("txtNumScheda"), box("txtCliente_NomeCognome"),
                               box("txtModello"), box("txtSerialNumber"), box("txtTestoLiberoSuEtich")};
    try {
        stampaEtichetta(*conn_, testi, findChild<QCheckBox*>(QStringLiteral("chkNoAnteprimaEtichetta"))->isChecked());
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmScheda::cmdChiudi_Click()
{
    if (blnModificato
        && ui::MsgBox(QStringLiteral("I dati risultano modificati, uscire senza salvare?"), ui::YesNo, QStringLiteral("Attenzione"))
            == ui::MsgBoxResult::No)
        return;
    done(QDialog::Accepted);
}

void frmScheda::cmdGenera_Click()
{
    const EsitoCodice e = generaCodiceBarre(*conn_, IDScheda);
    if (e.codice) {
        auto* box = findChild<QLineEdit*>(QStringLiteral("txtCodBarre"));
        box->setText(e.codice->codice);
        box->setProperty("tag", QString::number(e.codice->contatore));
        codBarreIniziale_ = e.codice->codice;
    } else if (!e.avviso.isEmpty()) {
        ui::MsgBox(e.avviso, ui::OkOnly, QStringLiteral("Attenzione"));
    }
    SegnaModificato();
}

void frmScheda::cmdCodBarreFromImei_Click()
{
    auto* box = findChild<QLineEdit*>(QStringLiteral("txtCodBarre"));
    box->setText(findChild<QLineEdit*>(QStringLiteral("txtSerialNumber"))->text());
    // A copied code goes through the same checks as a typed one.
    txtCodBarreW_Changed();
}

void frmScheda::txtCodBarreW_Changed()
{
    auto* box = findChild<QLineEdit*>(QStringLiteral("txtCodBarre"));
    const QString codice = box->text();
    if (!codice.isEmpty()) {
        if (codiceBarreUsato(*conn_, codice, IDScheda)) {
            ui::MsgBox(QStringLiteral("Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice."),
                       ui::Critical, QStringLiteral("Errore"));
            box->setText(codBarreIniziale_);
            return;
        }
        box->setProperty("tag", QStringLiteral("0"));
        if (codice.size() > 20) {
            ui::MsgBox(QStringLiteral("Il codice a barre non è esatto"), ui::OkOnly, QStringLiteral("Errore"));
            box->setText(codBarreIniziale_);
            return;
        }
        if (codiceBarreErrato(codice))
            ui::MsgBox(QStringLiteral("Il codice a barre non è esatto"), ui::OkOnly, QStringLiteral("Errore"));
    }
    codBarreIniziale_ = codice;
    SegnaModificato();
}

void frmScheda::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!blnModificato)
            cmdChiudi_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmScheda::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmScheda::Form_Unload()
{
    if (conn_)
        conn_->close();
    conn_.reset();
}

// --- Field reactions -------------------------------------------------------------------

namespace {

void impostaTesto(QWidget* w, const QString& testo)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(testo);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(testo);
}

} // namespace

void frmScheda::mostraCampi(const DatiScheda& d, std::initializer_list<const char*> campi)
{
    const bool caricamento = blnCaricamento;
    blnCaricamento = true;
    for (const char* nome : campi) {
        const QString n = QString::fromLatin1(nome);
        QWidget* w = ctl(n);
        if (const auto it = d.testi.find(n); it != d.testi.end())
            impostaTesto(w, it->second);
        if (const auto it = d.tag.find(n); it != d.tag.end())
            w->setProperty("tag", it->second);
    }
    blnCaricamento = caricamento;
}

void frmScheda::cboStatoRip_Click()
{
    if (blnCaricamento)
        return;
    auto* stati = findChild<QComboBox*>(QStringLiteral("cboStatoRip"));
    if (stati->currentIndex() < 0)
        return;
    DatiScheda d = leggiDati();
    statoScelto(d, stati->currentText(), QDate::currentDate());
    mostraCampi(d, {"txtDataRiparazione"});
    SegnaModificato();
}

void frmScheda::cboTipoApparecchio_Click()
{
    if (blnCaricamento)
        return;
    auto* tipi = findChild<QComboBox*>(QStringLiteral("cboTipoApparecchio"));
    try {
        if (IDScheda != 0) {
            const long long numero = ctl(QStringLiteral("txtNumScheda"))->property("tag").toString().toLongLong();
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
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmScheda::CaricaTestCQ()
{
    if (!findChild<QCheckBox*>(QStringLiteral("chkAttivaCQ"))->isChecked())
        return;
    ctl(QStringLiteral("FGCQ"))->show();
    ctl(QStringLiteral("LabelModificaListaCQ"))->show();
    const auto* tipi = findChild<QComboBox*>(QStringLiteral("cboTipoApparecchio"));
    std::optional<long long> tipo;
    if (tipi->currentIndex() >= 0)
        tipo = tipi->currentData().toLongLong();
    const long long numero = ctl(QStringLiteral("txtNumScheda"))->property("tag").toString().toLongLong();
    dati_.righeCQ = jobcard::CaricaTestCQ(*conn_, IDScheda != 0, numero, tipo);
    riempiCQ(dati_.righeCQ);
}

void frmScheda::chkAttivaCQ_Click()
{
    if (blnCaricamento)
        return;
    auto* cq = findChild<QTableWidget*>(QStringLiteral("FGCQ"));
    if (findChild<QCheckBox*>(QStringLiteral("chkAttivaCQ"))->isChecked()) {
        cq->show();
        cq->setCurrentCell(0, cq->currentColumn());
        ctl(QStringLiteral("LabelModificaListaCQ"))->show();
    } else {
        cq->hide();
    }
    try {
        CaricaTestCQ();
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmScheda::chkRiconsegnato_Click()
{
    SegnaModificato();
    if (blnCaricamento)
        return;
    DatiScheda d = leggiDati();
    riconsegnaCambiata(d, QDate::currentDate());
    mostraCampi(d, {"txtDataRiconsegna"});
}

void frmScheda::chkisFarePreventivo_Click()
{
    if (blnCaricamento)
        return;
    auto* note = findChild<QPlainTextEdit*>(QStringLiteral("txtNoteStampa"));
    if (!findChild<QCheckBox*>(QStringLiteral("chkisFarePreventivo"))->isChecked())
        note->setPlainText(noteSenzaPreventivo(note->toPlainText()));
    else if (ui::MsgBox(QStringLiteral("Inserire nelle note?"), ui::YesNo, QStringLiteral("Annotazione Preventivo"))
             == ui::MsgBoxResult::Yes)
        note->setPlainText(noteConPreventivo(note->toPlainText()));
}

void frmScheda::chkDaFatturare_Click()
{
    if (blnCaricamento)
        return;
    if (findChild<QCheckBox*>(QStringLiteral("chkDaFatturare"))->isChecked()
        && findChild<QCheckBox*>(QStringLiteral("chkFatturaEseguita"))->isChecked())
        ctl(QStringLiteral("cmdReinviareInFatturazione"))->show();
}

void frmScheda::cmdReinviareInFatturazione_Click()
{
    if (ui::MsgBox(QStringLiteral("La riparazione è già stata fatturata, la vuoi inviare in fatturazione di nuovo?"), ui::YesNo,
                   QStringLiteral("Conferma Rifatturazione"))
        != ui::MsgBoxResult::Yes)
        return;
    auto* eseguita = findChild<QCheckBox*>(QStringLiteral("chkFatturaEseguita"));
    eseguita->setEnabled(true);
    eseguita->setChecked(false);
    SegnaModificato();
}

void frmScheda::cmdInserisciDataOra_Click()
{
    auto* comunicazioni = findChild<QPlainTextEdit*>(QStringLiteral("txtComunicazioni"));
    comunicazioni->setPlainText(comunicazioni->toPlainText() + timbroComunicazioni(QDateTime::currentDateTime()));
}

void frmScheda::txtSerialNumber_DblClick()
{
    auto* seriale = findChild<QLineEdit*>(QStringLiteral("txtSerialNumber"));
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
    findChild<QLineEdit*>(QStringLiteral("txtDataRiparazione"))->setText(italian::formatDate(QDate::currentDate()));
    SegnaModificato();
}

void frmScheda::txtSerialNumberW_Changed()
{
    SegnaModificato();
    const QString seriale = findChild<QLineEdit*>(QStringLiteral("txtSerialNumber"))->text();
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
            for (const char* lista : {"cboTipoApparecchio", "cboMarca"}) {
                auto* c = findChild<QComboBox*>(QString::fromLatin1(lista));
                const int i = c->findData(d.tagDi(QString::fromLatin1(lista)).toLongLong());
                if (i >= 0)
                    c->setCurrentIndex(i);
            }
            blnCaricamento = false;
            mostraCampi(d, {"txtModello", "txtCliente_NomeCognome", "txtCliente_Indirizzo", "txtCliente_Citta",
                            "txtCliente_NumeroTelefono", "txtCliente_TelFisso", "txtCliente_Email"});
        }
    } catch (const std::exception& e) {
        blnCaricamento = false;
        frame::MostraErrore(e);
    }
}

void frmScheda::richiamaTutto(long long id)
{
    DatiScheda d = leggiDati();
    richiamaScheda(*conn_, d, id, imp_, QDate::currentDate());
    blnCaricamento = true;
    mostraDati(d);
    dati_.righeCQ = d.righeCQ;
    intTipoPrecedente_ = findChild<QComboBox*>(QStringLiteral("cboTipoApparecchio"))->currentIndex();
    blnCaricamento = false;
    ui::MsgBox(QStringLiteral("Attenzione: modificare opportunamente i campi precompilati."), ui::OkOnly, QStringLiteral("Attenzione"));
    ctl(QStringLiteral("txtDifettoSegnalato"))->setFocus();
}

void frmScheda::txtSerialNumber2W_Changed()
{
    SegnaModificato();
    const QString seriale2 = findChild<QLineEdit*>(QStringLiteral("txtSerialNumber2"))->text();
    if (seriale2.isEmpty())
        return;
    try {
        const std::vector<SchedaTrovata> trovate = schedeStessoSeriale(*conn_, seriale2, IDScheda, Seriale::Secondo);
        if (!trovate.empty())
            ui::MsgBox(elencoSchede(trovate), ui::OkOnly, QStringLiteral("Attenzione"));
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
        return;
    }
    if (seriale2 == findChild<QLineEdit*>(QStringLiteral("txtSerialNumber"))->text() || seriale2 == strUltimoSeriale2)
        return;
    if (ui::MsgBox(QStringLiteral("Inserire il secondo numero di serie nelle note per la stampa?"), ui::YesNo, QStringLiteral("Conferma"))
        == ui::MsgBoxResult::Yes) {
        auto* note = findChild<QPlainTextEdit*>(QStringLiteral("txtNoteStampa"));
        note->setPlainText(noteConSecondoSeriale(note->toPlainText(), seriale2));
    }
    strUltimoSeriale2 = seriale2;
}

void frmScheda::txtNumScheda_LostFocus()
{
    auto* box = findChild<QLineEdit*>(QStringLiteral("txtNumScheda"));
    const QString confermato = box->property("tag").toString();
    const CambioNumero cambio = cambioNumero(box->text(), confermato);
    if (cambio.esito == CambioNumero::Invariato)
        return;
    if (cambio.esito == CambioNumero::Ripristina
        || ui::MsgBox(QStringLiteral("Sicuro di voler cambiare il numero di scheda?"), ui::YesNo, QStringLiteral("Conferma"))
            == ui::MsgBoxResult::No) {
        box->setText(confermato);
        return;
    }
    try {
        if (numeroUsato(*conn_, cambio.numero, IDScheda)) {
            ui::MsgBox(QStringLiteral("Esiste già una scheda con il numero inserito"), ui::Information, QStringLiteral("Errore"));
            box->setText(confermato);
            return;
        }
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
        return;
    }
    // The save moves the card (and its quality-control results) to the new number and
    // confirms it in the tag; a new card takes the next free number instead.
    cmdSalva_Click();
}

void frmScheda::ControllaScontrino()
{
    try {
        const QString avviso = controllaScontrino(*conn_, findChild<QLineEdit*>(QStringLiteral("txtNumeroDocumento"))->text(),
                                                  findChild<QLineEdit*>(QStringLiteral("txtDataDocAcquisto"))->text(), IDScheda);
        if (!avviso.isEmpty())
            ui::MsgBox(avviso, ui::Exclamation, QStringLiteral("Attenzione"));
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmScheda::txtCliente_NumeroTelefono_KeyDown()
{
    const QString numero = findChild<QLineEdit*>(QStringLiteral("txtCliente_NumeroTelefono"))->text();
    if (numero.isEmpty())
        return;
    try {
        DatiScheda d = leggiDati();
        const QString prima = d.tagDi(QStringLiteral("txtCliente_NomeCognome"));
        if (const auto id = clientePerCellulare(*conn_, numero))
            d.tag[QStringLiteral("txtCliente_NomeCognome")] = QString::number(*id);
        caricaCliente(*conn_, d);
        mostraCampi(d, {"txtCliente_NomeCognome", "txtCliente_Indirizzo", "txtCliente_Citta", "txtCliente_NumeroTelefono",
                        "txtCliente_TelFisso", "txtCliente_Email"});
        if (d.tagDi(QStringLiteral("txtCliente_NomeCognome")) != prima)
            SegnaModificato();
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmScheda::svuotaCollegamento(const char* box)
{
    QWidget* w = ctl(QString::fromLatin1(box));
    impostaTesto(w, QString());
    w->setProperty("tag", QStringLiteral("0"));
    SegnaModificato();
}

bool frmScheda::eventFilter(QObject* watched, QEvent* event)
{
    const QString nome = watched->objectName();
    switch (event->type()) {
    case QEvent::FocusOut: {
        // A message box or another window taking the focus is not the operator leaving the box.
        const auto motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason || blnCaricamento)
            break;
        if (nome == QLatin1String("txtNumScheda"))
            txtNumScheda_LostFocus();
        else if (nome == QLatin1String("txtDataDocAcquisto") || nome == QLatin1String("txtNumeroDocumento"))
            ControllaScontrino();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (nome == QLatin1String("txtSerialNumber"))
            txtSerialNumber_DblClick();
        else if (nome == QLatin1String("txtDataRiparazione"))
            txtDataRiparazione_DblClick();
        break;
    case QEvent::KeyPress: {
        const int tasto = static_cast<QKeyEvent*>(event)->key();
        if (nome == QLatin1String("txtCliente_NumeroTelefono") && (tasto == Qt::Key_Return || tasto == Qt::Key_Enter))
            txtCliente_NumeroTelefono_KeyDown();
        // Delete empties every lookup box; Backspace the principal and the location, the
        // Cancel key the service centre.
        const bool svuota = tasto == Qt::Key_Delete
            || (tasto == Qt::Key_Backspace && (nome == QLatin1String("txtCommittente") || nome == QLatin1String("txtUbicazione")))
            || (tasto == Qt::Key_Cancel && nome == QLatin1String("txtID_CentroAss"));
        if (svuota && (nome == QLatin1String("txtCommittente") || nome == QLatin1String("txtUbicazione")
                       || nome == QLatin1String("txtID_CentroAss"))) {
            svuotaCollegamento(nome.toLatin1().constData());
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
    try {
        QString scelta;
        {
            lookup::ZoomGenerale zoom;
            zoom.Avvia(parametriRicerca(r, frame::Inizio::StrConnessioneCorrente));
            scelta = zoom.GetCodiceSelezionato().toString();
        }
        if (!scelta.isEmpty()) {
            DatiScheda d = leggiDati();
            applicaScelta(*conn_, d, r, scelta);
            switch (r) {
            case Ricerca::Cliente:
                mostraCampi(d, {"txtCliente_NomeCognome", "txtCliente_Indirizzo", "txtCliente_Citta", "txtCliente_NumeroTelefono",
                                "txtCliente_TelFisso", "txtCliente_Email"});
                break;
            case Ricerca::Committente: mostraCampi(d, {"txtCommittente"}); break;
            case Ricerca::CentroAssistenza: mostraCampi(d, {"txtID_CentroAss"}); break;
            case Ricerca::Ubicazione: mostraCampi(d, {"txtUbicazione"}); break;
            case Ricerca::Lavorazione: mostraCampi(d, {"txtDescrizioneRiparazione"}); break;
            }
        }
        if (!scelta.isEmpty() || definizioneRicerca(r).segnaSempre)
            SegnaModificato();
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmScheda::cmdSelezCliente_Click() { ricerca(Ricerca::Cliente); }
void frmScheda::cmdSelezCommittente_Click() { ricerca(Ricerca::Committente); }
void frmScheda::cmdCercaCentroAssistenza_Click() { ricerca(Ricerca::CentroAssistenza); }
void frmScheda::cmdCercaLocazione_Click() { ricerca(Ricerca::Ubicazione); }
void frmScheda::cmdCercaLavorazione_Click() { ricerca(Ricerca::Lavorazione); }

void frmScheda::cliente(int idCliente)
{
    try {
        QWidget* nome = ctl(QStringLiteral("txtCliente_NomeCognome"));
        const QString prima = tagDi(nome);
        frame::frmCliente dialogo(this);
        dialogo.ID_Cliente = idCliente;
        dialogo.exec();
        if (dialogo.ID_Cliente > 0)
            nome->setProperty("tag", QString::number(dialogo.ID_Cliente));
        shared::AggiornaCacheJet(*conn_);
        DatiScheda d = leggiDati();
        caricaCliente(*conn_, d);
        mostraCampi(d, {"txtCliente_NomeCognome", "txtCliente_Indirizzo", "txtCliente_Citta", "txtCliente_NumeroTelefono",
                        "txtCliente_TelFisso", "txtCliente_Email"});
        // A card that now names another customer holds a change to save.
        if (tagDi(nome) != prima)
            SegnaModificato();
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

void frmScheda::cmdInserisciCliente_Click() { cliente(0); }

void frmScheda::cmdModificaCliente_Click()
{
    bool ok = false;
    const int id = tagDi(ctl(QStringLiteral("txtCliente_NomeCognome"))).toInt(&ok);
    if (ok && id >= 1)
        cliente(id);
}

void frmScheda::cmdGestioneClienti_Click()
{
    frame::frmClientiElenco elenco(this);
    elenco.exec();
}

void frmScheda::cmdTogliCliente_Click()
{
    DatiScheda d = leggiDati();
    togliCliente(d);
    mostraCampi(d, {"txtCliente_NomeCognome", "txtCliente_Indirizzo", "txtCliente_Citta", "txtCliente_NumeroTelefono",
                    "txtCliente_TelFisso", "txtCliente_Email"});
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
        auto* lista = findChild<QComboBox*>(tipi ? QStringLiteral("cboTipoApparecchio") : QStringLiteral("cboMarca"));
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
    const frame::Satellite s = *frame::SatelliteDelComando(programma);
    const QString percorso = frame::PercorsoSatellite(frame::Inizio::CartellaProgramma, s.programma);
    if (!QFileInfo(percorso).isExecutable()) {
        ui::MsgBox(QStringLiteral("Programma non trovato: ") + percorso, ui::Critical, QStringLiteral("Errore"));
        return;
    }
    QString errore;
    if (!frame::Finestre::avvia(percorso, frame::CampiAvvio(s, strConn, frame::Inizio::CartellaProgramma), &errore))
        ui::MsgBox(QStringLiteral("Impossibile avviare ") + percorso + QStringLiteral(": ") + errore, ui::Critical,
                   QStringLiteral("Errore"));
}

void frmScheda::cmdGestioneCommittenti_Click()
{
    avviaEditor(frame::Comando::Committenti, frame::Inizio::StrConnessioneDB);
}

void frmScheda::cmdGestioneCentriAss_Click()
{
    avviaEditor(frame::Comando::PuntiRiparazione, frame::Inizio::StrConnessioneCorrente);
}

void frmScheda::cmdArchivioRicambi_Click()
{
    if (!frame::Finestre::mostra(frame::Finestra::ArchivioRicambi))
        ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
}

// Spare-part lines and attachments: the grid FG shows the lines that ricambi_ holds, the
// six attachment slots name files of the attachments folder.

void frmScheda::collegaRicambiEAllegati()
{
    auto* fg = findChild<ui::Grid*>(QStringLiteral("FG"));
    fg->setEditable(true);
    connect(fg, &ui::Grid::beforeEdit, this, &frmScheda::FG_BeforeEdit);
    connect(fg, &ui::Grid::afterEdit, this, &frmScheda::FG_AfterEdit);
    connect(findChild<QPushButton*>(QStringLiteral("cmdCercaArticoli")), &QPushButton::clicked, this,
            &frmScheda::cmdCercaArticoli_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdEliminaRiga")), &QPushButton::clicked, this, &frmScheda::cmdEliminaRiga_Click);
    connect(findChild<QLineEdit*>(QStringLiteral("txtListinoPredefinito")), &QLineEdit::editingFinished, this,
            &frmScheda::txtListinoPredefinito_LostFocus);
    connect(findChild<QPushButton*>(QStringLiteral("cmdAggiungiCodiceRicambio")), &QPushButton::clicked, this,
            &frmScheda::cmdAggiungiCodiceRicambio_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdEliminaCodiceRicambio")), &QPushButton::clicked, this,
            &frmScheda::cmdEliminaCodiceRicambio_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdCopyMemoryRicambio")), &QPushButton::clicked, this,
            &frmScheda::cmdCopyMemoryRicambio_Click);
    const std::pair<const char*, void (frmScheda::*)(int)> allegati[] = {
        {"cmdSfogliaAttachment_%1", &frmScheda::cmdSfogliaAttachment_Click},
        {"cmdApriAttachment_%1", &frmScheda::cmdApriAttachment_Click},
        {"cmdEliminaAttachment_%1", &frmScheda::cmdEliminaAttachment_Click},
    };
    for (int i = 0; i < SlotAllegati; ++i)
        for (const auto& [nome, comando] : allegati)
            connect(findChild<QPushButton*>(QString::fromLatin1(nome).arg(i)), &QPushButton::clicked, this,
                    [this, comando = comando, i] { (this->*comando)(i); });
}

void frmScheda::InizializzaRicambi()
{
    ricambi_.InizializzaRicambi(findChild<QLineEdit*>(QStringLiteral("txtListinoPredefinito"))->text());
    auto* fg = findChild<ui::Grid*>(QStringLiteral("FG"));
    fg->setCols(ColonneRicambi);
    fg->setRows(ricambi_.righe());
    const int larghezza = fg->gridWidthTwips();
    fg->setColWidth(0, 100);
    for (int c = 1; c < ColonneRicambi; ++c) {
        const LayoutColonna& l = layoutRicambi()[std::size_t(c)];
        fg->setColWidth(c, int(std::lround(larghezza * l.quota)));
        fg->setColAlignment(c, (l.aDestra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
}

void frmScheda::mostraRicambi()
{
    auto* fg = findChild<ui::Grid*>(QStringLiteral("FG"));
    fg->setRows(ricambi_.righe());
    for (int r = 0; r < ricambi_.righe(); ++r)
        for (int c = 1; c < ColonneRicambi; ++c)
            if (fg->textMatrix(r, c) != ricambi_.testo(r, c))
                fg->setTextMatrix(r, c, ricambi_.testo(r, c));
    findChild<QLineEdit*>(QStringLiteral("txtTotDoc"))->setText(ricambi_.totale());
    fg->select(ricambi_.rigaCorrente(), ricambi_.colCorrente());
}

modGestioneRicambi::Domande frmScheda::domandeRicambi()
{
    return {[] {
                return ui::MsgBox(QStringLiteral("Il codice specificato è inesistente. Vuoi fare un inserimento veloce?"),
                                  ui::YesNo + ui::Question, QStringLiteral("Conferma"))
                    == ui::MsgBoxResult::Yes;
            },
            [](const QString& predefinito) {
                return ui::InputBox(QStringLiteral("Inserire il codice"), QStringLiteral("Codice Ricambio"), predefinito);
            },
            [] { ui::MsgBox(QStringLiteral("Data errata"), ui::Critical, QStringLiteral("Attenzione")); }};
}

void frmScheda::FG_BeforeEdit(int row, int col, bool* cancel)
{
    int lunghezza = 0;
    modGestioneRicambi::ControllaEditCella(row, col, *cancel, lunghezza);
    findChild<ui::Grid*>(QStringLiteral("FG"))->setEditMaxLength(lunghezza);
}

void frmScheda::FG_AfterEdit(int row, int col)
{
    ricambi_.setTesto(row, col, findChild<ui::Grid*>(QStringLiteral("FG"))->textMatrix(row, col));
    SegnaModificato();
    try {
        ricambi_.ValidaCellaRicambi(*conn_, row, col, domandeRicambi());
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
    mostraRicambi();
}

void frmScheda::cmdCercaArticoli_Click()
{
    SegnaModificato();
    auto* codArt = findChild<QLineEdit*>(QStringLiteral("txtCodArt"));
    auto* desArt = findChild<QLineEdit*>(QStringLiteral("txtDesArt"));
    codArt->clear();
    try {
        Dictionary parametri;
        parametri.set(QStringLiteral("StrConn"), actual_strConn);
        parametri.set(QStringLiteral("strSqlSelectGenerica"),
                      QStringLiteral("Select ID, Codice, Descrizione, Annotazioni, PrzList1 as [Listino 1] From TPezziSchedario "
                                     "Order by Descrizione"));
        parametri.set(QStringLiteral("strTitoloGenerico"), QStringLiteral("Ricambi"));
        lookup::ZoomGenerale zoom;
        zoom.Avvia(parametri);
        const QString scelto = zoom.GetCodiceSelezionato().toString();
        bool ok = false;
        const long long id = scelto.toLongLong(&ok);
        if (!ok)
            return;
        codArt->setText(scelto);
        desArt->setText(ricambi_.CercaArticolo(*conn_, id, domandeRicambi()));
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
    mostraRicambi();
}

void frmScheda::cmdEliminaRiga_Click()
{
    SegnaModificato();
    ricambi_.EliminaRigaRicambi(findChild<ui::Grid*>(QStringLiteral("FG"))->row());
    mostraRicambi();
}

void frmScheda::txtListinoPredefinito_LostFocus()
{
    ricambi_.ImpostaListino(findChild<QLineEdit*>(QStringLiteral("txtListinoPredefinito"))->text());
}

void frmScheda::cmdSfogliaAttachment_Click(int index)
{
    auto* box = findChild<QLineEdit*>(QStringLiteral("txtAttachment_%1").arg(index));
    const QString scelto = ui::GetOpenFileName(this, QString(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                               box->text());
    if (scelto.isEmpty())
        return;
    try {
        box->setText(copiaAllegato(shared::cartellaProgramma(), scelto, IDScheda));
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
        return;
    }
    SegnaModificato();
}

void frmScheda::cmdApriAttachment_Click(int index)
{
    const auto percorso = percorsoAllegato(shared::cartellaProgramma(),
                                           findChild<QLineEdit*>(QStringLiteral("txtAttachment_%1").arg(index))->text());
    if (percorso)
        frame::ApriDocumento(QStringLiteral("Open"), *percorso, QString(), QString(), 3);
}

void frmScheda::cmdEliminaAttachment_Click(int index)
{
    auto* box = findChild<QLineEdit*>(QStringLiteral("txtAttachment_%1").arg(index));
    const QString cartella = shared::cartellaProgramma();
    const auto percorso = percorsoAllegato(cartella, box->text());
    if (percorso && QFileInfo::exists(*percorso)
        && ui::MsgBox(QStringLiteral("Sei sicuro di voler cancellare il file ") + *percorso + QStringLiteral(" ?"),
                      ui::YesNo + ui::Critical, QStringLiteral("Attenzione eliminazione file"))
            == ui::MsgBoxResult::No)
        return;
    try {
        eliminaAllegato(*conn_, cartella, IDScheda, index, box->text());
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
        return;
    }
    box->clear();
}

// The codes list is the window's copy only: nothing writes TRicambiScheda.
void frmScheda::cmdAggiungiCodiceRicambio_Click()
{
    const QString codice = ui::InputBox(QStringLiteral("Inserisci il Codice del Ricambio"), QStringLiteral("Codice Ricambio"));
    if (!codice.isEmpty())
        findChild<QComboBox*>(QStringLiteral("lstCodiciRicambi"))->addItem(codice);
}

void frmScheda::cmdEliminaCodiceRicambio_Click()
{
    auto* codici = findChild<QComboBox*>(QStringLiteral("lstCodiciRicambi"));
    if (codici->currentIndex() >= 0)
        codici->removeItem(codici->currentIndex());
}

void frmScheda::cmdCopyMemoryRicambio_Click()
{
    const auto* codici = findChild<QComboBox*>(QStringLiteral("lstCodiciRicambi"));
    if (codici->currentIndex() < 0)
        return;
    QClipboard* appunti = QGuiApplication::clipboard();
    appunti->clear();
    appunti->setText(codici->currentText());
}

void RegistraScheda()
{
    frame::Finestre::registra(frame::Finestra::Scheda, {}, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* scheda = qobject_cast<frmScheda*>(w); scheda && scheda->isVisible())
                scheda->close();
    });
}

// --- Notices ------------------------------------------------------------------------------

namespace {

// What a control of the card shows: a box's text, a list's chosen entry.
QString testoNotifica(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return QString();
}

// These commands have no trap of their own: a failure is shown and the card stays usable.
template <class F> void riportaErrori(F&& comando)
{
    try {
        comando();
    } catch (const std::exception& e) {
        frame::MostraErrore(e);
    }
}

} // namespace

void frmScheda::collegaNotifiche()
{
    using Comando = void (frmScheda::*)();
    const std::pair<const char*, Comando> comandi[] = {
        {"cmdEmailCliente", &frmScheda::cmdEmailCliente_Click},
        {"cmdEmailCommittente", &frmScheda::cmdEmailCommittente_Click},
        {"cmdEmailCentroAssistenza", &frmScheda::cmdEmailCentroAssistenza_Click},
        {"cmdEmailDaModelloCliente", &frmScheda::cmdEmailDaModelloCliente_Click},
        {"cmdEmailDaModelloCommittente", &frmScheda::cmdEmailDaModelloCommittente_Click},
        {"cmdEmailDaModelloCentroEsterno", &frmScheda::cmdEmailDaModelloCentroEsterno_Click},
        {"cmdAppCortesiaNote", &frmScheda::cmdAppCortesiaNote_Click},
        {"cmdScopriNoteInterne", &frmScheda::cmdScopriNoteInterne_Click},
        {"cmdSendSms", &frmScheda::cmdSendSms_Click},
    };
    for (const auto& [nome, comando] : comandi)
        connect(findChild<QPushButton*>(QString::fromLatin1(nome)), &QPushButton::clicked, this, comando);
    for (const char* nome : {"cmdEmailCliente", "cmdEmailCommittente", "cmdEmailCentroAssistenza"})
        ctl(QString::fromLatin1(nome))->setToolTip(QStringLiteral("Invio e-mail"));
}

QString frmScheda::CampiModelloEmail() const
{
    return jobcard::CampiModelloEmail([this](const QString& nome) { return testoNotifica(ctl(nome)); },
                                      ctl(QStringLiteral("txtNoteInterne"))->isHidden());
}

void frmScheda::ComponiEmail(const QString& tipo)
{
    riportaErrori([&] {
        const EmailRapida e = jobcard::ComponiEmail(
            *conn_, tipo, [this](const QString& nome) { return testoNotifica(ctl(nome)); },
            [this](const QString& nome) { return tagDi(ctl(nome)); });
        shared::ApriEmail(this, e.destinatario, e.oggetto, e.corpo);
    });
}

void frmScheda::cmdEmailCliente_Click() { ComponiEmail(QStringLiteral("cliente")); }
void frmScheda::cmdEmailCommittente_Click() { ComponiEmail(QStringLiteral("committente")); }
void frmScheda::cmdEmailCentroAssistenza_Click() { ComponiEmail(QStringLiteral("centroass")); }

void frmScheda::emailDaModello(const QString& tipo, const QString& primoDestinatario)
{
    email::frmSendEmail finestra(actual_strConn, frame::oUtilFunctions(), this);
    finestra.TipoDestinatario = tipo;
    finestra.PrimoDestinatario = primoDestinatario;
    finestra.CampiDatiDinanici = CampiModelloEmail();
    finestra.exec();
}

void frmScheda::cmdEmailDaModelloCliente_Click()
{
    riportaErrori([&] { emailDaModello(QStringLiteral("Cliente"), testoNotifica(ctl(QStringLiteral("txtCliente_Email")))); });
}

void frmScheda::cmdEmailDaModelloCommittente_Click()
{
    riportaErrori([&] {
        emailDaModello(QStringLiteral("Committente"), EmailCommittente(*conn_, tagDi(ctl(QStringLiteral("txtCommittente")))));
    });
}

void frmScheda::cmdEmailDaModelloCentroEsterno_Click()
{
    riportaErrori([&] {
        emailDaModello(QStringLiteral("CentroEsterno"), EmailCentroAssistenza(*conn_, tagDi(ctl(QStringLiteral("txtID_CentroAss")))));
    });
}

void frmScheda::cmdSendSms_Click()
{
    if (IDScheda == 0)
        return;
    riportaErrori([&] {
        if (!frame::Finestre::mostraInvioSms(QString::number(IDScheda)))
            ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
    });
}

void frmScheda::cmdAppCortesiaNote_Click()
{
    auto* note = findChild<QPlainTextEdit*>(QStringLiteral("txtNoteStampa"));
    note->setPlainText(NoteConAppCortesia(note->toPlainText(), testoNotifica(ctl(QStringLiteral("txtSost_MarcaModello"))),
                                          testoNotifica(ctl(QStringLiteral("txtSost_SerialNumber"))),
                                          testoNotifica(ctl(QStringLiteral("txtSost_StatoGenerale")))));
    ctl(QStringLiteral("lblRiportatoInNote"))->show();
}

void frmScheda::cmdScopriNoteInterne_Click()
{
    riportaErrori([&] {
        const QString risposta =
            ui::InputBoxOrCancel(QStringLiteral("Inserire la password"), QStringLiteral("Password"), QString(), true).value_or(QString());
        if (!PasswordNoteInterne(*conn_, risposta))
            return;
        ctl(QStringLiteral("cmdScopriNoteInterne"))->hide();
        ctl(QStringLiteral("txtNoteInterne"))->show();
    });
}

} // namespace fx::jobcard
