/*
 * Builds a record window from a description, fills it from the database and hands its values back
 * to be saved. The constructor makes one control per field and binds it by name in controlli_; the
 * first show opens the connection and loads the row through anagrafica_. Saving goes the other
 * way: valori() reads the controls, SalvaRecord passes the result to anagrafica_ and takes over
 * the ID it returns. Saving is refused until a load has succeeded, and closing the window by
 * either button ends in done(), which closes the connection.
 */
#include "editors/common/frmEdit.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/programma/AvvioSP.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace fx::editors {

namespace {

Qt::Alignment allineamento(Allineamento a)
{
    switch (a) {
    case Allineamento::Destra:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Allineamento::Centro:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case Allineamento::Sinistra:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A text area that takes at most `lunghezza` characters.
void limita(QPlainTextEdit* area, int lunghezza)
{
    ui::setMaxLength(area, lunghezza);
}

// A box as wide as the text it takes: short codes, numbers and postcodes narrow, in the
// alignment the program gives them; longer texts grow with their column.
void misura(QLineEdit* b, const Campo& c)
{
    // Only lengths from 1 to 20 get a fixed width, with room for at least 4 characters: a length
    // of 2 is sized as 4, one of 5 as 5. Length 0 and longer texts are left for the form to
    // stretch.
    if (c.lunghezza > 0 && c.lunghezza <= 20) {
        const bool cifre = c.cifre || c.genere == Genere::Intero || c.allineamento == Allineamento::Destra;
        ui::sized(b, std::max(c.lunghezza, 4), cifre ? ui::Content::Number : ui::Content::Text);
    }
    b->setAlignment(allineamento(c.allineamento));
}

// A caption longer than this stands above its field, which then takes the column's width.
constexpr int CaptionAccanto = 40;

// Puts a control in the form in one of three ways: a check box with no caption beside it, as it
// carries its own; a long caption as a note above the control; otherwise caption and control in
// one row.
void colloca(ui::Form& campi, const Campo& c, QWidget* w)
{
    if (c.genere == Genere::Spunta) {
        campi.row(QString(), w);
        return;
    }
    if (c.etichetta.size() > CaptionAccanto) {
        QLabel* sopra = campi.note(c.etichetta);
        sopra->setBuddy(w);
        // A box that already has a character count keeps it. Another one gets its own length,
        // capped at kFreeTextChars, and a length of 0 takes the cap itself.
        if (auto* b = qobject_cast<QLineEdit*>(w); b && !b->property(ui::kCharsProperty).isValid())
            ui::sized(b, std::min(c.lunghezza > 0 ? c.lunghezza : ui::kFreeTextChars, ui::kFreeTextChars));
        campi.wide(w);
        return;
    }
    campi.row(c.etichetta, w);
}

} // namespace

// The window keeps a reference to the description, which must outlive it. The connection gets its
// string here but is opened in Form_Load, when the window is first shown.
frmEdit::frmEdit(const Descrizione& d, QString strConn, QString cartellaPropria, long long chiave, QWidget* parent)
    : FinestraRecord(chiave, parent),
      d_(d),
      strConn_(std::move(strConn)),
      cartella_(std::move(cartellaPropria)),
      cn_(strConn_),
      anagrafica_(d_, cn_)
{
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(d_.titoloRecord);
    setModal(true);
    // One column, plus one for each field that starts a new one; the count must agree with the
    // nextColumn() calls in the loop below, so two such fields make three columns.
    int colonne = 1;
    for (const Campo& c : d_.campi) colonne += c.aCapo ? 1 : 0;
    // Each column a form of its own, so that a tall area in one leaves the rows of the other alone.
    ui::Form f(this, colonne);
    ui::Form campi = f.block();
    for (const Campo& c : d_.campi) {
        if (c.aCapo) {
            f.nextColumn();
            campi = f.block();
        }
        if (!c.sopra.isEmpty())
            campi.note(c.sopra);
        QWidget* w = nullptr;
        if (c.genere == Genere::Spunta) {
            w = ui::checkBox(this, c.controllo, c.etichetta);
        } else if (c.multiriga) {
            auto* area = ui::sized(ui::textArea(this, c.controllo), 5);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            limita(area, c.lunghezza);
            area->setPlainText(c.predefinito);
            w = area;
        } else {
            auto* b = ui::box(this, c.controllo, c.lunghezza);
            misura(b, c);
            if (c.mascherato)
                b->setEchoMode(QLineEdit::Password);
            b->setText(c.predefinito);
            // Leaving the box with a text that is no whole number puts the design value back. The
            // field is copied into the handler, and the box as context ends the connection with
            // it.
            if (c.genere == Genere::Intero)
                connect(b, &QLineEdit::editingFinished, b, [b, c] {
                    if (!tryWholeNumber(b->text()))
                        b->setText(c.predefinito);
                });
            w = b;
        }
        colloca(campi, c, w);
        // The caption exists only once colloca has placed the control, and some controls have
        // none. The name swaps the first three letters, so txtCap gives lblCap.
        if (QLabel* etichetta = ui::captionOf(w))
            etichetta->setObjectName(QStringLiteral("lbl") + c.controllo.mid(3));
        controlli_.bind(c.controllo, w);
    }
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    cmdSalva = ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    // Without a key for the destinations the button is not made and its pointer stays null.
    if (!d_.chiaveDestinazioni.isEmpty()) {
        cmdGestioneDestinazioni
            = ui::button(this, QStringLiteral("cmdGestioneDestinazioni"), QStringLiteral("Gestione Destinazioni"));
        f.buttons({cmdGestioneDestinazioni, cmdChiudi, cmdSalva});
        connect(cmdGestioneDestinazioni, &QPushButton::clicked, this, [this] { cmdGestioneDestinazioni_Click(); });
    } else {
        f.buttons({cmdChiudi, cmdSalva});
    }
    connect(cmdSalva, &QPushButton::clicked, this, [this] { cmdSalva_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { cmdChiudi_Click(); });
    ui::resizeTwips(this, d_.larghezzaRecord, d_.altezzaRecord);
}

frmEdit::~frmEdit() = default;

QWidget* frmEdit::controllo(const QString& nome) const
{
    return controlli_.control(nome);
}

// Loads on the first show only. The flag caricato_ is set before the load, so a further show
// during it cannot start a second one; caricata_ holds whether the load succeeded, which
// SalvaRecord and the list window read afterwards.
void frmEdit::showEvent(QShowEvent* e)
{
    FinestraRecord::showEvent(e);
    if (caricato_)
        return;
    caricato_ = true;
    if (ID_Record == 0 && !d_.titoloNuovo.isEmpty())
        setWindowTitle(d_.titoloNuovo);
    caricata_ = frame::CaricaOChiudi(*this, [&] { Form_Load(); });
    ui::centreOnScreen(this);
}

void frmEdit::Form_Load()
{
    cn_.open();
    CaricaRecord();
}

void frmEdit::riapriConnessione()
{
    cn_.reopen();
}

// A new record has nothing to read and keeps the design values set by the constructor.
void frmEdit::CaricaRecord()
{
    if (ID_Record == 0)
        return;
    const Valori v = anagrafica_.carica(ID_Record);
    if (v.empty())
        return;
    for (const Campo& c : d_.campi) {
        const auto it = v.find(c.colonna);
        if (it == v.end())
            continue;
        const bool spunta = controlli_.isCheck(c.controllo);
        // Passes both the stored value and its text to the binding. A check box is given "1" or
        // "0", the same "1" that valori() compares with when it reads the box back.
        controlli_.mostraLetto(c.controllo, it->second,
            spunta ? (it->second.toBool() ? QStringLiteral("1") : QStringLiteral("0")) : italian::text(it->second));
    }
    caricati(v);
}

// Each converter turns a control's text into the column's value; returning nullopt means that the
// text has no value and refuses the save.
Valori frmEdit::valori() const
{
    Valori v;
    for (const Campo& c : d_.campi) {
        switch (c.genere) {
        case Genere::Spunta:
            v[c.colonna] = controlli_.daSalvare(c.controllo, [](const QString& t) -> std::optional<Value> {
                return std::optional<Value>(std::in_place, t == QLatin1String("1"));
            });
            break;
        case Genere::Intero:
            // An emptied box is 0, as the column's default; a text that is no number refuses the save.
            v[c.colonna] = controlli_.daSalvare(c.controllo, [](const QString& t) -> std::optional<Value> {
                if (t.trimmed().isEmpty())
                    return std::optional<Value>(std::in_place, 0);
                if (const std::optional<long long> n = tryWholeNumber(t))
                    return std::optional<Value>(std::in_place, *n);
                return std::nullopt;
            });
            break;
        case Genere::Testo:
            // Outer spaces are dropped only where the field asks for it: " AB " is then saved as
            // "AB", otherwise as typed.
            v[c.colonna] = controlli_.daSalvare(c.controllo, [&c](const QString& t) -> std::optional<Value> {
                return std::optional<Value>(std::in_place, c.senzaSpazi ? t.trimmed() : t);
            });
            break;
        }
    }
    return v;
}

bool frmEdit::SalvaRecord()
{
    // Nothing it did not load is written (its window is closing).
    if (!caricata_)
        return false;
    // The program's own writes in inPiu go along with the row, so that they are part of the same
    // transaction.
    const EsitoSalva esito = anagrafica_.salva(ID_Record, valori(), [this](db::Connection& cn, long long id) { inPiu(cn, id); });
    if (!esito.salvato) {
        ui::MsgBox(esito.messaggio, ui::OkOnly, QStringLiteral("Attenzione"));
        return false;
    }
    // A new record now has its ID, so a second save from the same window is made under that ID and
    // not under 0.
    ID_Record = esito.id;
    return true;
}

// If the save throws, salvato stays false and the window remains open with what was typed;
// accept() is reached only after a completed save.
void frmEdit::cmdSalva_Click()
{
    bool salvato = false;
    frame::Intercetta([&] { salvato = SalvaRecord(); });
    if (salvato)
        accept();
}

void frmEdit::cmdChiudi_Click()
{
    reject();
}

// The record is saved first because the other program is told its ID, which a new record lacks
// until then: ID 42 is sent as the description's key text followed by 42. A refused save starts
// nothing, and this window stays open either way.
void frmEdit::cmdGestioneDestinazioni_Click()
{
    frame::Intercetta([&] {
        if (!SalvaRecord())
            return;
        riapriConnessione();
        frame::avviaProgrammaOAvvisa(QDir(cartella_).filePath(QStringLiteral("Destinazioni")),
            {strConn_, d_.chiaveDestinazioni + QString::number(ID_Record)});
    });
}

// QDialog's accept() and reject() both come through here, so the connection is closed once for
// either outcome.
void frmEdit::done(int r)
{
    cn_.close();
    FinestraRecord::done(r);
}

} // namespace fx::editors
