/*
 * Builds the pages of the settings window, one constructor for each page. A constructor creates
 * its controls with a parent and an object name, then places them through ui::Form, whose row and
 * wide hand back the control so that it can be created, placed and kept in a member in one
 * statement. The parents own the widgets, and the members are plain pointers to them. Qt's default
 * tab order follows creation, not placement, so the order of the constructor calls matters as much
 * as the layout. Stored values are not read here: the controls start empty or at a neutral state.
 */
#include "main/settings/OpzioniSchede.h"

#include "platform/ui/BoxLimit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <vector>

namespace fx::settings {

namespace {

// Word wrap is on for every label made here; a label that must stay on one line has to switch it
// off afterwards. The object name is set only when one is given, so fixed captions stay unnamed.
QLabel* etichetta(QWidget* parent, const QString& testo, const QString& nome = QString())
{
    auto* l = new QLabel(testo, parent);
    l->setWordWrap(true);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

// An empty title gives a plain frame without a heading, as Frame1 of the general page uses it.
QGroupBox* riquadro(QWidget* parent, const QString& nome, const QString& titolo)
{
    auto* g = new QGroupBox(titolo, parent);
    g->setObjectName(nome);
    return g;
}

// The digits of the largest 32-bit whole number.
constexpr int CifreContatore = 10;

// Aligns to the right like a column of figures. The length counts characters, not digits, so a
// decimal comma takes one place: "8,25" needs a limit of 4.
QLineEdit* numerica(QWidget* parent, const QString& nome, int lunghezza)
{
    QLineEdit* e = ui::box(parent, nome, lunghezza);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

// The password mode hides what is displayed and nothing more: text() still returns the clear text
// to whoever reads the box.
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
    // The bar is shown even for short texts, so the width at which lines wrap doesn't jump when
    // the text grows past the visible height.
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // QPlainTextEdit has no length limit of its own as QLineEdit has, so the limit is attached by
    // this helper.
    ui::setMaxLength(e, lunghezza);
    return e;
}

// The button has no text, only an icon from the parent's style, so the picture follows the
// platform's look. The parent must not be null, because its style is read here.
QPushButton* pulsanteFigura(QWidget* parent, const QString& nome, QStyle::StandardPixmap figura)
{
    QPushButton* b = ui::button(parent, nome, QString());
    b->setIcon(parent->style()->standardIcon(figura));
    return b;
}

} // namespace

// Everything on this page lives inside Frame1. The switches come from a table, while the controls
// with a value are made one by one and joined to captions that read as sentences.
SchedaGenerale::SchedaGenerale(QWidget* parent) : QWidget(parent)
{
    Frame1 = riquadro(this, QStringLiteral("Frame1"), QString());
    // Names are read as Latin-1 and captions as UTF-8, because a caption such as "Controlli
    // Qualità" holds an accented letter. A new switch needs a row here, and its position decides
    // its place in the grid.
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
    // The switches read across, two to a row, in the order of the tab key.
    auto* interruttori = new QWidget(Frame1);
    // The boxes are all created first, in table order, because the form below is filled one column
    // at a time. Creating them while filling would make the tab key run down the left column
    // before the right one.
    std::vector<QCheckBox*> caselle;
    for (const auto& s : spunte)
        caselle.push_back(ui::checkBox(interruttori, QString::fromLatin1(s.nome), QString::fromUtf8(s.testo)));
    ui::Form due(interruttori, 2);
    // Without margins the switches line up with the other rows of Frame1, as if they had no
    // container of their own.
    due.layout()->setContentsMargins(0, 0, 0, 0);
    // Even positions go left and odd ones right. With 18 switches, 0, 2 and so on to 16 fill the
    // left column, and 1, 3 and so on to 17 the right, so 0 and 1 share the first row. With an odd
    // number the left column would have one more.
    for (std::size_t i = 0; i < caselle.size(); i += 2) due.wide(caselle[i]);
    due.nextColumn();
    for (std::size_t i = 1; i < caselle.size(); i += 2) due.wide(caselle[i]);

    txtGiorniConsegnaPrevista
        = ui::sized(numerica(Frame1, QStringLiteral("txtGiorniConsegnaPrevista"), 6), 6, ui::Content::Number);
    LabelDataPredefConsegna
        = etichetta(Frame1, QStringLiteral("La data di \"Consegna Prevista\" di una nuova scheda è la \"Data Ingresso\" più"),
            QStringLiteral("LabelDataPredefConsegna"));
    // Undoes the wrapping set by etichetta and fixes the width, so the box for the days follows
    // the last word directly: with 7 it reads "... più 7 giorni".
    LabelDataPredefConsegna->setWordWrap(false);
    LabelDataPredefConsegna->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    cboStatoRipPredefinito = ui::sized(ui::list(Frame1, QStringLiteral("cboStatoRipPredefinito")), 36);
    txtID_StatoPerRiconsegna = ui::sized(ui::box(Frame1, QStringLiteral("txtID_StatoPerRiconsegna")), 36);
    // Typing is shut off here; the search button stands beside the box on the same row. The box
    // also carries a tag next to its visible text, and the tag starts as the text "0".
    txtID_StatoPerRiconsegna->setReadOnly(true);
    ui::setTag(txtID_StatoPerRiconsegna, QStringLiteral("0"));
    cmdCercaStatoRiconsegna
        = pulsanteFigura(Frame1, QStringLiteral("cmdCercaStatoRiconsegna"), QStyle::SP_FileDialogContentsView);
    txtInfoSchedaManut = area(Frame1, QStringLiteral("txtInfoSchedaManut"));

    FrameIvaPredefinita = riquadro(Frame1, QStringLiteral("FrameIvaPredefinita"), QStringLiteral("Aliquote Iva Predefinite"));
    txtAliqIvaAcquistoPredef
        = ui::sized(numerica(FrameIvaPredefinita, QStringLiteral("txtAliqIvaAcquistoPredef"), 5), 5, ui::Content::Number);
    txtAliqIvaVenditaPredef
        = ui::sized(numerica(FrameIvaPredefinita, QStringLiteral("txtAliqIvaVenditaPredef"), 5), 5, ui::Content::Number);
    // The frame keeps the width its two short boxes need instead of stretching over the page.
    FrameIvaPredefinita->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Two form columns put purchases and sales on one line, each with its caption.
    ui::Form iva(FrameIvaPredefinita, 2);
    iva.row(QStringLiteral("Acquisti"), txtAliqIvaAcquistoPredef);
    iva.nextColumn();
    iva.row(QStringLiteral("Vendite"), txtAliqIvaVenditaPredef);

    ui::Form f(Frame1);
    f.wide(interruttori);
    // The empty caption leaves the whole row to the listed widgets, which read from left to right
    // as one sentence with the number in the middle.
    f.rowOf(QString(), {LabelDataPredefConsegna, txtGiorniConsegnaPrevista, ui::caption(Frame1, QStringLiteral("giorni"))});
    f.rowOf(QString(), {ui::caption(Frame1, QStringLiteral("Stato Riparazione Iniziale")), cboStatoRipPredefinito});
    f.rowOf(QString(),
        {ui::caption(Frame1, QStringLiteral("Inserire l'apparecchio in questo stato dopo riconsegna al committente con DDT")),
            txtID_StatoPerRiconsegna, cmdCercaStatoRiconsegna});
    f.wide(etichetta(Frame1, QStringLiteral("Condizioni del Servizio stampate sulla Scheda di Manutenzione:")));
    f.wide(txtInfoSchedaManut);
    f.note(QStringLiteral("Qualora ce ne fosse bisogno la nota è personalizzabile anche per categoria di apparecchiatura."));
    f.wide(FrameIvaPredefinita);

    // The form is a temporary that ends with this statement. The layout it fills stays with the
    // page, so no form has to be kept in a member.
    ui::Form(this).wide(Frame1);
}

// Groups what appears at the head of a receipt with the choice of the receipt itself. The picture,
// the text under it and the type come first; the two lists for separate receipts follow.
SchedaLogo::SchedaLogo(QWidget* parent) : QWidget(parent)
{
    txtFileImmagine = ui::box(this, QStringLiteral("txtFileImmagine"));
    cmdSfoglia = ui::button(this, QStringLiteral("cmdSfoglia"), QStringLiteral("&S&foglia"));
    cmdNessunFileImmagine = ui::button(this, QStringLiteral("cmdNessunFileImmagine"), QStringLiteral("Nessun logo"));
    // Created without text, since this label serves as the place for the logo preview.
    imgFileLogo = etichetta(this, QString(), QStringLiteral("imgFileLogo"));
    // 300 by 50 is half of the advised 600 by 100, the same shape. The minimum keeps the space
    // open while no picture is set, so the rows below don't move when one appears.
    imgFileLogo->setMinimumSize(300, 50);
    // A picture set on the label is drawn at its own size, so one that is too large has to be
    // reduced before it is set.
    imgFileLogo->setScaledContents(false);
    txtIndirizzoTelScheda = area(this, QStringLiteral("txtIndirizzoTelScheda"));

    FrameTipoRicevuta = riquadro(this, QStringLiteral("FrameTipoRicevuta"), QStringLiteral("Tipo Stampa Ricevuta"));
    const QString testi[] = {QStringLiteral("Ricevuta Standard"), QStringLiteral("Ricevuta Ridotta")};
    // The index goes both into the array and into the object name, giving OptionTipoRicevuta_0 for
    // the standard receipt and OptionTipoRicevuta_1 for the reduced one. Changing the order of the
    // texts would change what each number means.
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(testi[i], FrameTipoRicevuta);
        o->setObjectName(QStringLiteral("OptionTipoRicevuta_%1").arg(i));
        OptionTipoRicevuta[std::size_t(i)] = o;
    }
    // Radio buttons with the same parent exclude each other, but Qt selects none by itself.
    // Checking the first one gives the page a valid choice from the start.
    OptionTipoRicevuta[0]->setChecked(true);
    FrameTipoRicevuta->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ui::Form(FrameTipoRicevuta).rowOf(QString(), {OptionTipoRicevuta[0], OptionTipoRicevuta[1]});

    chkAttivaRicevutaAccettazione = ui::checkBox(this, QStringLiteral("chkAttivaRicevutaAccettazione"), QStringLiteral("Attiva"));
    // Both receipt lists stay empty here; this constructor fixes only their width and their place
    // beside the tick.
    cboRicevutaAccettazione = ui::sized(ui::list(this, QStringLiteral("cboRicevutaAccettazione")), 40);
    chkAttivaRicevutaRiconsegna = ui::checkBox(this, QStringLiteral("chkAttivaRicevutaRiconsegna"), QStringLiteral("Attiva"));
    cboRicevutaRiconsegna = ui::sized(ui::list(this, QStringLiteral("cboRicevutaRiconsegna")), 40);

    ui::Form f(this);
    f.row(QStringLiteral("Seleziona file immagine"), txtFileImmagine, {cmdSfoglia, cmdNessunFileImmagine});
    f.note(QStringLiteral("Il formato del file di immagine per l'intestazione deve essere preferibilmente di 600x100 DPI"));
    f.wide(imgFileLogo);
    f.wide(etichetta(this, QStringLiteral("Indirizzo, telefono e quant'altro stampato sotto al logo dell'azienda")));
    f.wide(txtIndirizzoTelScheda);
    f.wide(FrameTipoRicevuta);
    f.rowOf(QStringLiteral("Ricevuta Solo Per Accettazione"), {chkAttivaRicevutaAccettazione, cboRicevutaAccettazione});
    f.rowOf(QStringLiteral("Ricevuta Solo Per Riconsegna"), {chkAttivaRicevutaRiconsegna, cboRicevutaRiconsegna});
}

// Each group builds its own form, and the page form then arranges the groups. They are created in
// the order Prestashop, orders, web database, frequency, which is the order in which the tab key
// visits them.
SchedaWebSync::SchedaWebSync(QWidget* parent) : QWidget(parent)
{
    FramePrestashopWebService
        = riquadro(this, QStringLiteral("FramePrestashopWebService"), QStringLiteral("Prestashop Web Service"));
    ui::Form ps(FramePrestashopWebService);
    // The box is created inside the call, and row returns it after placing it. The last argument
    // of the box is its length limit, which differs between groups: 255 here, 254 for the script
    // addresses and 100 for the base address.
    txtPSWSAddress = ps.row(
        QStringLiteral("Indirizzo del Web Service"), ui::box(FramePrestashopWebService, QStringLiteral("txtPSWSAddress"), 255));
    // Masked like the password of the scripts further down; the fixture's table holds values with
    // quotes and backslashes for both, so neither character may be filtered out.
    txtPSWSKey
        = ps.row(QStringLiteral("Web Service Key"), mascherata(FramePrestashopWebService, QStringLiteral("txtPSWSKey"), 255));
    chkPSWSAggiornaGiacenza = ps.wide(
        ui::checkBox(FramePrestashopWebService, QStringLiteral("chkPSWSAggiornaGiacenza"), QStringLiteral("Aggiorna Giacenza")));

    FrameSincroOrdini = riquadro(this, QStringLiteral("FrameSincroOrdini"), QStringLiteral("Sincronizzazione Ordini"));
    ui::Form so(FrameSincroOrdini);
    chkSincroOrdiniWeb = so.wide(
        ui::checkBox(FrameSincroOrdini, QStringLiteral("chkSincroOrdiniWeb"), QStringLiteral("Sincronizza Ordini Web")));
    chkSincroInvioFatture = so.wide(ui::checkBox(
        FrameSincroOrdini, QStringLiteral("chkSincroInvioFatture"), QStringLiteral("Invio Riparazioni da Fatturare")));
    chkSerialeSoloIMEIValido = so.wide(ui::checkBox(FrameSincroOrdini, QStringLiteral("chkSerialeSoloIMEIValido"),
        QStringLiteral("Per nuovi ordini, accettare solo IMEI validi come numeri di serie")));
    txtScriptDownloadOrdini = so.row(QStringLiteral("Indirizzo Script per Download Ordini"),
        ui::box(FrameSincroOrdini, QStringLiteral("txtScriptDownloadOrdini"), 254));
    txtScriptConfermaDownloadOrdini = so.row(QStringLiteral("Indirizzo Script per Conferma Download Ordini"),
        ui::box(FrameSincroOrdini, QStringLiteral("txtScriptConfermaDownloadOrdini"), 254));
    txtScriptInvioRiparazioniFattura = so.row(QStringLiteral("Indirizzo Script per Invio Riparazioni da Fatturare"),
        ui::box(FrameSincroOrdini, QStringLiteral("txtScriptInvioRiparazioniFattura"), 254));
    txtPasswordScripts = so.row(QStringLiteral("Password per accesso agli script"),
        mascherata(FrameSincroOrdini, QStringLiteral("txtPasswordScripts"), 254));

    FrameFixoraWeb = riquadro(this, QStringLiteral("FrameFixoraWeb"), QStringLiteral("Fixora Web Database"));
    ui::Form fw(FrameFixoraWeb);
    txtOnLineWebBaseAddress = fw.row(QStringLiteral("Indirizzo web base dell'applicazione"),
        ui::box(FrameFixoraWeb, QStringLiteral("txtOnLineWebBaseAddress"), 100));
    // The tick and the notice it refers to are kept on neighbouring rows.
    chkStampaCheckOnLine = fw.wide(ui::checkBox(FrameFixoraWeb, QStringLiteral("chkStampaCheckOnLine"),
        QStringLiteral("Stampa Avviso sulla Ricevuta per Controllo Stato Riparazione sul Sito")));
    txtAvvisoControllaStatoRiparazione
        = fw.row(QStringLiteral("Avviso"), ui::box(FrameFixoraWeb, QStringLiteral("txtAvvisoControllaStatoRiparazione"), 255));

    // The synchronisation's frequency under the site's frame, on the same side.
    auto* frequenza = new QWidget(this);
    // Four characters allow up to 9999 minutes, and the three of the next box up to 999 months.
    // These are limits of length only; zero or an empty box is not dealt with here.
    txtOnLineIntervalloMinuti
        = ui::sized(numerica(frequenza, QStringLiteral("txtOnLineIntervalloMinuti"), 4), 4, ui::Content::Number);
    txtOnLineUltimiMesi = ui::sized(numerica(frequenza, QStringLiteral("txtOnLineUltimiMesi"), 3), 3, ui::Content::Number);
    ui::Form fq(frequenza);
    // This block has no frame, so its margins are removed to keep it from being indented inside
    // its column.
    fq.layout()->setContentsMargins(0, 0, 0, 0);
    fq.wide(etichetta(frequenza, QStringLiteral("Frequenza di sincronizzazione dati")));
    fq.rowOf(QStringLiteral("Aggiorna automaticamente ogni"),
        {txtOnLineIntervalloMinuti, ui::caption(frequenza, QStringLiteral("minuti"))});
    fq.rowOf(
        QStringLiteral("Aggiorna le schede degli ultimi"), {txtOnLineUltimiMesi, ui::caption(frequenza, QStringLiteral("mesi"))});

    // The left column takes the Prestashop and web database frames, the right one the orders and
    // the frequency. Together with the order of creation this makes the tab key go left, right,
    // then left and right again.
    ui::Form f(this, 2);
    f.wide(FramePrestashopWebService);
    f.wide(FrameFixoraWeb);
    f.nextColumn();
    f.wide(FrameSincroOrdini);
    f.wide(frequenza);
}

// Holds the three boxes of a password change and two switches about operators. The constructor
// compares nothing: the old, new and repeated passwords are only collected in their boxes.
SchedaPassword::SchedaPassword(QWidget* parent) : QWidget(parent)
{
    ui::Form f(this);
    f.note(QStringLiteral("Password di accesso alle funzioni riservate (statistiche costi e "
                          "ricavi, gestione utenti, categorie apparecchi, ecc.)"));
    // The 20 is the width of the box on screen, while the 0 is the argument for its length limit.
    // The three boxes share both numbers, so that the same password looks alike in each.
    txtVecchiaPwd
        = f.row(QStringLiteral("Vecchia password:"), ui::sized(mascherata(this, QStringLiteral("txtVecchiaPwd"), 0), 20));
    txtNuovaPwd = f.row(QStringLiteral("Nuova password:"), ui::sized(mascherata(this, QStringLiteral("txtNuovaPwd"), 0), 20));
    txtConfermaPwd = ui::sized(mascherata(this, QStringLiteral("txtConfermaPwd"), 0), 20);
    // Created right after the repeated password and placed on its row, so the tab key reaches it
    // once all three boxes have been visited.
    cmdCambia = ui::button(this, QStringLiteral("cmdCambia"), QStringLiteral("Cambia"));
    f.row(QStringLiteral("Riscrivi la nuova password:"), txtConfermaPwd, {cmdCambia});
    chkGestioneOperatori = f.wide(ui::checkBox(this, QStringLiteral("chkGestioneOperatori"),
        QStringLiteral("Gestione accesso e tracciatura schede inserite da parte di tecnici/operatori")));
    chkAuthUserPerAction = f.wide(ui::checkBox(this, QStringLiteral("chkAuthUserPerAction"),
        QStringLiteral("Gli Utenti devono Identificarsi con la Password durante l'Operatività")));
}

// Joins the editable grid of list columns, the arrows that go with it and the look of the list:
// its font size and the two highlights by age.
SchedaColonne::SchedaColonne(QWidget* parent) : QWidget(parent)
{
    FGC = new ui::Grid(this);
    FGC->setObjectName(QStringLiteral("FGC"));
    // Cells have to accept input, because this grid is used for changing the columns and not just
    // for showing them.
    FGC->setEditable(true);
    // The arrows get a container of their own, so that both count as one item beside the grid and
    // stay together.
    auto* spostamenti = new QWidget(this);
    cmdRowUp = pulsanteFigura(spostamenti, QStringLiteral("cmdRowUp"), QStyle::SP_ArrowUp);
    cmdRowDown = pulsanteFigura(spostamenti, QStringLiteral("cmdRowDown"), QStyle::SP_ArrowDown);
    ui::Form su(spostamenti);
    su.layout()->setContentsMargins(0, 0, 0, 0);
    su.row(QString(), cmdRowUp);
    su.row(QString(), cmdRowDown);

    // Four characters are enough for a size with two decimals below ten, such as "8,25", or with
    // one above, such as "12,5".
    txtDimFontElencoSchede = ui::sized(numerica(this, QStringLiteral("txtDimFontElencoSchede"), 4), 4, ui::Content::Number);

    Frame2 = riquadro(this, QStringLiteral("Frame2"), QStringLiteral("Evidenzia Apparecchi "));
    // Both day boxes are created before both colour buttons, so the tab key goes through the two
    // numbers first and then the two colours.
    txtEvidEntrataGG1 = ui::sized(ui::box(Frame2, QStringLiteral("txtEvidEntrataGG1"), 4), 4, ui::Content::Number);
    txtEvidEntrataGG2 = ui::sized(ui::box(Frame2, QStringLiteral("txtEvidEntrataGG2"), 4), 4, ui::Content::Number);
    cmdSelColEvidEntrataGG1 = ui::button(Frame2, QStringLiteral("cmdSelColEvidEntrataGG1"), QStringLiteral("Colore 1"));
    cmdSelColEvidEntrataGG2 = ui::button(Frame2, QStringLiteral("cmdSelColEvidEntrataGG2"), QStringLiteral("Colore 2"));
    ui::Form evidenzia(Frame2);
    evidenzia.note(QStringLiteral("Mette in risalto gli apparecchi dopo un certo numero di giorni dall'entrata"));
    // Each pair ties a number of days to its colour button, and one loop gives both rows the same
    // wording. The caption names 999 as the value that turns a highlight off, which fits in the
    // four characters of the box.
    for (auto [giorni, colore] :
        {std::pair{txtEvidEntrataGG1, cmdSelColEvidEntrataGG1}, std::pair{txtEvidEntrataGG2, cmdSelColEvidEntrataGG2}})
        evidenzia.rowOf(QStringLiteral("Se > di"),
            {giorni, ui::caption(Frame2, QStringLiteral("giorni, colora di ")), colore,
                ui::caption(Frame2, QStringLiteral("( 999 per disattivare )"))});

    // The grid takes the page, its two arrows beside it; the font and the highlight under it.
    ui::Form f(this, 2);
    // Spans both columns and comes before them, so the heading stands above the grid and the
    // arrows alike.
    f.across(etichetta(this, QStringLiteral("Colonne di dati nell'elenco schede")));
    f.wide(FGC);
    f.row(QStringLiteral("Dimensione font colonne"), txtDimFontElencoSchede);
    f.wide(Frame2);
    f.nextColumn();
    // A form column takes two columns of the grid layout, caption and field. The arrows are in the
    // second form column, hence in layout column 3, counted from zero; another form column before
    // them would change that number.
    f.wide(spostamenti);
    // The arrows' column keeps its width: the grid takes the rest.
    f.layout()->setColumnStretch(3, 0);
}

// The two gateways have the same structure: a tick to use them, the account data and a button with
// a label for the remaining credit. This constructor doesn't tie the two ticks together, and check
// boxes don't exclude each other as radio buttons do.
SchedaSms::SchedaSms(QWidget* parent) : QWidget(parent)
{
    Frame3 = riquadro(this, QStringLiteral("Frame3"), QStringLiteral("SMS InfoBip (sistema più affidabile)"));
    ui::Form ib(Frame3);
    chkSMSUsaInfoBip = ib.wide(ui::checkBox(
        Frame3, QStringLiteral("chkSMSUsaInfoBip"), QStringLiteral("Utilizza SMS InfoBip come sistema di Invio Avvisi SMS")));
    // Eleven characters is the usual limit for a sender name made of letters in an SMS. The
    // fixture's "Officina'1" takes ten of them.
    txtMittenteInfoBip = ib.row(QStringLiteral("Nome Mittente (max 11 caratteri)"),
        ui::sized(ui::box(Frame3, QStringLiteral("txtMittenteInfoBip"), 11), 11));
    txtUsernameInfoBip
        = ib.row(QStringLiteral("User name"), ui::sized(ui::box(Frame3, QStringLiteral("txtUsernameInfoBip"), 30), 30));
    txtPasswordInfoBip
        = ib.row(QStringLiteral("Password"), ui::sized(mascherata(Frame3, QStringLiteral("txtPasswordInfoBip"), 30), 30));
    cmdControllaCreditiInfoBip = ui::button(Frame3, QStringLiteral("cmdControllaCreditiInfoBip"), QStringLiteral("Controlla"));
    cmdControllaCreditiInfoBip->setToolTip(QStringLiteral("Controlla il numero di SMS ancora disponibili"));
    lblCreditiDisponibiliInfoBip = etichetta(Frame3, QStringLiteral("Crediti: "), QStringLiteral("lblCreditiDisponibiliInfoBip"));
    // The label starts with just "Crediti: ", and expanding lets it take the rest of the row, so
    // the answer has room when it is added.
    lblCreditiDisponibiliInfoBip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ib.rowOf(QStringLiteral("Controlla il numero di SMS ancora disponibili"),
        {cmdControllaCreditiInfoBip, lblCreditiDisponibiliInfoBip});
    lblAcquistoSMS = ib.wide(etichetta(Frame3, QString(), QStringLiteral("lblAcquistoSMS")));
    // Fixed as rich text, so Qt doesn't guess the format from the content. Whatever is set here is
    // read as markup, and a literal "<" or "&" must be escaped.
    lblAcquistoSMS->setTextFormat(Qt::RichText);

    FrameClickatell
        = riquadro(this, QStringLiteral("FrameClickatell"), QStringLiteral("Clickatell (mantenuto solo per compatibilità)"));
    ui::Form ck(FrameClickatell);
    chkClickatell = ck.wide(ui::checkBox(FrameClickatell, QStringLiteral("chkClickatell"),
        QStringLiteral("Utilizza Clickatell come sistema di Invio Avvisi SMS")));
    txtsmsUserName
        = ck.row(QStringLiteral("User name"), ui::sized(ui::box(FrameClickatell, QStringLiteral("txtsmsUserName"), 30), 30));
    txtsmsPassword
        = ck.row(QStringLiteral("Password"), ui::sized(mascherata(FrameClickatell, QStringLiteral("txtsmsPassword"), 30), 30));
    txtsmsAPIID = ck.row(QStringLiteral("API ID"), ui::sized(ui::box(FrameClickatell, QStringLiteral("txtsmsAPIID"), 30), 30));
    // The limit is wider than the eleven characters of the other gateway's sender, since a full
    // number such as "+393331234567" already takes thirteen.
    txtsmsFromNumber
        = ck.row(QStringLiteral("Sender ID"), ui::sized(ui::box(FrameClickatell, QStringLiteral("txtsmsFromNumber"), 30), 30));
    cmdCheckBalance = ui::button(FrameClickatell, QStringLiteral("cmdCheckBalance"), QStringLiteral("Controlla"));
    cmdCheckBalance->setToolTip(QStringLiteral("Controlla i crediti ancora disponibili"));
    lblNumeroCrediti = etichetta(FrameClickatell, QStringLiteral("Crediti: "), QStringLiteral("lblNumeroCrediti"));
    lblNumeroCrediti->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ck.rowOf(QStringLiteral("Controlla i crediti ancora disponibili"), {cmdCheckBalance, lblNumeroCrediti});

    // Its parent is the page and not one of the frames, because the warning concerns the sender
    // field of both gateways.
    LabelAvvisoUtilizzoMittente = etichetta(this,
        QStringLiteral("NOTA BENE: nonostante sia possibile scrivere qualsiasi cosa nel campo mittente sms, è utile ricordare "
                       "che tutti gli sms verranno archiviati, e nel caso venga fatto abuso della funzione di modifica del "
                       "mittente, il nome dell'intestatario dell'account sarà individuabile in qualsiasi momento per essere "
                       "comunicato all'autorità giudiziaria. Pertanto vi invitiamo a non utilizzare nomi ben noti come ad "
                       "esempio: istituzioni, enti, aziende terze, terze persone, ecc. In breve utilizzate nomi "
                       "personalizzati in maniera responsabile."),
        QStringLiteral("LabelAvvisoUtilizzoMittente"));

    // The two gateways side by side, the warning on the sender under both.
    ui::Form f(this, 2);
    f.wide(Frame3);
    f.nextColumn();
    f.wide(FrameClickatell);
    // Called after both columns are filled, which puts the warning below the taller of the two.
    f.across(LabelAvvisoUtilizzoMittente);
}

// The numbering of the transport documents comes first, then the picture for their heading.
// Controls are created and placed one after the other, so the tab order is simply the order on the
// page.
SchedaDdt::SchedaDdt(QWidget* parent) : QWidget(parent)
{
    ui::Form f(this);
    // One character is the most that can be entered, while the box is drawn two wide, so that a
    // broad capital letter isn't cut off.
    txtSiglaDDT = ui::sized(ui::box(this, QStringLiteral("txtSiglaDDT"), 1), 2, ui::Content::Code);
    txtSiglaDDT->setAlignment(Qt::AlignCenter);
    f.row(QStringLiteral("Sigla per numerazione DDT"), txtSiglaDDT);
    // As long as the column's numbers (32 bits): the transport program stores year-and-sequence
    // numbers such as 2026001 here.
    txtUltNumDDT = f.row(QStringLiteral("Ultimo numero DDT emesso"),
        ui::sized(numerica(this, QStringLiteral("txtUltNumDDT"), CifreContatore), CifreContatore, ui::Content::Number));
    f.note(QStringLiteral("Intestazione modulo DDT. Dimensioni 800x150 dpi."));
    txtFileIntestazioneDDT = ui::box(this, QStringLiteral("txtFileIntestazioneDDT"));
    cmdCercaIntDDT = ui::button(this, QStringLiteral("cmdCercaIntDDT"), QStringLiteral("&S&foglia"));
    cmdNoIntestazione = ui::button(this, QStringLiteral("cmdNoIntestazione"), QStringLiteral("No Intestazione"));
    // The caption is empty because the note just above already says what the file is for.
    f.row(QString(), txtFileIntestazioneDDT, {cmdCercaIntDDT, cmdNoIntestazione});
}

SchedaMessaggi::SchedaMessaggi(QWidget* parent) : QWidget(parent)
{
    // 160 characters is what a single SMS holds in the standard GSM alphabet. The four areas are
    // created in the order SMS, end customer, client, service centre, so the tab key reads across
    // the two columns that are filled further down.
    txtMessaggioPredefSMS = area(this, QStringLiteral("txtMessaggioPredefSMS"), 160);
    // The limit applies to the template as typed. Placeholders such as [Marca] or [Modello] count
    // by their own length, not by that of the text that replaces them.
    txtDefaultEmailCliente = area(this, QStringLiteral("txtDefaultEmailCliente"), 8192);
    txtDefaultEmailCommittente = area(this, QStringLiteral("txtDefaultEmailCommittente"), 8192);
    txtDefaultEmailCentroAss = area(this, QStringLiteral("txtDefaultEmailCentroAss"), 8192);
    // A container joins the help button and its text, so both can be placed as one item under the
    // two columns.
    auto* aiuto = new QWidget(this);
    cmdHelp1 = pulsanteFigura(aiuto, QStringLiteral("cmdHelp1"), QStyle::SP_MessageBoxQuestion);
    ui::Form a(aiuto);
    a.layout()->setContentsMargins(0, 0, 0, 0);
    a.rowOf(QString(),
        {cmdHelp1,
            ui::caption(aiuto,
                QStringLiteral("I modelli delle e-mail si trovano nel menu File della finestra principale, in Parametri "
                               "Posta."))});

    // Four messages in two columns, each under its caption.
    ui::Form f(this, 2);
    f.wide(etichetta(this, QStringLiteral("Messaggio SMS predefinito di avviso al cliente")));
    f.wide(txtMessaggioPredefSMS);
    f.wide(etichetta(this, QStringLiteral("Messaggio E-mail predefinito di avviso al Committente")));
    f.wide(txtDefaultEmailCommittente);
    // The calls before this one fill the left column with the SMS and the client's message; those
    // after it fill the right column with the other two.
    f.nextColumn();
    f.wide(etichetta(this, QStringLiteral("Messaggio E-mail predefinito di avviso al cliente finale")));
    f.wide(txtDefaultEmailCliente);
    f.wide(etichetta(this, QStringLiteral("Messaggio E-mail predefinito di avviso al Centro Assistenza")));
    f.wide(txtDefaultEmailCentroAss);
    f.across(aiuto);
}

// Collects paper size, printer, fixed text and barcode for the labels, each in a frame with its
// own form. The frames are created left, right, left, right, so the tab key crosses the page row
// by row although the columns are filled one after the other.
SchedaEtichette::SchedaEtichette(QWidget* parent) : QWidget(parent)
{
    FrameMisuraEtichette = riquadro(this, QStringLiteral("FrameMisuraEtichette"), QStringLiteral("Carta - Dimensioni in mm"));
    ui::Form misura(FrameMisuraEtichette);
    // Three characters limit width and height to 999 mm; the fixture's label of 62 by 29 needs
    // two.
    txtEtichLarghezza = misura.row(QStringLiteral("Larghezza"),
        ui::sized(numerica(FrameMisuraEtichette, QStringLiteral("txtEtichLarghezza"), 3), 3, ui::Content::Number));
    txtEtichAltezza = misura.row(QStringLiteral("Altezza"),
        ui::sized(numerica(FrameMisuraEtichette, QStringLiteral("txtEtichAltezza"), 3), 3, ui::Content::Number));
    cboOrientamento = misura.row(
        QStringLiteral("Orientamento"), ui::sized(ui::list(FrameMisuraEtichette, QStringLiteral("cboOrientamento")), 12));
    // The fixture stores the orientation as the word "Orizzontale" and not as a number. Rewording
    // an entry would therefore leave values already stored without a matching one.
    cboOrientamento->addItems({QStringLiteral("Verticale"), QStringLiteral("Orizzontale")});
    // Qt selects the first entry when items are added to an empty list. Going back to -1 leaves
    // the orientation unset, so "Verticale" isn't taken for a choice that nobody made.
    cboOrientamento->setCurrentIndex(-1);

    FrameEtichStampante = riquadro(this, QStringLiteral("FrameEtichStampante"), QStringLiteral("Stampante predefinita"));
    // The temporary form is used for its single row, and row returns the list that goes into the
    // member. The printers are not added here.
    cboBarcodePrinter = ui::Form(FrameEtichStampante)
                            .row(QStringLiteral("Stampante"),
                                ui::sized(ui::list(FrameEtichStampante, QStringLiteral("cboBarcodePrinter")), 40));

    FrameEtichTestoDefault
        = riquadro(this, QStringLiteral("FrameEtichTestoDefault"), QStringLiteral("Riga con testo predefinito"));
    txtEtichTestoPredefinito
        = ui::Form(FrameEtichTestoDefault)
              .row(QStringLiteral("Testo"),
                  ui::sized(ui::box(FrameEtichTestoDefault, QStringLiteral("txtEtichTestoPredefinito"), 30), 30));

    FrameMatriceBarCode = riquadro(this, QStringLiteral("FrameMatriceBarCode"), QStringLiteral("Codice a barre"));
    ui::Form codice(FrameMatriceBarCode);
    // Seven characters hold a pattern such as "FX00000" exactly. It is treated as a code because
    // letters are allowed, while the counter on the next row, also seven long, is sized and
    // aligned as a number.
    txtMatriceBarCode = codice.row(QStringLiteral("Matrice"),
        ui::sized(ui::box(FrameMatriceBarCode, QStringLiteral("txtMatriceBarCode"), 7), 7, ui::Content::Code));
    txtContatoreBarCode = codice.row(QStringLiteral("Contatore"),
        ui::sized(numerica(FrameMatriceBarCode, QStringLiteral("txtContatoreBarCode"), 7), 7, ui::Content::Number));

    // The paper and its text on the left, the printer and the barcode on the right.
    ui::Form f(this, 2);
    f.wide(FrameMisuraEtichette);
    f.wide(FrameEtichTestoDefault);
    f.nextColumn();
    f.wide(FrameEtichStampante);
    f.wide(FrameMatriceBarCode);
}

} // namespace fx::settings
