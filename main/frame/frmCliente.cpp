#include "main/frame/frmCliente.h"

#include "main/frame/Contesto.h"
#include "main/frame/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace fx::frame {

frmCliente::frmCliente(Contesto& contesto, int idCliente, QWidget* parent, ProfiloClienti profilo)
    : QDialog(parent), ID_Cliente(idCliente), contesto_(contesto), profilo_(profilo)
{
    setObjectName(QStringLiteral("frmCliente"));
    setWindowTitle(QStringLiteral("Cliente"));
    auto* colonna = new QVBoxLayout(this);
    auto* griglia = new QGridLayout;
    int riga = 0;
    // One row of the grid: the caption, the box and an optional hint.
    const auto rigaCampo = [&](QLineEdit*& campo, const char* nome, const char* didascalia, int lunghezza,
                               const char* suggerimento = nullptr) {
        campo = fx::ui::box(this, QString::fromLatin1(nome), lunghezza);
        griglia->addWidget(new QLabel(QString::fromUtf8(didascalia), this), riga, 0);
        griglia->addWidget(campo, riga, 1);
        if (suggerimento)
            griglia->addWidget(new QLabel(QString::fromUtf8(suggerimento), this), riga, 2);
        ++riga;
    };
    using L = LunghezzeCliente;
    rigaCampo(txtCliente_NomeCognome, "txtCliente_NomeCognome", "Denominazione", L::NomeCognome);
    rigaCampo(txtCliente_Indirizzo, "txtCliente_Indirizzo", "Indirizzo", L::Indirizzo);
    rigaCampo(txtCliente_Citta, "txtCliente_Citta", "Città", L::Citta);
    rigaCampo(txtCliente_Cap, "txtCliente_Cap", "CAP", L::Cap);
    rigaCampo(txtCliente_Prov, "txtCliente_Prov", "Prov", L::Prov);
    rigaCampo(txtTelFisso, "txtTelFisso", "Num. Tel. fisso", L::TelFisso);
    rigaCampo(txtCliente_NumeroTelefono, "txtCliente_NumeroTelefono", "Num. Tel. Cellulare", L::NumeroTelefono,
            "(inserire solo numeri)");
    rigaCampo(txtCodFis, "txtCodFis", "Cod.Fis.", L::CodFis);
    rigaCampo(txtPIVA, "txtPIVA", "P.IVA", L::PIVA);
    rigaCampo(txtCliente_Email, "txtCliente_Email", "Email", L::Email);
    txtAnnotazioni = fx::ui::textArea(this, QStringLiteral("txtAnnotazioni"));
    txtAnnotazioni->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAnnotazioni->setTabChangesFocus(true);
    // A plain text box has no length limit of its own: the notes column holds 250 characters.
    connect(txtAnnotazioni, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtAnnotazioni->toPlainText();
        if (t.size() <= L::Annotazioni)
            return;
        txtAnnotazioni->setPlainText(t.left(L::Annotazioni));
        txtAnnotazioni->moveCursor(QTextCursor::End);
    });
    griglia->addWidget(new QLabel(QStringLiteral("Annotazioni"), this), riga, 0, Qt::AlignTop);
    griglia->addWidget(txtAnnotazioni, riga, 1, 1, 2);
    colonna->addLayout(griglia);

    cmdSalva = fx::ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cmdSalva);
    pulsanti->addWidget(cmdChiudi);
    colonna->addLayout(pulsanti);

    QWidget* ordine[] = {txtCliente_NomeCognome, txtCliente_Indirizzo, txtCliente_Citta, txtCliente_Cap,
                         txtCliente_Prov, txtTelFisso, txtCliente_NumeroTelefono, txtCodFis, txtPIVA,
                         txtCliente_Email, txtAnnotazioni, cmdSalva, cmdChiudi};
    for (std::size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);

    connect(cmdSalva, &QPushButton::clicked, this, &frmCliente::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmCliente::cmdChiudi_Click);
}

frmCliente::frmCliente(QWidget* parent) : frmCliente(ContestoProgramma(), 0, parent) {}

frmCliente::~frmCliente() = default;

void frmCliente::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_) {
        caricato_ = true;
        Form_Load();
    }
}

void frmCliente::done(int r)
{
    Form_Unload();
    QDialog::done(r);
}

void frmCliente::Form_Load()
{
    Intercetta([&] {
        cn_ = fx::db::Connection::open(contesto_.StrConnessioneCorrente);
        if (ID_Cliente != 0)
            CaricaDatiCliente();
    });
}

void frmCliente::Form_Unload()
{
    cn_.reset();
    caricato_ = false;
}

void frmCliente::CaricaDatiCliente()
{
    const std::optional<DatiCliente> d = fx::frame::CaricaDatiCliente(*cn_, ID_Cliente);
    if (!d)
        return;
    txtCliente_NomeCognome->setText(d->NomeCognome);
    txtCliente_Indirizzo->setText(d->Indirizzo);
    txtCliente_Citta->setText(d->Citta);
    txtCliente_Cap->setText(d->Cap);
    txtCliente_Prov->setText(d->Prov);
    txtTelFisso->setText(d->TelFisso);
    txtCliente_NumeroTelefono->setText(d->NumeroTelefono);
    txtCodFis->setText(d->CodFis);
    txtPIVA->setText(d->PIVA);
    txtCliente_Email->setText(d->Email);
    txtAnnotazioni->setPlainText(d->Annotazioni);
}

DatiCliente frmCliente::datiDigitati() const
{
    DatiCliente d;
    d.NomeCognome = txtCliente_NomeCognome->text();
    d.Indirizzo = txtCliente_Indirizzo->text();
    d.Citta = txtCliente_Citta->text();
    d.Cap = txtCliente_Cap->text();
    d.Prov = txtCliente_Prov->text();
    d.TelFisso = txtTelFisso->text();
    d.NumeroTelefono = txtCliente_NumeroTelefono->text();
    d.CodFis = txtCodFis->text();
    d.PIVA = txtPIVA->text();
    d.Email = txtCliente_Email->text();
    d.Annotazioni = txtAnnotazioni->toPlainText();
    return d;
}

void frmCliente::cmdSalva_Click()
{
    Intercetta([&] {
        if (!cn_)
            cn_ = fx::db::Connection::open(contesto_.StrConnessioneCorrente);
        const DatiCliente dati = ApplicaRegolaApici(datiDigitati());
        txtCliente_NomeCognome->setText(dati.NomeCognome);
        txtCliente_Citta->setText(dati.Citta);
        // The opener's record window saves without looking at the other customers.
        bool puoSalvare = true;
        if (profilo_ == ProfiloClienti::Vista) {
            ID_Cliente = SalvaCliente(*cn_, ID_Cliente, dati, profilo_);
            accept();
            return;
        }
        if (const auto omonimo = ClienteConStessoCellulare(*cn_, dati.NumeroTelefono, ID_Cliente)) {
            fx::ui::MsgBox(MessaggioCellulareEsistente(*omonimo), fx::ui::OkOnly, QStringLiteral("Attenzione"));
            puoSalvare = false;
        }
        if (puoSalvare) {
            if (const auto cellulare = CellulareClienteSimile(*cn_, dati.NomeCognome, ID_Cliente)) {
                if (fx::ui::MsgBox(DomandaNomeEsistente(*cellulare), fx::ui::YesNo,
                                   QStringLiteral("Attenzione, Confermare la scelta")) == fx::ui::MsgBoxResult::No)
                    puoSalvare = false;
            }
        }
        if (!puoSalvare)
            return;
        ID_Cliente = SalvaCliente(*cn_, ID_Cliente, dati);
        accept();
    });
}

void frmCliente::cmdChiudi_Click()
{
    reject();
}

} // namespace fx::frame
