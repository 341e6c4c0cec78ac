#include "main/notices/phone/frmConfigCell.h"

#include "main/notices/phone/GnokiiPhone.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "main/frame/Errori.h"
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "platform/ui/Kit.h"
#include "shared/SuSchermo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::phone {

namespace {

// The device path of a port does not fit the 20 characters of the other boxes; the column
// holds 50.
constexpr int kLunghezzaPorta = 50;
constexpr int kLunghezzaCampo = 20;
constexpr int kLunghezzaMessaggio = 160;

const QString kModelli = QStringLiteral("AT, 6110, 7110, 6510, 3110, 2110, 6160");

} // namespace

frmConfigCell::frmConfigCell(fx::frame::Contesto& contesto, QWidget* parent) : QDialog(parent), contesto_(contesto)
{
    setObjectName(QStringLiteral("frmConfigCell"));
    setWindowTitle(QStringLiteral("Configurazione Cellulare per Invio SMS"));
    const ImpostazioniTelefono predefinite = ImpostazioniPredefinite();

    auto* colonna = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Configurazione del cellulare per invio sms."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont grassetto = Label1->font();
    grassetto.setBold(true);
    Label1->setFont(grassetto);
    colonna->addWidget(Label1);
    LabelDescrizione = new QLabel(
        QStringLiteral("I telefoni più facilmente riconosciuti sono i Samsung installati con gli USB DRIVERS e le "
                       "chiavette USB 3G. Vanno bene tutti i vecchi telefoni installati come Modem GSM. Non funziona "
                       "con Nokia e con IPHONE."),
        this);
    LabelDescrizione->setObjectName(QStringLiteral("LabelDescrizione"));
    LabelDescrizione->setWordWrap(true);
    colonna->addWidget(LabelDescrizione);

    auto* riga = new QHBoxLayout;
    auto* manuali = new QGroupBox(QStringLiteral("Paramentri manuali"), this);
    manuali->setObjectName(QStringLiteral("FrameParametri"));
    auto* modulo = new QFormLayout(manuali);
    txtComPort = fx::ui::box(manuali, QStringLiteral("txtComPort"), kLunghezzaPorta);
    txtComPort->setText(predefinite.telefono.PortaCom);
    txtModel = fx::ui::box(manuali, QStringLiteral("txtModel"), kLunghezzaCampo);
    txtModel->setText(predefinite.telefono.TipoModel);
    txtModel->setToolTip(kModelli);
    txtConnection = fx::ui::box(manuali, QStringLiteral("txtConnection"), kLunghezzaCampo);
    txtConnection->setText(predefinite.telefono.TipoConnection);
    txtSerialBaudRate = fx::ui::box(manuali, QStringLiteral("txtSerialBaudRate"), kLunghezzaCampo);
    txtSerialBaudRate->setText(predefinite.telefono.SerialBaudRate);
    txtsmsctimeout = fx::ui::box(manuali, QStringLiteral("txtsmsctimeout"), kLunghezzaCampo);
    txtsmsctimeout->setText(predefinite.telefono.SmscTimeout);
    modulo->addRow(QStringLiteral("Porta di comunicazione"), txtComPort);
    modulo->addRow(QStringLiteral("Modello"), txtModel);
    modulo->addRow(QStringLiteral("Connessione"), txtConnection);
    modulo->addRow(QStringLiteral("Baud"), txtSerialBaudRate);
    modulo->addRow(QStringLiteral("Sms timeout"), txtsmsctimeout);
    cmdProvaConfig = fx::ui::button(manuali, QStringLiteral("cmdProvaConfig"), QStringLiteral("Prova"));
    modulo->addRow(QString(), cmdProvaConfig);
    riga->addWidget(manuali, 1);
    cmdAutoConfig = fx::ui::button(this, QStringLiteral("cmdAutoConfig"), QStringLiteral("Autoconfigurazione"));
    riga->addWidget(cmdAutoConfig, 0, Qt::AlignTop);
    colonna->addLayout(riga);

    auto* info = new QGroupBox(QStringLiteral("Info sul cellulare"), this);
    info->setObjectName(QStringLiteral("FrameInfo"));
    auto* infoLayout = new QVBoxLayout(info);
    lblInfoCell = new QLabel(info);
    lblInfoCell->setObjectName(QStringLiteral("lblInfoCell"));
    lblInfoCell->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the four lines of the identity, so the window keeps its size after a test.
    lblInfoCell->setMinimumHeight(lblInfoCell->fontMetrics().lineSpacing() * 5);
    lblInfoCell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    infoLayout->addWidget(lblInfoCell);
    colonna->addWidget(info);

    auto* operatore = new QFormLayout;
    txtNomeOperatoreAbilitato = fx::ui::box(this, QStringLiteral("txtNomeOperatoreAbilitato"), kLunghezzaCampo);
    txtNomeOperatoreAbilitato->setToolTip(kModelli);
    operatore->addRow(QStringLiteral("Operatore autorizzato all'invio"), txtNomeOperatoreAbilitato);
    colonna->addLayout(operatore);

    auto* messaggio = new QGroupBox(QStringLiteral("Testo messaggio predefinito"), this);
    messaggio->setObjectName(QStringLiteral("FrameMessaggio"));
    auto* messaggioLayout = new QVBoxLayout(messaggio);
    txtMessaggioPredef = fx::ui::textArea(messaggio, QStringLiteral("txtMessaggioPredef"));
    messaggioLayout->addWidget(txtMessaggioPredef);
    colonna->addWidget(messaggio);
    connect(txtMessaggioPredef, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtMessaggioPredef->toPlainText();
        if (t.size() > kLunghezzaMessaggio) {
            txtMessaggioPredef->setPlainText(t.left(kLunghezzaMessaggio));
            txtMessaggioPredef->moveCursor(QTextCursor::End);
        }
    });

    auto* pulsanti = new QHBoxLayout;
    cmdSalva = fx::ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    pulsanti->addStretch();
    pulsanti->addWidget(cmdSalva);
    pulsanti->addWidget(cmdChiudi);
    colonna->addLayout(pulsanti);

    connect(cmdProvaConfig, &QPushButton::clicked, this, &frmConfigCell::cmdProvaConfig_Click);
    connect(cmdAutoConfig, &QPushButton::clicked, this, &frmConfigCell::cmdAutoConfig_Click);
    connect(cmdSalva, &QPushButton::clicked, this, &frmConfigCell::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmConfigCell::cmdChiudi_Click);
}

frmConfigCell::~frmConfigCell() = default;

void frmConfigCell::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_) {
        caricato_ = true;
        fx::frame::Intercetta([&] { CaricaConfigurazione(); });
    }
}

void frmConfigCell::CaricaConfigurazione()
{
    percorsoConfigurazione_ = percorsoConfigurazioneGnokii();
    cn_ = fx::db::Connection::open(contesto_.StrConnessioneDB);
    const ImpostazioniTelefono v = fx::phone::CaricaConfigurazione(*cn_);
    txtComPort->setText(v.telefono.PortaCom);
    txtModel->setText(v.telefono.TipoModel);
    txtConnection->setText(v.telefono.TipoConnection);
    txtSerialBaudRate->setText(v.telefono.SerialBaudRate);
    txtsmsctimeout->setText(v.telefono.SmscTimeout);
    txtNomeOperatoreAbilitato->setText(v.NomeOperatoreAbilitato);
    txtMessaggioPredef->setPlainText(v.MessaggioPredef);
}

ParametriTelefono frmConfigCell::parametri() const
{
    return {txtComPort->text(), txtModel->text(), txtConnection->text(), txtSerialBaudRate->text(),
            txtsmsctimeout->text()};
}

void frmConfigCell::ridisegna()
{
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool frmConfigCell::ProvaCellulare()
{
    lblInfoCell->setText(QStringLiteral("..."));
    ridisegna();
    const std::optional<QString> identita =
        fx::phone::ProvaCellulare(percorsoConfigurazione_, parametri(), fx::shared::avvisiFinestra(), [this] { ridisegna(); });
    if (identita) lblInfoCell->setText(*identita);
    return identita.has_value();
}

bool frmConfigCell::portaLibera()
{
    if (!cellulareInUso()) return true;
    fx::ui::MsgBox(QStringLiteral("Il cellulare è in uso per l'invio degli SMS: riprovare al termine dell'invio."),
                   fx::ui::OkOnly | fx::ui::Exclamation);
    return false;
}

void frmConfigCell::cmdProvaConfig_Click()
{
    if (!portaLibera()) return;
    fx::frame::Intercetta([&] { provaRiuscita_ = ProvaCellulare(); });
}

void frmConfigCell::abilitaComandi(bool si)
{
    for (QPushButton* b : {cmdProvaConfig, cmdAutoConfig, cmdSalva, cmdChiudi}) b->setEnabled(si);
}

void frmConfigCell::cmdAutoConfig_Click()
{
    if (ricercaInCorso_ || !portaLibera()) return;
    fx::ui::MsgBox(QStringLiteral("L'autoconfigurazione potrebbe richiedere diversi minuti durante i \r\nquali il "
                                  "sistema potrebbe non rispondere."),
                   fx::ui::OkOnly | fx::ui::Information, QStringLiteral("Avviso"));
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
    fx::frame::Intercetta([&] {
        ImpostazioniTelefono v;
        v.telefono = parametri();
        v.NomeOperatoreAbilitato = txtNomeOperatoreAbilitato->text();
        v.MessaggioPredef = txtMessaggioPredef->toPlainText();
        if (provaRiuscita_) ScriviConfigGnokii(percorsoConfigurazione_, v.telefono);
        if (!cn_) cn_ = fx::db::Connection::open(contesto_.StrConnessioneDB);
        SalvaConfigurazione(*cn_, v, provaRiuscita_);
        accept();
    });
}

void frmConfigCell::cmdChiudi_Click()
{
    reject();
}

void frmConfigCell::closeEvent(QCloseEvent* e)
{
    // The search runs inside this window's handler: the window goes when it has ended.
    if (ricercaInCorso_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void frmConfigCell::reject()
{
    if (ricercaInCorso_) return;
    QDialog::reject();
}

void RegistraConfigCell()
{
    fx::frame::Finestre::registra(fx::frame::Finestra::ConfigCell, [] {
        frmConfigCell finestra(fx::frame::ContestoProgramma());
        finestra.exec();
    });
}

} // namespace fx::phone
