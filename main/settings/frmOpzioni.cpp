/*
 * Shows the stored settings on a window of tabs and writes the edited values back. Data goes one
 * way through mostraValori and returns through valori: the Campi() table drives the plain check
 * boxes and texts in both directions, while lists, colours, pictures and the column grid are
 * copied by hand. The constructor builds and wires the controls, then loads; the outcome decides
 * whether saving is enabled and whether mostra keeps the window. The options object works over the
 * connection and the secret store, so it is created after them and dropped before the connection
 * closes.
 */
#include "main/settings/frmOpzioni.h"

#include "main/frame/Contesto.h"
#include "main/frame/winHelp.h"
#include "main/settings/OpzioniSchede.h"
#include "shared/SuSchermo.h"
#include "shared/programma/Errori.h"
#include "shared/programma/clsEnhTextBox.h"

#include "components/lookup/ZoomGenerale.h"
#include "platform/db/Connection.h"
#include "platform/os/Desktop.h"
#include "platform/os/SecretStore.h"
#include "platform/os/Settings.h"
#include "platform/types/TypedText.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/SingleInstance.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace fx::settings {

namespace {

// Used when the settings hold no site. It has no final slash because indirizzoAcquistoSms appends
// a path that starts with one.
const QString SitoPredefinito = QStringLiteral("https://www.fixora.example");

// The value a list stores sits in the item's data; a stored value no longer offered stays
// as an item of its own, marked as missing, so a save keeps it.
void riempiLista(
    QComboBox* lista, const QStringList& voci, const QString& memorizzato, const QString& mancante, bool primaSeVuoto)
{
    lista->clear();
    // Label and data start out equal; they differ only for the missing entry added below.
    for (const QString& v : voci) lista->addItem(v, v);
    int scelta = -1;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->itemData(i).toString() == memorizzato)
            scelta = i; // the last equal item, as the list was always selected
    // A stored "A5" that is not offered gets the label "A5 (mancante)" but keeps "A5" as its data.
    // An empty stored value adds no item.
    if (scelta < 0 && !memorizzato.isEmpty()) {
        lista->addItem(memorizzato + QStringLiteral(" (") + mancante + u')', memorizzato);
        scelta = lista->count() - 1;
    }
    // Reached with no choice only when the stored value is empty, since any other value was either
    // found or added. The caller then decides between the first item and no selection at all.
    if (scelta < 0 && primaSeVuoto && lista->count() > 0)
        scelta = 0;
    lista->setCurrentIndex(scelta);
}

// Reads the data and not the label, so the suffix of a missing entry never ends up in the stored
// value. No selection gives an empty string.
QString sceltaDi(const QComboBox* lista)
{
    return lista->currentIndex() < 0 ? QString() : lista->currentData().toString();
}

// Only the display: the colour number itself is kept in colore1_ or colore2_. The automatic fill
// makes Qt paint the palette colour behind the button, as a native style may draw the button
// without using the palette.
void coloraPulsante(QPushButton* pulsante, std::uint32_t colore)
{
    QPalette p = pulsante->palette();
    p.setColor(QPalette::Button, ui::fromOleColor(colore));
    pulsante->setPalette(p);
    pulsante->setAutoFillBackground(true);
}

} // namespace

ServiziOpzioni ServiziOpzioni::delProgramma()
{
    const os::SettingsStore impostazioni;
    QString sito = impostazioni.value(ChiaveSitoProdotto).toString();
    if (sito.isEmpty())
        sito = SitoPredefinito;
    // The order must match the fields of the struct. The printer list is left unset, which makes
    // mostraValori ask the system for the printers when it fills the list.
    return {sms::ConfigurazioneGateway::daImpostazioni(impostazioni), os::SecretStore::installationKeyFile(), std::nullopt, sito};
}

frmOpzioni::frmOpzioni(frame::Contesto& contesto, ServiziOpzioni servizi, QWidget* parent)
    : QWidget(parent, Qt::Window), contesto_(contesto), servizi_(std::move(servizi))
{
    setObjectName(QStringLiteral("frmOpzioni"));
    setWindowTitle(QStringLiteral("Opzioni"));
    // Closing destroys the window, so a pointer obtained from mostra or Aperta must not be kept
    // beyond that, and the next opening builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Every tab's caption in sight: the window is as wide as the row of tabs.
    SSTab1->setUsesScrollButtons(false);
    SSTab1->setElideMode(Qt::ElideNone);
    generale = new SchedaGenerale(SSTab1);
    logo = new SchedaLogo(SSTab1);
    webSync = new SchedaWebSync(SSTab1);
    password = new SchedaPassword(SSTab1);
    colonne = new SchedaColonne(SSTab1);
    sms = new SchedaSms(SSTab1);
    ddt = new SchedaDdt(SSTab1);
    messaggi = new SchedaMessaggi(SSTab1);
    etichette = new SchedaEtichette(SSTab1);
    SSTab1->addTab(generale, QStringLiteral("Generale"));
    SSTab1->addTab(logo, QStringLiteral("&Logo e Intestazione"));
    SSTab1->addTab(webSync, QStringLiteral(" Fixora Web Sync"));
    SSTab1->addTab(password, QStringLiteral("Password Master"));
    SSTab1->addTab(colonne, QStringLiteral(" Colonne e Colori"));
    SSTab1->addTab(sms, QStringLiteral("Avvisi SMS"));
    SSTab1->addTab(ddt, QStringLiteral("DDT"));
    SSTab1->addTab(messaggi, QStringLiteral("Messaggi di Notifiche "));
    SSTab1->addTab(etichette, QStringLiteral("Etichette"));

    cmdSalva = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    ui::Form f(this);
    f.wide(SSTab1);
    f.buttons({cmdSalva, cmdChiudi});

    cdlgSelcolore = new QColorDialog(this);
    cdlgSelcolore->setObjectName(QStringLiteral("cdlgSelcolore"));

    // The site comes from the settings and is placed in rich text, so it is escaped: a quote or an
    // ampersand would otherwise be read as markup. The single argument fills both %1 markers.
    sms->lblAcquistoSMS->setText(
        QStringLiteral("<a href=\"%1\">Clicca Qui per acquistare gli SMS %1</a>").arg(indirizzoAcquistoSms().toHtmlEscaped()));

    connect(cmdSalva, &QPushButton::clicked, this, &frmOpzioni::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmOpzioni::cmdChiudi_Click);
    connect(logo->cmdSfoglia, &QPushButton::clicked, this, &frmOpzioni::cmdSfoglia_Click);
    connect(logo->cmdNessunFileImmagine, &QPushButton::clicked, this, &frmOpzioni::cmdNessunFileImmagine_Click);
    connect(ddt->cmdCercaIntDDT, &QPushButton::clicked, this, &frmOpzioni::cmdCercaIntDDT_Click);
    connect(ddt->cmdNoIntestazione, &QPushButton::clicked, this, &frmOpzioni::cmdNoIntestazione_Click);
    connect(generale->cmdCercaStatoRiconsegna, &QPushButton::clicked, this, &frmOpzioni::cmdCercaStatoRiconsegna_Click);
    // The check boxes are wired to clicked, which Qt emits for a user's click but not for
    // setChecked. Filling the controls therefore runs none of these handlers, and mostraValori has
    // to apply the rule of the two gateways itself.
    connect(sms->chkClickatell, &QCheckBox::clicked, this, &frmOpzioni::chkClickatell_Click);
    connect(sms->chkSMSUsaInfoBip, &QCheckBox::clicked, this, &frmOpzioni::chkSMSUsaInfoBip_Click);
    connect(password->chkGestioneOperatori, &QCheckBox::clicked, this, &frmOpzioni::chkGestioneOperatori_Click);
    connect(webSync->chkStampaCheckOnLine, &QCheckBox::clicked, this, &frmOpzioni::chkStampaCheckOnLine_Click);
    connect(password->cmdCambia, &QPushButton::clicked, this, &frmOpzioni::cmdCambia_Click);
    connect(sms->cmdCheckBalance, &QPushButton::clicked, this, &frmOpzioni::cmdCheckBalance_Click);
    connect(sms->cmdControllaCreditiInfoBip, &QPushButton::clicked, this, &frmOpzioni::cmdControllaCreditiInfoBip_Click);
    connect(messaggi->cmdHelp1, &QPushButton::clicked, this, &frmOpzioni::cmdHelp1_Click);
    connect(sms->lblAcquistoSMS, &QLabel::linkActivated, this, &frmOpzioni::lblAcquistoSMS_Click);
    connect(colonne->cmdRowUp, &QPushButton::clicked, this, &frmOpzioni::cmdRowUp_Click);
    connect(colonne->cmdRowDown, &QPushButton::clicked, this, &frmOpzioni::cmdRowDown_Click);
    connect(colonne->cmdSelColEvidEntrataGG1, &QPushButton::clicked, this, &frmOpzioni::cmdSelColEvidEntrataGG1_Click);
    connect(colonne->cmdSelColEvidEntrataGG2, &QPushButton::clicked, this, &frmOpzioni::cmdSelColEvidEntrataGG2_Click);
    connect(colonne->FGC, &ui::Grid::beforeEdit, this, &frmOpzioni::FGC_BeforeEdit);
    connect(colonne->FGC, &ui::Grid::afterEdit, this, &frmOpzioni::FGC_AfterEdit);
    ui::emptiedByDelete(generale->txtID_StatoPerRiconsegna, {}, {Qt::Key_Backspace, Qt::Key_Delete});
    // Every stored value has its control: a renamed one stops the window here.
    for (const Campo& c : Campi()) campi_.bindChild(SSTab1, c.controllo);

    // Must follow the binding loop, because mostraValori reaches the plain fields through campi_.
    // A failed load still leaves a constructed window with blank controls; the disabled button and
    // the test in cmdSalva_Click keep those blanks from being stored.
    caricata_ = CaricaImpostazioni();
    cmdSalva->setEnabled(caricata_);
    // The tabs take their natural size, the buttons sit below them.
    resize(sizeHint());
}

// Defined here and not in the header, where SecretStore is only declared: unique_ptr needs the
// complete type to delete it. Members go in reverse order of declaration, so opzioni_ is destroyed
// before segreti_ and cn_, over which it was built.
frmOpzioni::~frmOpzioni() = default;

bool frmOpzioni::CaricaImpostazioni()
{
    blnCaricamento = true;
    for (QLineEdit* box : {etichette->txtEtichLarghezza, etichette->txtEtichAltezza, etichette->txtContatoreBarCode,
             webSync->txtOnLineIntervalloMinuti, webSync->txtOnLineUltimiMesi, generale->txtAliqIvaVenditaPredef,
             generale->txtAliqIvaAcquistoPredef, colonne->txtEvidEntrataGG1, colonne->txtEvidEntrataGG2})
        (new frame::clsEnhTextBox(this))->SetProp(box, QStringLiteral("Numero"), true, true);
    // Each step needs the one before it: the open connection and the secret store go into the
    // options object, which then reads the values. If a step throws, the rest is skipped and the
    // window counts as not loaded.
    const bool riuscito = frame::Intercetta([&] {
        cn_.setConnectionString(contesto_.StrConnessioneDB);
        cn_.open();
        segreti_ = std::make_unique<os::SecretStore>(servizi_.fileChiave);
        opzioni_ = std::make_unique<Opzioni>(cn_, *segreti_, contesto_.CartellaProgramma);
        caricati_ = opzioni_->carica();
        mostraValori(caricati_);
    });
    blnCaricamento = false;
    return riuscito;
}

void frmOpzioni::mostraValori(const ValoriOpzioni& v)
{
    for (const Campo& c : Campi()) {
        // Both check kinds live in the spunte map and all other kinds in testi; valori() makes the
        // same split, so the two must change together. A name absent from its map shows as
        // unchecked or empty.
        if (c.genere == Genere::Spunta || c.genere == Genere::Interruttore)
            campi_.setChecked(c.controllo, v.spunte.count(c.controllo) && v.spunte.at(c.controllo));
        else
            campi_.setText(c.controllo, v.testi.count(c.controllo) ? v.testi.at(c.controllo) : QString());
    }
    // The two gateways exclude each other; with both stored, InfoBip is the one in use.
    if (sms->chkSMSUsaInfoBip->isChecked())
        sms->chkClickatell->setChecked(false);
    // 0 and 1 are indexes into the two option buttons; a negative number means that the stored
    // value matches neither.
    if (v.tipoRicevuta >= 0) {
        logo->OptionTipoRicevuta[std::size_t(v.tipoRicevuta)]->setChecked(true);
    } else {
        // Neither option: the stored value stays as it is at the save.
        for (QRadioButton* o : logo->OptionTipoRicevuta) {
            // Qt does not let the checked button of an exclusive group be unchecked, so
            // exclusivity is lifted for the call and then restored.
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
    }

    QStringList stati;
    for (const StatoRiparazione& s : v.stati) stati << s.voce();
    generale->cboStatoRipPredefinito->clear();
    generale->cboStatoRipPredefinito->addItems(stati);
    // Takes the last of equal entries, like riempiLista. When there is no match, lastIndexOf gives
    // -1 and nothing is selected.
    generale->cboStatoRipPredefinito->setCurrentIndex(int(stati.lastIndexOf(v.statoRipPredefinito)));
    // The tag carries the ID and the text the description. valori() reads both, so they must
    // always be set as a pair.
    ui::setTag(generale->txtID_StatoPerRiconsegna, v.idStatoPerRiconsegna);
    generale->txtID_StatoPerRiconsegna->setText(v.statoPerRiconsegna);

    password->txtVecchiaPwd->clear();
    // The tag holds the stored master password for cmdCambia_Click, which passes it on beside what
    // the user types; the box itself starts empty.
    ui::setTag(password->txtVecchiaPwd, v.passwordMaster);

    colore1_ = v.colore1;
    colore2_ = v.colore2;
    coloraPulsante(colonne->cmdSelColEvidEntrataGG1, colore1_);
    coloraPulsante(colonne->cmdSelColEvidEntrataGG2, colore2_);
    CaricaColonne(v.colonne);

    logo->txtFileImmagine->setText(v.fileLogo);
    // Needs the file name in its box first, and may empty that box again when the picture cannot
    // be decoded.
    MostraLogo();
    ddt->txtFileIntestazioneDDT->setText(v.fileIntestazioneDDT);

    // With false, an empty stored form stays unselected and is read back as empty. The printer
    // list below passes true and falls back to its first entry.
    riempiLista(logo->cboRicevutaAccettazione, v.moduliAccettazione, v.moduloAccettazione, QStringLiteral("mancante"), false);
    riempiLista(logo->cboRicevutaRiconsegna, v.moduliRiconsegna, v.moduloRiconsegna, QStringLiteral("mancante"), false);

    etichette->cboBarcodePrinter->clear();
    etichette->cboOrientamento->setCurrentIndex(-1);
    // Without this flag both label controls stay unselected and the system is not asked for its
    // printers.
    if (v.etichette) {
        const QStringList stampanti = servizi_.stampanti ? *servizi_.stampanti : QPrinterInfo::availablePrinterNames();
        riempiLista(etichette->cboBarcodePrinter, stampanti, v.stampante, QStringLiteral("non installata"), true);
        etichette->cboOrientamento->setCurrentIndex(etichette->cboOrientamento->findText(v.orientamento));
    }
}

void frmOpzioni::CaricaColonne(const std::vector<ColonnaElenco>& righe)
{
    ui::Grid* g = colonne->FGC;
    // Drops the rows of an earlier fill and leaves only the heading row.
    g->setRows(1);
    g->setCols(6);
    const QStringList intestazioni{QStringLiteral("ID"), QStringLiteral("FieldName"), QStringLiteral("Nome visualizzato"),
        QStringLiteral("Descrizione"), QStringLiteral("Visibile")};
    for (int c = 1; c <= 5; ++c) g->setTextMatrix(0, c, intestazioni[c - 1]);
    // Width 0 hides ID and FieldName from the user, but the cells stay filled: valori() reads the
    // identity of each row from them.
    const int larghezze[] = {100, 0, 0, 1500, 3000, 1000};
    for (int c = 0; c <= 5; ++c) g->setColWidth(c, larghezze[c]);
    g->setColDataType(5, ui::Grid::ColumnType::Boolean);
    // Row 0 is the heading, so grid row r shows righe[r - 1]. Three columns give four grid rows,
    // with data in rows 1 to 3.
    g->setRows(int(righe.size()) + 1);
    for (int r = 1; r <= int(righe.size()); ++r) {
        const ColonnaElenco& c = righe[std::size_t(r - 1)];
        g->setTextMatrix(r, 1, QString::number(c.id));
        g->setTextMatrix(r, 2, c.fieldName);
        g->setTextMatrix(r, 3, c.nameInGrid);
        g->setTextMatrix(r, 4, c.description);
        // The check column holds "-1" for true, and valori() compares with exactly that text.
        g->setTextMatrix(r, 5, c.visible ? QStringLiteral("-1") : QStringLiteral("0"));
    }
}

// An empty name or a file that does not exist only blanks the preview, and the name stays in its
// box. A file that exists but is no readable picture also loses its name, so a later save stores
// none.
void frmOpzioni::MostraLogo()
{
    QLabel* anteprima = logo->imgFileLogo;
    anteprima->clear();
    const QString testo = logo->txtFileImmagine->text();
    if (testo.isEmpty())
        return;
    const QString percorso = PercorsoImmagine(contesto_.CartellaProgramma, testo);
    if (!QFileInfo(percorso).isFile())
        return;
    const QPixmap figura(percorso);
    if (figura.isNull()) {
        logo->txtFileImmagine->clear();
        return;
    }
    // Fits the picture into 600 by 100 and keeps its proportions: 1200 by 400 is scaled by 0.25 to
    // 300 by 100. Small pictures are enlarged in the same way.
    anteprima->setPixmap(figura.scaled(600, 100, Qt::KeepAspectRatio));
}

ValoriOpzioni frmOpzioni::valori() const
{
    // Starts from the loaded values, so whatever no control overwrites below is handed back as it
    // was read.
    ValoriOpzioni v = caricati_;
    for (const Campo& c : Campi()) {
        if (c.genere == Genere::Spunta || c.genere == Genere::Interruttore)
            v.spunte[c.controllo] = campi_.checked(c.controllo);
        else
            v.testi[c.controllo] = campi_.text(c.controllo);
    }
    // With neither option checked this yields -1, the same mark mostraValori reads as no choice.
    v.tipoRicevuta = logo->OptionTipoRicevuta[0]->isChecked() ? 0 : logo->OptionTipoRicevuta[1]->isChecked() ? 1 : -1;
    v.statoRipPredefinito = generale->cboStatoRipPredefinito->currentText();
    v.idStatoPerRiconsegna = ui::tag(generale->txtID_StatoPerRiconsegna);
    v.statoPerRiconsegna = generale->txtID_StatoPerRiconsegna->text();
    v.colore1 = colore1_;
    v.colore2 = colore2_;
    v.fileLogo = logo->txtFileImmagine->text();
    v.fileIntestazioneDDT = ddt->txtFileIntestazioneDDT->text();
    // Rebuilt from the grid in its present row order, which is how the moves made with the arrow
    // buttons reach the save.
    v.colonne.clear();
    const ui::Grid* g = colonne->FGC;
    for (int r = 1; r < g->rows(); ++r)
        v.colonne.push_back({keyOfTag(g->textMatrix(r, 1)), g->textMatrix(r, 2), g->textMatrix(r, 3), g->textMatrix(r, 4),
            g->textMatrix(r, 5) == QLatin1String("-1")});
    v.orientamento = etichette->cboOrientamento->currentIndex() < 0 ? QString() : etichette->cboOrientamento->currentText();
    v.stampante = sceltaDi(etichette->cboBarcodePrinter);
    v.moduloAccettazione = sceltaDi(logo->cboRicevutaAccettazione);
    v.moduloRiconsegna = sceltaDi(logo->cboRicevutaRiconsegna);
    return v;
}

void frmOpzioni::cmdSalva_Click()
{
    // opzioni_ is null after a close and may be null after a failed load.
    if (!caricata_ || !opzioni_)
        return;
    const EsitoSalvataggio esito = opzioni_->salva(valori());
    // A refused save leaves the window open with the user's entries, ready to be corrected and
    // saved again.
    if (!esito.riuscito) {
        ui::MsgBox(esito.messaggio, ui::Critical, QStringLiteral("Errore"));
        return;
    }
    cmdChiudi_Click();
}

void frmOpzioni::cmdChiudi_Click()
{
    close();
}

// The options object goes before the connection it uses. The close is accepted without a question,
// so unsaved entries are dropped.
void frmOpzioni::closeEvent(QCloseEvent* e)
{
    opzioni_.reset();
    cn_.close();
    e->accept();
}

// Shared by the logo and the DDT heading. The text is resolved through PercorsoImmagine with the
// program folder, both for the old name and for the new one.
void frmOpzioni::sceltaFile(QLineEdit* casella, bool anteprima)
{
    const QString cartella = contesto_.CartellaProgramma;
    const QString scelto = ui::GetOpenFileName(this, QString(), cartella + u'/');
    const auto esiste
        = [&](const QString& testo) { return !testo.isEmpty() && QFileInfo(PercorsoImmagine(cartella, testo)).isFile(); };
    // A cancelled dialog returns an empty name. If the box names an existing file it is left
    // alone; if that file is gone, the code goes on and empties the box.
    if (scelto.isEmpty() && esiste(casella->text()))
        return;
    casella->setText(scelto);
    if (!esiste(scelto))
        casella->clear();
    // Only the logo is decoded for a preview; for the DDT heading the file merely has to exist.
    if (anteprima)
        MostraLogo();
}

void frmOpzioni::cmdSfoglia_Click()
{
    sceltaFile(logo->txtFileImmagine, true);
}

void frmOpzioni::cmdNessunFileImmagine_Click()
{
    logo->txtFileImmagine->clear();
    logo->imgFileLogo->clear();
}

void frmOpzioni::cmdCercaIntDDT_Click()
{
    sceltaFile(ddt->txtFileIntestazioneDDT, false);
}

void frmOpzioni::cmdNoIntestazione_Click()
{
    ddt->txtFileIntestazioneDDT->clear();
}

void frmOpzioni::cmdCercaStatoRiconsegna_Click()
{
    frame::Intercetta([&] {
        const QString codice = lookup::scegliCodice(contesto_.StrConnessioneCorrente,
            QStringLiteral("Select ID, DescrBreve as Descr_Breve, StatoRiparazione as Stato_Riparazione "
                           "From TStatoRip Order by ID"),
            QStringLiteral("Elenco Stati di riparazione"));
        // The ID of a repair state: a key of a Long column.
        const std::optional<long long> id = tryWholeNumber(codice, WholeNumberRule::within<qint32>());
        // A choice that is not a whole number in range, such as an empty code, leaves the current
        // state untouched.
        if (!id)
            return;
        // The lookup returns only the code, so the description is read again on the window's own
        // connection. If the row no longer exists, nothing changes.
        auto rs = cn_->openRecordset(
            QStringLiteral("Select ID, StatoRiparazione From TStatoRip Where ID = ?"), db::CursorType::ForwardOnly, {Value(*id)});
        if (rs->eof())
            return;
        ui::setTag(generale->txtID_StatoPerRiconsegna, QString::number(rs->value(0).toInt()));
        generale->txtID_StatoPerRiconsegna->setText(rs->value(1).toString());
    });
}

// Clearing the other box with setChecked emits no clicked, so the two handlers do not call each
// other. Both boxes may end up off.
void frmOpzioni::chkClickatell_Click()
{
    sms->chkSMSUsaInfoBip->setChecked(false);
}

void frmOpzioni::chkSMSUsaInfoBip_Click()
{
    sms->chkClickatell->setChecked(false);
}

void frmOpzioni::chkGestioneOperatori_Click()
{
    // Keeps the notice from appearing while the stored values are being shown.
    if (blnCaricamento)
        return;
    ui::MsgBox(QStringLiteral("Prima di attivare l'opzione assicurati di aver impostato correttamente i vari nomi utenti "
                              "e password in Gestione Operatori/Utenti."),
        ui::Information, QStringLiteral("Attenzione"));
}

// Each click replaces the whole notice, including text typed by hand, using the address in its box
// at that moment. A later change of the address does not touch the notice.
void frmOpzioni::chkStampaCheckOnLine_Click()
{
    webSync->txtAvvisoControllaStatoRiparazione->setText(
        AvvisoControlloOnLine(webSync->chkStampaCheckOnLine->isChecked(), webSync->txtOnLineWebBaseAddress->text()));
}

void frmOpzioni::cmdCambia_Click()
{
    frame::Intercetta([&] {
        const EsitoCambioPassword e = CambiaPasswordMaster(*cn_, ui::tag(password->txtVecchiaPwd),
            password->txtVecchiaPwd->text(), password->txtNuovaPwd->text(), password->txtConfermaPwd->text());
        // Keeps the tag in step with the database, so a second change in the same window starts
        // from the password now stored.
        ui::setTag(password->txtVecchiaPwd, e.memorizzata);
        ui::MsgBox(e.messaggio, ui::OkOnly, e.titolo);
    });
}

// Builds a new object for each query. The caller owns it; in the two credit checks it lives until
// the end of the statement, after the answer has been put in the label.
std::unique_ptr<sms::InternetSms> frmOpzioni::gateway() const
{
    return std::make_unique<sms::InternetSms>(servizi_.gateway, shared::avvisiFinestra());
}

void frmOpzioni::cmdCheckBalance_Click()
{
    frame::Intercetta([&] {
        // Uses the credentials as typed, so an account can be tried before saving. If the query
        // throws, the label keeps its old text.
        sms->lblNumeroCrediti->setText(
            CreditiClickatell(*gateway(), sms->txtsmsAPIID->text(), sms->txtsmsUserName->text(), sms->txtsmsPassword->text()));
    });
}

void frmOpzioni::cmdControllaCreditiInfoBip_Click()
{
    frame::Intercetta([&] {
        sms->lblCreditiDisponibiliInfoBip->setText(
            CreditiInfoBip(*gateway(), sms->txtUsernameInfoBip->text(), sms->txtPasswordInfoBip->text()));
    });
}

void frmOpzioni::cmdHelp1_Click()
{
    frame::winHelp* aiuto = ui::SingleInstance<frame::winHelp>::get();
    aiuto->SetHelpText(QStringLiteral("All'interno del testo predefinito delle e-mail e possibile utilizzare i segnaposto per "
                                      "indicare un'informazione da prelevare dal database al momento dell'invio del "
                                      "messaggio.\r\nPer indicare la marca inserire [Marca], per il modello [Modello], per il "
                                      "numero di serie [Seriale]."));
    aiuto->show();
    aiuto->raise();
}

// Serves both the link's text and the click, so the address shown is the one opened.
QString frmOpzioni::indirizzoAcquistoSms() const
{
    return servizi_.sitoProdotto + QStringLiteral("/acquistosms.php");
}

void frmOpzioni::lblAcquistoSMS_Click()
{
    os::openWithDesktop(indirizzoAcquistoSms());
}

void frmOpzioni::FGC_BeforeEdit(int /*row*/, int col, bool* cancel)
{
    // Only the displayed name and the visibility can be edited. The description and the hidden ID
    // and FieldName are refused.
    if (col != 3 && col != 5) {
        *cancel = true;
        return;
    }
    // The limit belongs to the whole grid and not to a column, so it is set again at each edit.
    colonne->FGC->setEditMaxLength(col == 3 ? 50 : 0);
}

void frmOpzioni::FGC_AfterEdit(int row, int col)
{
    // A name left empty is replaced by one derived from the current time.
    if (col == 3 && colonne->FGC->textMatrix(row, 3).isEmpty())
        colonne->FGC->setTextMatrix(row, 3, NomeColonnaVuota(QTime::currentTime()));
}

// Swaps every cell except column 0, including the hidden ID and FieldName, so the whole record
// moves. Both rows must be data rows; the callers check this.
void frmOpzioni::scambiaRighe(int a, int b)
{
    ui::Grid* g = colonne->FGC;
    for (int c = 1; c < g->cols(); ++c) {
        const QString t = g->textMatrix(a, c);
        g->setTextMatrix(a, c, g->textMatrix(b, c));
        g->setTextMatrix(b, c, t);
    }
    // The selection follows the moved record, so repeated clicks carry it on: from row 3, two
    // clicks on up bring it to row 1. Column 3 is chosen when no data column was current.
    g->select(b, g->col() > 0 ? g->col() : 3);
}

void frmOpzioni::cmdRowUp_Click()
{
    const int r = colonne->FGC->row();
    // Row 1 is the first data row; moving it up would swap it with the headings.
    if (r > 1)
        scambiaRighe(r, r - 1);
}

void frmOpzioni::cmdRowDown_Click()
{
    const int r = colonne->FGC->row();
    // With five grid rows the data ends at row 4, and 4 < 4 fails, so the last record stays where
    // it is.
    if (r >= 1 && r < colonne->FGC->rows() - 1)
        scambiaRighe(r, r + 1);
}

// colore refers to the member behind the button, which valori() later reads. Only the low 24 bits
// are kept, with red in the lowest byte: pure red is 255.
void frmOpzioni::sceltaColore(QPushButton* pulsante, std::uint32_t& colore)
{
    // The dialog is shared by both buttons: a cancel yields the colour accepted last.
    if (cdlgSelcolore->exec() == QDialog::Accepted)
        ultimoColore_ = ui::toOleColor(cdlgSelcolore->selectedColor()) & 0xFFFFFFu;
    // Zero counts as no colour. This covers a cancel before any colour was accepted, and also
    // black, whose number is 0.
    if (ultimoColore_ == 0)
        return;
    colore = ultimoColore_;
    coloraPulsante(pulsante, colore);
}

void frmOpzioni::cmdSelColEvidEntrataGG1_Click()
{
    sceltaColore(colonne->cmdSelColEvidEntrataGG1, colore1_);
}

void frmOpzioni::cmdSelColEvidEntrataGG2_Click()
{
    sceltaColore(colonne->cmdSelColEvidEntrataGG2, colore2_);
}

frmOpzioni* frmOpzioni::Aperta()
{
    // Gives null when no window is open, as Chiudi expects.
    return ui::SingleInstance<frmOpzioni>::find();
}

frmOpzioni* frmOpzioni::mostra(frame::Contesto& contesto, ServiziOpzioni servizi)
{
    // Context and services matter only when the window is created; with an instance already open
    // they are ignored. The services are moved only on the creating path, which is why the code
    // below looks the window up with find instead of calling get again.
    if (!ui::SingleInstance<frmOpzioni>::exists()
        && !ui::SingleInstance<frmOpzioni>::get(contesto, std::move(servizi))->caricata()) {
        // Reported already; a window that could not read its settings never opens.
        ui::SingleInstance<frmOpzioni>::release();
        return nullptr;
    }
    frmOpzioni* finestra = ui::SingleInstance<frmOpzioni>::find();
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
    return finestra;
}

void frmOpzioni::Mostra()
{
    mostra(frame::ContestoProgramma(), ServiziOpzioni::delProgramma());
}

void frmOpzioni::Chiudi()
{
    // Goes through close(), so closeEvent releases the connection just as with the button.
    if (frmOpzioni* finestra = Aperta())
        finestra->close();
}

} // namespace fx::settings
