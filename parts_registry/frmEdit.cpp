/*
 * Runs the window that shows, edits and saves one article. The constructor only builds the
 * controls; the first showEvent opens cn_, fills the lists, loads the record and sets letto_,
 * without which Salva and F5 do nothing. Loaded values reach the boxes through ui::mostraLetto
 * where the raw value is known, and cmdSalva_Click sends the untouched ones back as read and
 * parses the rest. Prices are stored without VAT, while the check box decides how the boxes show
 * them. Every way of closing passes through done, which closes the connection.
 */
#include "parts_registry/frmEdit.h"

#include "components/lookup/ZoomGenerale.h"
#include "components/utilfunctions/UtilFunctions.h"
#include "parts_registry/Articoli.h"
#include "parts_registry/Elenco.h"
#include "parts_registry/Giacenza.h"
#include "parts_registry/Iva.h"
#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ValoriLetti.h"
#include "shared/programma/Errori.h"
#include "shared/programma/clsEnhTextBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace fx::registry {

namespace {

const QString Attenzione = QStringLiteral("Attenzione");
const QString TestoIvaEsclusa = QStringLiteral("Inserimento/Visualizzazione Prezzi IVA ESCLUSA");
const QString TestoIvaInclusa = QStringLiteral("Inserimento/Visualizzazione Prezzi IVA INCLUSA");
const QString MessaggioIvaEsclusa = QStringLiteral("Tutti i Prezzi Visualizzati e/o Inseriti vengono considerati IVA ESCLUSA");
const QString MessaggioIvaInclusa = QStringLiteral("Tutti i Prezzi Visualizzati e/o Inseriti vengono considerati IVA INCLUSA");

void sfondo(QLineEdit* b, std::uint32_t rgb)
{
    QPalette p = b->palette();
    // An OLE colour keeps red in its lowest byte, so 0xC0E0FF reads from the right as 255, 224,
    // 192.
    p.setColor(QPalette::Base, ui::fromOleColor(rgb));
    b->setPalette(p);
}

// Turns an unreadable box into an error that names the box and quotes its text. The callers run
// inside frame::Intercetta, so the throw abandons the whole action rather than letting it go on
// with a zero.
[[noreturn]] void nonNumero(const QLineEdit* b)
{
    throw ComError(ComError::TypeMismatch, QStringLiteral("PezziSchedario"),
        QStringLiteral("Tipo non corrispondente: ") + b->objectName() + QStringLiteral(" = \"") + b->text()
            + QStringLiteral("\""));
}

Currency importo(const QLineEdit* b)
{
    const auto v = italian::parseAmount(b->text());
    if (!v)
        nonNumero(b);
    return *v;
}

double numero(const QLineEdit* b)
{
    const auto v = italian::parseNumber(b->text());
    if (!v)
        nonNumero(b);
    return *v;
}

// With no entry selected the key is 0, since currentData would have nothing to give.
long long idScelto(const QComboBox* c)
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toLongLong();
}

// A key missing from the list leaves the current choice alone. The box then shows the preset
// entry, and CaricaDatiArticolo ties that entry to the stored key so that saving does not replace
// it.
void seleziona(QComboBox* c, long long id)
{
    const int i = c->findData(qlonglong(id));
    if (i >= 0)
        c->setCurrentIndex(i);
}

} // namespace

// Makes the boxes of the prices and also those of the two VAT rates. The starting "0,00" gives
// importo and numero something to read in a box nobody has filled.
QLineEdit* frmEdit::prezzo(QWidget* parent, const QString& nome, const QString& tip)
{
    // Eight digits as typed, shown formatted: "88.888.888,00" takes thirteen characters.
    QLineEdit* b = ui::sized(ui::box(parent, nome, 8), 13, ui::Content::Amount);
    b->setText(QStringLiteral("0,00"));
    b->setToolTip(tip);
    return b;
}

// Builds controls and connections without touching the database; cn_ is opened later, in
// ImpostaFinestra. cn_ is built from the member strConn_, because the parameter has already been
// moved from, so strConn_ must stay declared before cn_.
frmEdit::frmEdit(QString strConn, UtilFunctions& util, long long idRecord, QWidget* parent)
    : QDialog(parent), ID_Record(idRecord), strConn_(std::move(strConn)), util_(util), cn_(strConn_)
{
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(QStringLiteral("Modifica Articolo"));
    setModal(true);

    // The article on the left, its stock figures and prices on the right, the notes below.
    ui::Form f(this);
    ui::Form colonne = f.block(2);
    ui::Form articolo = colonne.block();
    colonne.nextColumn();
    ui::Form prezzi = colonne.block();

    txtCodice = articolo.row(QStringLiteral("Codice Articolo"), ui::sized(ui::box(this, QStringLiteral("txtCodice"), 30), 30));
    txtCodice->setToolTip(QStringLiteral("Per cambiare un codice articolo gi\u00e0 memorizzato, premere F5 stando sul campo"));
    txtCodBarre = articolo.row(QStringLiteral("Codice a Barre"), ui::sized(ui::box(this, QStringLiteral("txtCodBarre"), 20), 20));
    txtDescrizione = articolo.row(QStringLiteral("Descrizione"), ui::box(this, QStringLiteral("txtDescrizione"), 255));
    txtPosizioneMagazzino
        = articolo.row(QStringLiteral("Posizione in Magazzino"), ui::box(this, QStringLiteral("txtPosizioneMagazzino"), 50));
    cboTipoApparecchio = articolo.row(
        QStringLiteral("Categoria di Appartenenza"), ui::atMost(ui::list(this, QStringLiteral("cboTipoApparecchio")), 30));
    cboMarca = articolo.row(QStringLiteral("Marca"), ui::atMost(ui::list(this, QStringLiteral("cboMarca")), 30));
    txtScortaMin = prezzi.row(
        QStringLiteral("Scorta Min."), ui::sized(ui::box(this, QStringLiteral("txtScortaMin"), 8), 8, ui::Content::Number));
    txtScortaMin->setText(QStringLiteral("1"));
    txtAliqIvaAcquisto
        = prezzi.row(QStringLiteral("Aliq. IVA Acquisto"), prezzo(this, QStringLiteral("txtAliqIvaAcquisto"), QString()));
    txtAliqIvaVendita
        = prezzi.row(QStringLiteral("Aliq. IVA Vendita"), prezzo(this, QStringLiteral("txtAliqIvaVendita"), QString()));
    txtPrezzoAcq = prezzi.row(QStringLiteral("Prezzo Acq."),
        prezzo(this, QStringLiteral("txtPrezzoAcq"), QStringLiteral("Prezzo di Acquisto Abituale")));
    txtPrezzoUltAcq = prezzi.row(QStringLiteral("Prezzo Ultimo"),
        prezzo(this, QStringLiteral("txtPrezzoUltAcq"), QStringLiteral("Prezzo Ultimo di Acquisto")));
    ui::Form listini = prezzi.group(QStringLiteral("FrameListini"),
        QStringLiteral("Listini di Vendita (il listino 1 \u00e8 il prezzo predefinito per il pubblico)"), 2);
    // The column break before index 3 puts lists 1 to 3 on the left and 4 and 5 on the right. The
    // index counts from 0, while captions and object names count from 1.
    for (int i = 0; i < 5; ++i) {
        if (i == 3)
            listini.nextColumn();
        txtPrzList[i] = listini.row(QStringLiteral("Listino %1").arg(i + 1),
            prezzo(this, QStringLiteral("txtPrzList%1").arg(i + 1), QStringLiteral("Prezzo di Vendita")));
    }
    txtAnnotazioni = f.row(QStringLiteral("Annotazioni"), ui::sized(ui::textArea(this, QStringLiteral("txtAnnotazioni")), 4));
    txtAnnotazioni->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::setMaxLength(txtAnnotazioni, 255);

    cmdSalva = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    // How the prices are typed, below the prices it changes.
    chkInserisciPrezziIvati = ui::checkBox(this, QStringLiteral("chkInserisciPrezziIvati"), TestoIvaEsclusa);
    LabelMessagioIvaPrezzi = new QLabel(MessaggioIvaEsclusa, this);
    LabelMessagioIvaPrezzi->setObjectName(QStringLiteral("LabelMessagioIvaPrezzi"));
    LabelMessagioIvaPrezzi->setWordWrap(true);
    prezzi.wide(chkInserisciPrezziIvati);
    prezzi.wide(LabelMessagioIvaPrezzi);

    txtGiacenza = ui::box(this, QStringLiteral("txtGiacenza"));
    // The stock is a sum of movement lines, so it is shown here and not read back by the save.
    // Click focus keeps it out of the Tab order while its text can still be selected.
    txtGiacenza->setReadOnly(true);
    txtGiacenza->setFocusPolicy(Qt::ClickFocus);
    QFont grassetto = txtGiacenza->font();
    grassetto.setBold(true);
    txtGiacenza->setFont(grassetto);
    ui::sized(txtGiacenza, 8, ui::Content::Number);
    txtGiacenza->setText(QStringLiteral("0"));
    articolo.row(QStringLiteral("Giacenza"), txtGiacenza);
    txtDesFornitore = ui::sized(ui::box(this, QStringLiteral("txtDesFornitore")), 40);
    txtDesFornitore->setReadOnly(true);
    sfondo(txtDesFornitore, 0xC0E0FF); // RGB 255, 224, 192
    txtID_Fornitore = ui::sized(ui::box(this, QStringLiteral("txtID_Fornitore"), 10), 10, ui::Content::Number);
    // The key is not typed: it changes through the supplier search or through the delete handler
    // set below, and both keep the name beside it in step.
    txtID_Fornitore->setReadOnly(true);
    txtID_Fornitore->setText(QStringLiteral("0"));
    sfondo(txtID_Fornitore, 0xC0FFC0); // RGB 192, 255, 192
    cmdCercaFornitore = ui::button(this, QStringLiteral("cmdCercaFornitore"), QString());
    cmdCercaFornitore->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    articolo.row(QStringLiteral("Ultimo Fornitore"), txtID_Fornitore, {txtDesFornitore, cmdCercaFornitore});
    f.buttons({cmdSalva, cmdChiudi});

    // Lets eventFilter see the keys of this box before the box does, which is how F5 is caught.
    txtCodice->installEventFilter(this);
    // Deleting puts back "0" rather than an empty text, because "0" is what CaricaDatiArticolo
    // compares with to know that there is no supplier.
    ui::emptiedByDelete(txtID_Fornitore, [this] {
        txtID_Fornitore->setText(QStringLiteral("0"));
        txtDesFornitore->clear();
    });
    connect(cmdSalva, &QPushButton::clicked, this, [this] { cmdSalva_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { cmdChiudi_Click(); });
    // Uses clicked, not toggled: clicked is not emitted when code calls setChecked, so prices are
    // converted only when the box is operated as a button.
    connect(chkInserisciPrezziIvati, &QCheckBox::clicked, this, [this] { frame::Intercetta([&] { CambiaModoPrezzi(); }); });
    connect(cmdCercaFornitore, &QPushButton::clicked, this, [this] { cmdCercaFornitore_Click(); });
    ui::resizeTwips(this, 9800, 7200);
}

frmEdit::~frmEdit() = default;

// Qt calls this each time the window is shown, and caricato_ keeps a later showing from loading
// over what was typed. The flag is set before the load, so a failed load is not tried again. The
// result kept in letto_ is what the save and the code change check.
void frmEdit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (caricato_)
        return;
    caricato_ = true;
    letto_ = frame::CaricaOChiudi(*this, [&] {
        // Must come first: it opens the connection and fills the lists in which CaricaDatiArticolo
        // then selects.
        ImpostaFinestra();
        CaricaDatiArticolo();
    });
    ui::centreOnScreen(this);
}

// Opens the connection and prepares what the load depends on: the box wrappers, the two lists and
// the default VAT rates. The wrappers are attached before any article text is set.
void frmEdit::ImpostaFinestra()
{
    cn_.open();
    txtCodiceW_ = new frame::clsEnhTextBox(this);
    txtCodiceW_->SetProp(txtCodice, QString(), true, false);
    connect(txtCodiceW_, &frame::clsEnhTextBox::Changed, this, [this] { txtCodiceW_Changed(); });
    std::vector<std::pair<QLineEdit*, const char*>> numeri{{txtAliqIvaAcquisto, "#,##0.0"}, {txtAliqIvaVendita, "#,##0.0"},
        {txtPrezzoAcq, "#,##0.00"}, {txtPrezzoUltAcq, "#,##0.00"}};
    for (QLineEdit* b : txtPrzList) numeri.emplace_back(b, "#,##0.00");
    // Rates get a mask with one decimal, amounts one with two; otherwise the nine boxes are set up
    // alike.
    for (const auto& [casella, maschera] : numeri) {
        auto* w = new frame::clsEnhTextBox(this);
        w->SetProp(casella, QStringLiteral("Numero"), true, true);
        w->setFormatta(true);
        w->maskFormatCurrency = QString::fromLatin1(maschera);
        numeriW_.push_back(w);
    }
    CaricaComboTipi();
    CaricaComboMarche();
    // Read at every opening but shown only for a new article; a stored one brings its own rates.
    const AliquotePredefinite a = aliquotePredefinite(*cn_);
    aliqAcquistoPredef_ = a.acquisto;
    aliqVenditaPredef_ = a.vendita;
}

// Preselects "Cellulare", matched exactly and with case, or else the first entry. A new article
// starts from this choice, while for a stored one seleziona replaces it when its key is in the
// list.
void frmEdit::CaricaComboTipi()
{
    auto rs = cn_->openRecordset(sqlTipiApparecchi());
    ui::fillCodeList(cboTipoApparecchio, *rs);
    const int cellulare = cboTipoApparecchio->findText(QStringLiteral("Cellulare"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (cellulare >= 0)
        cboTipoApparecchio->setCurrentIndex(cellulare);
    else if (cboTipoApparecchio->count() > 0)
        cboTipoApparecchio->setCurrentIndex(0);
}

void frmEdit::CaricaComboMarche()
{
    auto rs = cn_->openRecordset(sqlMarche());
    ui::fillCodeList(cboMarca, *rs, NonSpecificato, 0);
    // The first entry is the preset, and it stays selected when the stored brand is not in the
    // list.
    cboMarca->setCurrentIndex(0);
}

// Fills the window from the record in ID_Record. A new article (0) gets only the default rates and
// returns, so its code stays editable and its stock shows 0. For a stored one the numeric boxes go
// through mostra, which remembers the raw values, and the stock and the check for movements then
// use the code just shown.
void frmEdit::CaricaDatiArticolo()
{
    if (ID_Record == 0) {
        txtAliqIvaAcquisto->setText(italian::format(aliqAcquistoPredef_, QStringLiteral("#0.0")));
        txtAliqIvaVendita->setText(italian::format(aliqVenditaPredef_, QStringLiteral("#0.0")));
        return;
    }
    if (const std::optional<Articolo> a = caricaArticolo(*cn_, ID_Record)) {
        txtCodice->setText(a->codice);
        txtDescrizione->setText(a->descrizione);
        txtPosizioneMagazzino->setText(a->posizioneMagazzino);
        txtAnnotazioni->setPlainText(a->annotazioni);
        txtCodBarre->setText(a->codBarre);
        // From here on the column names are keys into letti, and cmdSalva_Click files the
        // untouched values under the same names, so the two must stay equal.
        mostra(txtScortaMin, *a, QStringLiteral("ScortaMin"), QString::number(a->scortaMin));
        mostra(txtID_Fornitore, *a, QStringLiteral("ID_Fornitore"), QString::number(a->idFornitore));
        const QString maschera = QStringLiteral("#,##0.00");
        mostra(txtPrezzoAcq, *a, QStringLiteral("PrezzoAcq"), italian::format(a->prezzoAcq, maschera));
        mostra(txtPrezzoUltAcq, *a, QStringLiteral("PrezzoUltAcq"), italian::format(a->prezzoUltAcq, maschera));
        for (int i = 0; i < 5; ++i)
            mostra(txtPrzList[i], *a, QStringLiteral("PrzList%1").arg(i + 1), italian::format(a->przList[size_t(i)], maschera));
        mostra(txtAliqIvaAcquisto, *a, QStringLiteral("AliqIvaAcquisto"),
            italian::format(a->aliqIvaAcquisto, QStringLiteral("#0.0")));
        mostra(
            txtAliqIvaVendita, *a, QStringLiteral("AliqIvaVendita"), italian::format(a->aliqIvaVendita, QStringLiteral("#0.0")));
        seleziona(cboTipoApparecchio, a->idTipoApparecchio);
        seleziona(cboMarca, a->idMarca);
        // The choice shown stands for the key stored, which may be none of the list's (an older
        // release's text): kept while the choice is.
        for (const auto& [lista, colonna] : {std::pair{cboTipoApparecchio, QStringLiteral("ID_TipoApparecchio")},
                 std::pair{cboMarca, QStringLiteral("ID_Marca")}})
            if (const auto it = a->letti.find(colonna); it != a->letti.end())
                ui::mostraLetto(lista, it->second, lista->currentText());
    }
    const QString codice = txtCodice->text();
    txtGiacenza->setText(QString::number(Giacenza(*cn_, codice)));
    // The article holds only the supplier's key, so the name is looked up each time; a key without
    // a supplier leaves the name empty.
    if (txtID_Fornitore->text() != QLatin1String("0"))
        txtDesFornitore->setText(ragioneSocialeFornitore(*cn_, keyOfTag(txtID_Fornitore->text())).value_or(QString()));
    // Lines name the article by its code: only F5 changes it, lines and all.
    if (haMovimenti(*cn_, codice))
        txtCodice->setReadOnly(true);
}

// Shows a column and, when letti holds its raw value, ties that value to the box. A price stored
// as 10,1234 appears with two decimals; the tie is what lets an untouched box save 10,1234 again
// instead of the shorter text. A column absent from letti is shown as plain text, and the save
// then parses it.
void frmEdit::mostra(QLineEdit* casella, const Articolo& a, const QString& colonna, const QString& testo)
{
    const auto it = a.letti.find(colonna);
    if (it == a.letti.end()) {
        casella->setText(testo);
        return;
    }
    // What is no number (an older release's text or blob) shows as it is.
    const Value& v = it->second;
    // Numbers and missing values use the formatted testo; anything else is shown through
    // italian::text.
    ui::mostraLetto(casella, v, v.isNumeric() || v.isMissing() ? testo : italian::text(v));
}

// The box is both source and target, so a second call in a row would add the tax twice.
// convertiPrezzi calls this once per box at each change of mode.
void frmEdit::AggiungiIva(QLineEdit* casella, double aliquota)
{
    casella->setText(italian::format(registry::AggiungiIva(importo(casella), aliquota), QStringLiteral("#0.00")));
}

// Works on the amount shown, at the rate passed in: 12,19 at 22 becomes 9,99.
void frmEdit::ScorporaIva(QLineEdit* casella, double aliquota)
{
    casella->setText(italian::format(registry::ScorporaIva(importo(casella), aliquota), QStringLiteral("#0.00")));
}

// Converts the seven price boxes in place, adding VAT when aggiungi is true and taking it off when
// false. The rates come from their own boxes as they stand now, not from the stored article.
void frmEdit::convertiPrezzi(bool aggiungi)
{
    const double acquisto = numero(txtAliqIvaAcquisto);
    const double vendita = numero(txtAliqIvaVendita);
    // The two purchase prices take the purchase rate, the five sales lists the sales rate.
    std::vector<std::pair<QLineEdit*, double>> caselle{{txtPrezzoAcq, acquisto}, {txtPrezzoUltAcq, acquisto}};
    for (QLineEdit* b : txtPrzList) caselle.emplace_back(b, vendita);
    // Every box is read before any is written: a box that is no number changes nothing.
    for (const auto& c : caselle) importo(c.first);
    for (const auto& [casella, aliquota] : caselle) {
        if (aggiungi)
            AggiungiIva(casella, aliquota);
        else
            ScorporaIva(casella, aliquota);
    }
}

void frmEdit::CambiaModoPrezzi()
{
    // The click has already changed the check box, so this is the new mode, and the boxes still
    // hold prices in the previous one.
    const bool ivati = chkInserisciPrezziIvati->isChecked();
    chkInserisciPrezziIvati->setText(ivati ? TestoIvaInclusa : TestoIvaEsclusa);
    LabelMessagioIvaPrezzi->setText(ivati ? MessaggioIvaInclusa : MessaggioIvaEsclusa);
    convertiPrezzi(ivati);
}

// Collects the boxes into an Articolo, saves it and closes the window only if the save succeeded.
// accept() runs after Intercetta has returned, so an error thrown inside leaves salvato false and
// the window open with the typed text still there.
void frmEdit::cmdSalva_Click()
{
    bool salvato = false;
    // Nothing it did not load is written (its window is closing).
    if (!letto_)
        return;
    frame::Intercetta([&] {
        Articolo a;
        // A box that still shows what the load showed writes back the value read.
        const auto comeLetto = [&](const QWidget* b, const QString& colonna) {
            // Besides giving the answer, this files the read value under its column in comeLetti.
            // The callers then leave the matching plain field at a placeholder, so the value to
            // keep is the one in comeLetti.
            const std::optional<Value> v = ui::lettoIntatto(b);
            if (v)
                a.comeLetti[colonna] = *v;
            return v.has_value();
        };
        // ScortaMin is a Long: digits alone, within its range.
        const std::optional<long long> scorta = comeLetto(txtScortaMin, QStringLiteral("ScortaMin"))
            ? std::optional<long long>(0)
            : tryWholeNumber(txtScortaMin->text(), WholeNumberRule::within<qint32>());
        // An untouched box stands in with 0 and passes, so a stored value that is no number does
        // not block the save. Typed text must fit a qint32; otherwise the method returns here,
        // before anything is written.
        if (!scorta) {
            ui::MsgBox(QStringLiteral("La Scorta Min. deve essere un numero intero"), ui::OkOnly, Attenzione);
            txtScortaMin->setFocus();
            return;
        }
        a.codice = txtCodice->text();
        a.codBarre = txtCodBarre->text();
        a.descrizione = txtDescrizione->text();
        a.posizioneMagazzino = txtPosizioneMagazzino->text();
        a.annotazioni = txtAnnotazioni->toPlainText();
        if (!comeLetto(txtAliqIvaAcquisto, QStringLiteral("AliqIvaAcquisto")))
            a.aliqIvaAcquisto = numero(txtAliqIvaAcquisto);
        if (!comeLetto(txtAliqIvaVendita, QStringLiteral("AliqIvaVendita")))
            a.aliqIvaVendita = numero(txtAliqIvaVendita);
        // Shown with VAT: stored without it, at the rate the box shows. The boxes stay as typed
        // until the save is done.
        const bool ivati = chkInserisciPrezziIvati->isChecked();
        const auto netto = [&](QLineEdit* b, const QString& colonna, QLineEdit* aliquota) {
            // The empty Currency is only a placeholder, as the value read is already in comeLetti.
            if (comeLetto(b, colonna))
                return Currency();
            // With the VAT mode on, 12,19 typed at 22 is stored as 9,99; with it off the amount
            // goes through as typed.
            return ivati ? registry::ScorporaIva(importo(b), numero(aliquota)) : importo(b);
        };
        a.prezzoAcq = netto(txtPrezzoAcq, QStringLiteral("PrezzoAcq"), txtAliqIvaAcquisto);
        a.prezzoUltAcq = netto(txtPrezzoUltAcq, QStringLiteral("PrezzoUltAcq"), txtAliqIvaAcquisto);
        for (int i = 0; i < 5; ++i)
            a.przList[size_t(i)] = netto(txtPrzList[i], QStringLiteral("PrzList%1").arg(i + 1), txtAliqIvaVendita);
        // The cast loses nothing, because the check above has limited the value to the qint32
        // range.
        a.scortaMin = qint32(*scorta);
        if (!comeLetto(cboMarca, QStringLiteral("ID_Marca")))
            a.idMarca = idScelto(cboMarca);
        if (!comeLetto(cboTipoApparecchio, QStringLiteral("ID_TipoApparecchio")))
            a.idTipoApparecchio = idScelto(cboTipoApparecchio);
        if (!comeLetto(txtID_Fornitore, QStringLiteral("ID_Fornitore")))
            a.idFornitore = keyOfTag(txtID_Fornitore->text());
        // ID_Record 0 asks for a new article; any other value saves over that record.
        const EsitoSalva esito = SalvaArticolo(*cn_, ID_Record, a);
        if (!esito.salvato) {
            // A refusal shows its messages one after another and keeps the window open. The focus
            // moves to the code only when the code is what was left empty.
            for (const QString& m : esito.controllo.messaggi) ui::MsgBox(m, ui::OkOnly, Attenzione);
            if (esito.controllo.codiceVuoto)
                txtCodice->setFocus();
            return;
        }
        // Keeps the ID the save returned, so that after closing the window still tells which
        // article was stored, a new one included.
        ID_Record = esito.id;
        salvato = true;
    });
    if (salvato)
        accept();
}

// Closes without asking about unsaved changes; reject() goes on to done, which closes the
// connection.
void frmEdit::cmdChiudi_Click()
{
    reject();
}

// Lets the user pick a supplier and shows its key and name. Nothing is stored until Salva, and an
// empty choice leaves both boxes as they were.
void frmEdit::cmdCercaFornitore_Click()
{
    frame::Intercetta([&] {
        const QString codice = lookup::scegliCodice(strConn_,
            QStringLiteral("Select ID as Codice, RagioneSociale From TFornitori Order by RagioneSociale"),
            QStringLiteral("Fornitori"));
        if (codice.isEmpty())
            return;
        // The ID of a supplier: a key of a Long column.
        const std::optional<long long> id = tryWholeNumber(codice, WholeNumberRule::within<qint32>());
        // A choice that is no whole number within the qint32 range is dropped without a message.
        if (!id)
            return;
        txtID_Fornitore->setText(QString::number(*id));
        txtDesFornitore->setText(ragioneSocialeFornitore(*cn_, *id).value_or(QString()));
    });
}

// Runs when the wrapper reports a changed code. The form returned by codiceDigitato goes into the
// box before the check, so that is the text shown while the message is up; a refused code then
// gives way to the wrapper's earlier value. The barcode is passed in too, and is overwritten only
// when the answer asks for it.
void frmEdit::txtCodiceW_Changed()
{
    const CodiceDigitato c = codiceDigitato(util_, txtCodice->text(), txtCodBarre->text());
    txtCodice->setText(c.codice);
    if (!c.valido) {
        ui::MsgBox(MsgCodiceSpeciale, ui::OkOnly, Attenzione);
        txtCodice->setText(txtCodiceW_->aOldVal);
        return;
    }
    if (c.copiaInCodBarre)
        txtCodBarre->setText(c.codice);
}

// Changes the code of a stored article at once through cambiaCodice, without waiting for Salva, so
// closing with Chiudi afterwards does not bring the old code back. Other edits in the window stay
// unsaved.
void frmEdit::txtCodice_F5()
{
    // Only a stored article has a code that lines can name.
    if (ID_Record == 0 || !letto_)
        return;
    frame::Intercetta([&] {
        const std::optional<QString> risposta = ui::InputBoxOrCancel(
            QStringLiteral("Inserire il Nuovo Codice Articolo"), QStringLiteral("Cambio Codice"), txtCodice->text());
        // Cancel gives no value and stops here; an empty answer is still a value and goes on to
        // cambiaCodice.
        if (!risposta)
            return;
        const EsitoCambioCodice esito = cambiaCodice(*cn_, util_, ID_Record, *risposta);
        switch (esito.stato) {
        case EsitoCambioCodice::Stato::Invariato:
            return;
        case EsitoCambioCodice::Stato::NonValido:
        case EsitoCambioCodice::Stato::InUso:
            ui::MsgBox(esito.messaggio, ui::OkOnly, Attenzione);
            return;
        case EsitoCambioCodice::Stato::Cambiato:
            // The box must take the new code, because a later Salva writes whatever code it shows.
            txtCodice->setText(esito.codice);
            ui::MsgBox(esito.messaggio, ui::OkOnly, QStringLiteral("Avviso"));
            return;
        }
    });
}

// The filter gets F5 even when movements have made the code box read-only, the very case the key
// is needed for. Returning true consumes the key; every other event goes on to QDialog.
bool frmEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, since only a key event may be treated as a QKeyEvent.
    if (event->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(event)->key();
        if (watched == txtCodice && tasto == Qt::Key_F5) {
            txtCodice_F5();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both accept() and reject() end here. The connection is closed before QDialog::done hides the
// window and emits its signals, so slots on those signals must not count on cn_ being open.
void frmEdit::done(int r)
{
    cn_.close();
    QDialog::done(r);
}

} // namespace fx::registry
