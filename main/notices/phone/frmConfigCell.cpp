/*
 * The dialog that configures the phone used for SMS: it edits the connection parameters, the
 * authorised operator and the default message, and tries them on the phone. The constructor shows
 * default values; the first show replaces them with those from the database. A test or an
 * automatic search works on the values in the boxes and records in provaRiuscita_ whether the
 * phone answered. Saving stores everything in the database, and writes gnokii's configuration file
 * only when that flag is set. While a search runs, the buttons are disabled and the window refuses
 * to close.
 */
#include "main/notices/phone/frmConfigCell.h"

#include "main/notices/phone/GnokiiPhone.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/ValoriLetti.h"
#include "shared/SuSchermo.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::phone {

namespace {

// The device path of a port does not fit the 20 characters of the other boxes; the column
// holds 50.
constexpr int kLunghezzaPorta = 50;
constexpr int kLunghezzaCampo = 20;
// One SMS in the GSM alphabet holds 160 characters. With a character outside that alphabet it
// holds only 70, so a text within this limit may still go out in parts.
constexpr int kLunghezzaMessaggio = 160;

// Hint text for tool tips only; the box takes any text within its length.
const QString kModelli = QStringLiteral("AT, 6110, 7110, 6510, 3110, 2110, 6160");

} // namespace

// Builds the controls and connects the buttons. The database is not read here but on the first
// show, so constructing the window needs no connection.
frmConfigCell::frmConfigCell(fx::frame::Contesto& contesto, QWidget* parent) : QDialog(parent), contesto_(contesto)
{
    setObjectName(QStringLiteral("frmConfigCell"));
    setWindowTitle(QStringLiteral("Configurazione Cellulare per Invio SMS"));
    // Shown only until the stored values arrive. If the load fails they are never saved, because
    // cmdSalva_Click requires letto_.
    const ImpostazioniTelefono predefinite = ImpostazioniPredefinite();

    // The explanation across the top; the manual parameters beside what the phone told of
    // itself; the default message under both.
    fx::ui::Form f(this, 2);
    Label1 = f.across(new QLabel(QStringLiteral("Configurazione del cellulare per invio sms."), this));
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont grassetto = Label1->font();
    grassetto.setBold(true);
    Label1->setFont(grassetto);
    LabelDescrizione = f.across(
        new QLabel(QStringLiteral("I telefoni più facilmente riconosciuti sono i Samsung installati con gli USB DRIVERS e le "
                                  "chiavette USB 3G. Vanno bene tutti i vecchi telefoni installati come Modem GSM. Non funziona "
                                  "con Nokia e con IPHONE."),
            this));
    LabelDescrizione->setObjectName(QStringLiteral("LabelDescrizione"));
    LabelDescrizione->setWordWrap(true);

    fx::ui::Form modulo = f.group(QStringLiteral("FrameParametri"), QStringLiteral("Paramentri manuali"));
    QWidget* manuali = modulo.owner();
    txtComPort = fx::ui::sized(fx::ui::box(manuali, QStringLiteral("txtComPort"), kLunghezzaPorta), 30);
    txtComPort->setText(predefinite.telefono.PortaCom);
    txtModel = fx::ui::sized(fx::ui::box(manuali, QStringLiteral("txtModel"), kLunghezzaCampo), kLunghezzaCampo);
    txtModel->setText(predefinite.telefono.TipoModel);
    txtModel->setToolTip(kModelli);
    txtConnection = fx::ui::sized(fx::ui::box(manuali, QStringLiteral("txtConnection"), kLunghezzaCampo), kLunghezzaCampo);
    txtConnection->setText(predefinite.telefono.TipoConnection);
    txtSerialBaudRate = fx::ui::sized(
        fx::ui::box(manuali, QStringLiteral("txtSerialBaudRate"), kLunghezzaCampo), kLunghezzaCampo, fx::ui::Content::Number);
    txtSerialBaudRate->setText(predefinite.telefono.SerialBaudRate);
    txtsmsctimeout = fx::ui::sized(
        fx::ui::box(manuali, QStringLiteral("txtsmsctimeout"), kLunghezzaCampo), kLunghezzaCampo, fx::ui::Content::Number);
    txtsmsctimeout->setText(predefinite.telefono.SmscTimeout);
    modulo.row(QStringLiteral("Porta di comunicazione"), txtComPort);
    modulo.row(QStringLiteral("Modello"), txtModel);
    modulo.row(QStringLiteral("Connessione"), txtConnection);
    modulo.row(QStringLiteral("Baud"), txtSerialBaudRate);
    modulo.row(QStringLiteral("Sms timeout"), txtsmsctimeout);
    cmdProvaConfig = fx::ui::button(manuali, QStringLiteral("cmdProvaConfig"), QStringLiteral("Prova"));
    // The automatic search fills the same parameters: its button stands beside the test's.
    cmdAutoConfig = fx::ui::button(this, QStringLiteral("cmdAutoConfig"), QStringLiteral("Autoconfigurazione"));
    modulo.buttons({cmdProvaConfig, cmdAutoConfig});

    f.nextColumn();
    fx::ui::Form info = f.group(QStringLiteral("FrameInfo"), QStringLiteral("Info sul cellulare"));
    lblInfoCell = info.wide(new QLabel(info.owner()));
    lblInfoCell->setObjectName(QStringLiteral("lblInfoCell"));
    lblInfoCell->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the four lines of the identity, so the window keeps its size after a test.
    lblInfoCell->setMinimumHeight(lblInfoCell->fontMetrics().lineSpacing() * 5);
    lblInfoCell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtNomeOperatoreAbilitato
        = fx::ui::sized(fx::ui::box(this, QStringLiteral("txtNomeOperatoreAbilitato"), kLunghezzaCampo), kLunghezzaCampo);
    txtNomeOperatoreAbilitato->setToolTip(kModelli);
    f.row(QStringLiteral("Operatore autorizzato all'invio"), txtNomeOperatoreAbilitato);

    auto* messaggio = new QGroupBox(QStringLiteral("Testo messaggio predefinito"), this);
    messaggio->setObjectName(QStringLiteral("FrameMessaggio"));
    txtMessaggioPredef = fx::ui::Form(messaggio).wide(fx::ui::textArea(messaggio, QStringLiteral("txtMessaggioPredef")));
    // 160 characters: a few lines.
    txtMessaggioPredef->setFixedHeight(txtMessaggioPredef->fontMetrics().lineSpacing() * 4 + 12);
    f.across(messaggio);
    // Typing or pasting past the limit cuts the text: 200 characters become the first 160.
    // setPlainText emits textChanged again, but the nested call finds exactly 160 and stops there.
    // It also puts the cursor back at the start, hence the move to the end.
    connect(txtMessaggioPredef, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtMessaggioPredef->toPlainText();
        if (t.size() > kLunghezzaMessaggio) {
            txtMessaggioPredef->setPlainText(t.left(kLunghezzaMessaggio));
            txtMessaggioPredef->moveCursor(QTextCursor::End);
        }
    });

    cmdSalva = fx::ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({cmdSalva, cmdChiudi});

    connect(cmdProvaConfig, &QPushButton::clicked, this, &frmConfigCell::cmdProvaConfig_Click);
    connect(cmdAutoConfig, &QPushButton::clicked, this, &frmConfigCell::cmdAutoConfig_Click);
    connect(cmdSalva, &QPushButton::clicked, this, &frmConfigCell::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmConfigCell::cmdChiudi_Click);
}

frmConfigCell::~frmConfigCell() = default;

// Loads the settings on the first show only, so hiding and showing the window again keeps what the
// user has edited.
void frmConfigCell::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_) {
        // Set before the load, so that another show event arriving while it runs does not start a
        // second one.
        caricato_ = true;
        letto_ = fx::frame::CaricaOChiudi(*this, [&] { CaricaConfigurazione(); });
    }
}

void frmConfigCell::CaricaConfigurazione()
{
    // Fixed once here; the test, the search and the save all use this same path.
    percorsoConfigurazione_ = percorsoConfigurazioneGnokii();
    cn_.setConnectionString(contesto_.StrConnessioneDB);
    // The qualified name is needed: inside the class, CaricaConfigurazione alone means this member
    // function, which hides the free one. The pairs in the loop below hold references into v, so v
    // has to outlive the loop.
    const ImpostazioniTelefono v = fx::phone::CaricaConfigurazione(*cn_);
    // Each value as stored, so that a save writes back what was not edited (the text's line breaks).
    for (const auto& [controllo, testo] : {std::pair<QWidget*, const QString&>{txtComPort, v.telefono.PortaCom},
             {txtModel, v.telefono.TipoModel}, {txtConnection, v.telefono.TipoConnection},
             {txtSerialBaudRate, v.telefono.SerialBaudRate}, {txtsmsctimeout, v.telefono.SmscTimeout},
             {txtNomeOperatoreAbilitato, v.NomeOperatoreAbilitato}, {txtMessaggioPredef, v.MessaggioPredef}})
        fx::ui::mostraLetto(controllo, fx::Value(testo), testo);
}

namespace {

// What the save writes for a text box: the text as stored while it is the one shown.
QString salvato(const QWidget* controllo)
{
    // The lambda converts an edited text. It always returns a value, so no text is rejected as
    // invalid, not even an empty one.
    return fx::ui::daSalvare(controllo, [](const QString& t) { return std::optional<fx::Value>(std::in_place, t); }).toString();
}

} // namespace

// The parameters as shown now, saved or not, so a test tries what the user has just typed. They
// are filled in by position and are all texts, so two swapped by mistake would still compile.
ParametriTelefono frmConfigCell::parametri() const
{
    return {txtComPort->text(), txtModel->text(), txtConnection->text(), txtSerialBaudRate->text(), txtsmsctimeout->text()};
}

// Keeps the window drawn during long work on this thread. User input is left in the queue, so no
// click or key is handled in the middle of a test or search; other events are delivered.
void frmConfigCell::ridisegna()
{
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Tries the parameters in the boxes and shows the identity the phone gave. Without one the label
// keeps the dots and the result is false.
bool frmConfigCell::ProvaCellulare()
{
    lblInfoCell->setText(QStringLiteral("..."));
    // The work below blocks this thread, so the dots have to be drawn before it starts.
    ridisegna();
    // Qualified for the same reason as in the load: the unqualified name would be this member
    // function. The callback lets the window redraw while the test goes on.
    const std::optional<QString> identita
        = fx::phone::ProvaCellulare(percorsoConfigurazione_, parametri(), fx::shared::avvisiFinestra(), [this] { ridisegna(); });
    if (identita)
        lblInfoCell->setText(*identita);
    return identita.has_value();
}

// Asked before a test or a search, since both need the port that a running SMS send is using. When
// the phone is busy it tells the user and returns false, and the caller only has to stop.
bool frmConfigCell::portaLibera()
{
    if (!cellulareInUso())
        return true;
    fx::ui::MsgBox(QStringLiteral("Il cellulare è in uso per l'invio degli SMS: riprovare al termine dell'invio."),
        fx::ui::OkOnly | fx::ui::Exclamation);
    return false;
}

void frmConfigCell::cmdProvaConfig_Click()
{
    if (!portaLibera())
        return;
    // A later test replaces the result of an earlier one: a failure after a success makes the next
    // save leave gnokii's file alone.
    fx::frame::Intercetta([&] { provaRiuscita_ = ProvaCellulare(); });
}

void frmConfigCell::abilitaComandi(bool si)
{
    for (QPushButton* b : {cmdProvaConfig, cmdAutoConfig, cmdSalva, cmdChiudi}) b->setEnabled(si);
}

// Looks for the port the phone is on, puts it in the box and runs the normal test with it, so a
// successful search also sets provaRiuscita_. When no port is found, the box and the last test
// result stay as they were.
void frmConfigCell::cmdAutoConfig_Click()
{
    if (ricercaInCorso_ || !portaLibera())
        return;
    fx::ui::MsgBox(QStringLiteral("L'autoconfigurazione potrebbe richiedere diversi minuti durante i \r\nquali il "
                                  "sistema potrebbe non rispondere."),
        fx::ui::OkOnly | fx::ui::Information, QStringLiteral("Avviso"));
    // Set before the search because ridisegna delivers events while it runs; closeEvent and reject
    // read this flag.
    ricercaInCorso_ = true;
    abilitaComandi(false);
    try {
        const std::optional<QString> porta = ricerca_.Cerca(percorsoConfigurazione_, [this] { ridisegna(); });
        if (porta) {
            txtComPort->setText(*porta);
            fx::ui::MsgBox(QStringLiteral("La porta trovata è ") + txtComPort->text(), fx::ui::OkOnly,
                QStringLiteral("Autoconfigurazione completata"));
            provaRiuscita_ = ProvaCellulare();
        } else {
            fx::ui::MsgBox(QStringLiteral("Impossibile trovare la porta a cui è collegato il cellulare."), fx::ui::OkOnly);
        }
    } catch (const std::exception& e) {
        fx::frame::MostraErrore(e);
    }
    ricercaInCorso_ = false;
    abilitaComandi(true);
}

void frmConfigCell::cmdSalva_Click()
{
    // Without a completed load the boxes may still hold the defaults, and saving them would
    // overwrite the stored settings.
    if (!letto_)
        return;
    fx::frame::Intercetta([&] {
        ImpostazioniTelefono v;
        v.telefono = {
            salvato(txtComPort), salvato(txtModel), salvato(txtConnection), salvato(txtSerialBaudRate), salvato(txtsmsctimeout)};
        v.NomeOperatoreAbilitato = salvato(txtNomeOperatoreAbilitato);
        v.MessaggioPredef = salvato(txtMessaggioPredef);
        // gnokii's file is replaced only by parameters after a successful test. It is written
        // before the database, so an exception here leaves the database untouched and, as accept
        // is not reached, the window open.
        if (provaRiuscita_)
            ScriviConfigGnokii(percorsoConfigurazione_, v.telefono);
        SalvaConfigurazione(*cn_, v, provaRiuscita_);
        accept();
    });
}

// Goes through reject, so this button obeys the same rule during a search as the Esc key.
void frmConfigCell::cmdChiudi_Click()
{
    reject();
}

void frmConfigCell::closeEvent(QCloseEvent* e)
{
    // The search runs inside this window's handler: the window goes when it has ended.
    if (ricercaInCorso_) {
        // Ignoring the event keeps the window open; the user can close it once the search has
        // returned.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// QDialog sends the Esc key here without a close event, so the check in closeEvent alone would not
// cover it.
void frmConfigCell::reject()
{
    if (ricercaInCorso_)
        return;
    QDialog::reject();
}

// Registers the window twice: under its name, with the function that creates it, and under its
// entry in Finestre, which opens it through that name. Both have to be in place before anything
// asks for the window.
void RegistraConfigCell()
{
    const QString programma = QStringLiteral("Fixora");
    fx::frame::RegistroFinestre::registra({programma, QStringLiteral("frmConfigCell"), QString(),
        fx::frame::GenereFinestra::Record, true, [](const fx::frame::AperturaFinestra& a) -> std::unique_ptr<QWidget> {
            // The program's context is fetched when the window is opened, not when it is
            // registered.
            return std::make_unique<frmConfigCell>(fx::frame::ContestoProgramma(), a.padre);
        }});
    // programma is captured by value because the lambda runs long after this function has
    // returned.
    fx::frame::Finestre::registra(fx::frame::Finestra::ConfigCell,
        [programma] { fx::frame::RegistroFinestre::apri(programma, QStringLiteral("frmConfigCell"), {}); });
}

} // namespace fx::phone
