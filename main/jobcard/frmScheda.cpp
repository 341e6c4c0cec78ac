#include "frmScheda.h"
#include "NotificheScheda.h"

#include <Dialogs.h>
#include <Avvio.h>
#include <Errori.h>
#include <Sistema.h>
#include <frmSendEmail.h>
#include <ItalianFormat.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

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
    auto* fg = new QTableWidget(50, 9, t3.pagina);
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
    connect(findChild<QPushButton*>(QStringLiteral("cmdChiudi")), &QPushButton::clicked, this, &frmScheda::cmdChiudi_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdGenera")), &QPushButton::clicked, this, &frmScheda::cmdGenera_Click);
    connect(findChild<QPushButton*>(QStringLiteral("cmdCodBarreFromImei")), &QPushButton::clicked, this,
            &frmScheda::cmdCodBarreFromImei_Click);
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
    for (const char* box : {"txtNumeroDocumento", "txtSerialNumber", "txtSerialNumber2", "txtSerialNumber3", "txtTecnicoCheHaConcluso",
                            "txtNumOrdine", "txtSost_MarcaModello", "txtSost_SerialNumber", "txtCliente_NomeCognome",
                            "txtCliente_Indirizzo", "txtCliente_Citta", "txtCliente_NumeroTelefono", "txtCliente_Email", "txtRifDocRic"})
        wrapper(QString::fromLatin1(box), QString(), false, true);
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

    imp_ = leggiImpostazioni(*conn_);
    if (!amministratore_)
        imp_.tutteMaiuscole = false;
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
    blnCaricamento = false;

    auto* stati = findChild<QComboBox*>(QStringLiteral("cboStatoRip"));
    connect(stati, &QComboBox::currentIndexChanged, this, [this, stati](int i) {
        if (blnCaricamento || i < 0)
            return;
        DatiScheda d = leggiDati();
        statoScelto(d, stati->itemText(i), QDate::currentDate());
        findChild<QLineEdit*>(QStringLiteral("txtDataRiparazione"))->setText(d.testo(QStringLiteral("txtDataRiparazione")));
        SegnaModificato();
    });
    auto* riconsegnato = findChild<QCheckBox*>(QStringLiteral("chkRiconsegnato"));
    connect(riconsegnato, &QCheckBox::clicked, this, [this] {
        if (blnCaricamento)
            return;
        DatiScheda d = leggiDati();
        riconsegnaCambiata(d, QDate::currentDate());
        findChild<QLineEdit*>(QStringLiteral("txtDataRiconsegna"))->setText(d.testo(QStringLiteral("txtDataRiconsegna")));
        SegnaModificato();
    });
    // Every edit by the operator marks the card modified, so nothing is lost silently at close.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, &frmScheda::SegnaModificato);
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
        connect(e, &QPlainTextEdit::textChanged, this, &frmScheda::SegnaModificato);
    for (QCheckBox* c : findChildren<QCheckBox*>())
        if (c->objectName() != QLatin1String("chkNoAnteprimaEtichetta"))
            connect(c, &QCheckBox::clicked, this, &frmScheda::SegnaModificato);
    for (QComboBox* c : findChildren<QComboBox*>())
        connect(c, &QComboBox::activated, this, &frmScheda::SegnaModificato);
    for (QRadioButton* o : findChildren<QRadioButton*>())
        connect(o, &QRadioButton::clicked, this, &frmScheda::SegnaModificato);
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
    intStatoCaricato = 0;
    for (int i = 0; i < stati->count(); ++i)
        if (stati->itemText(i).section(QStringLiteral(" - "), 0, 0) == d.tagDi(QStringLiteral("cboStatoRip")) && d.idScheda != 0) {
            stati->setCurrentIndex(i);
            intStatoCaricato = i;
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
    auto* cq = findChild<QTableWidget*>(QStringLiteral("FGCQ"));
    cq->setRowCount(1 + int(d.righeCQ.size()));
    for (int r = 0; r < int(d.righeCQ.size()); ++r) {
        cq->setItem(r + 1, 1, new QTableWidgetItem(QString::number(d.righeCQ[std::size_t(r)].idTest)));
        cq->setItem(r + 1, 2, new QTableWidgetItem(d.righeCQ[std::size_t(r)].descrizione));
        cq->setItem(r + 1, 3, new QTableWidgetItem(d.righeCQ[std::size_t(r)].esito ? QStringLiteral("-1") : QStringLiteral("0")));
    }
    const bool conCQ = d.spuntato(QStringLiteral("chkAttivaCQ"));
    cq->setVisible(conCQ);
    ctl(QStringLiteral("LabelModificaListaCQ"))->setVisible(conCQ);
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

void frmScheda::cmdSalva_Click()
{
    auto* chiudi = ctl(QStringLiteral("cmdChiudi"));
    auto* stampa = ctl(QStringLiteral("cmdStampa"));
    chiudi->hide();
    stampa->hide();
    DatiScheda d = leggiDati();
    SalvataggioScheda salvataggio(*conn_, imp_, operatore_);
    const auto* stati = findChild<QComboBox*>(QStringLiteral("cboStatoRip"));
    const EsitoSalvataggio esito = salvataggio.salva(d, stati->currentIndex() != intStatoCaricato, QDate::currentDate());
    chiudi->show();
    stampa->show();
    if (!esito.riuscito) {
        ui::MsgBox(esito.messaggio, ui::OkOnly, QStringLiteral("Errore"));
        return;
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
    auto* salva = findChild<QPushButton*>(QStringLiteral("cmdSalva"));
    salva->setPalette(chiudi->palette());
    QFont f = salva->font();
    f.setBold(true);
    salva->setFont(f);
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
