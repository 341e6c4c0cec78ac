/*
 * Builds the dialog that edits one customer, fills it when the window is shown and writes it back
 * on Salva. showEvent starts Form_Load, which opens the dialog's own connection; the load, the
 * duplicate checks and the save share it until done closes it. ID_Cliente goes in as the row to
 * load and comes out as the row saved, so it must be set before the dialog is shown. letto_ keeps
 * the outcome of the load, and without a good load cmdSalva_Click does nothing.
 */
#include "main/frame/frmCliente.h"

#include "platform/ui/ValoriLetti.h"

#include "main/frame/Contesto.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::frame {

frmCliente::frmCliente(Contesto& contesto, int idCliente, QWidget* parent, ProfiloClienti profilo)
    : QDialog(parent), ID_Cliente(idCliente), contesto_(contesto), profilo_(profilo)
{
    setObjectName(QStringLiteral("frmCliente"));
    setWindowTitle(QStringLiteral("Cliente"));
    // The name and address on the left, phones and tax codes on the right, the notes under both.
    fx::ui::Form f(this, 2);
    const auto campo
        = [this](const char* nome, int lunghezza) { return fx::ui::box(this, QString::fromLatin1(nome), lunghezza); };
    using L = LunghezzeCliente;
    using fx::ui::Content;
    txtCliente_NomeCognome = f.row(QStringLiteral("Denominazione"), campo("txtCliente_NomeCognome", L::NomeCognome));
    txtCliente_Indirizzo = f.row(QStringLiteral("Indirizzo"), campo("txtCliente_Indirizzo", L::Indirizzo));
    txtCliente_Citta = f.row(QStringLiteral("Città"), campo("txtCliente_Citta", L::Citta));
    txtCliente_Cap = f.row(QStringLiteral("CAP"), fx::ui::sized(campo("txtCliente_Cap", L::Cap), L::Cap, Content::Code));
    txtCliente_Prov = f.row(QStringLiteral("Prov"), fx::ui::sized(campo("txtCliente_Prov", L::Prov), L::Prov));
    f.nextColumn();
    // The 20 sets only the width of the box; how much can be typed comes from L::TelFisso, passed
    // through campo.
    txtTelFisso = f.row(QStringLiteral("Num. Tel. fisso"), fx::ui::sized(campo("txtTelFisso", L::TelFisso), 20));
    txtCliente_NumeroTelefono
        = f.row(profilo_ == ProfiloClienti::Vista ? QStringLiteral("Num. Tel. cellulare") : QStringLiteral("Num. Tel. Cellulare"),
            fx::ui::sized(campo("txtCliente_NumeroTelefono", L::NumeroTelefono), 20),
            {fx::ui::caption(this, QStringLiteral("(inserire solo numeri)"))});
    // 16 capitals take the room of 20 characters of text.
    txtCodFis = f.row(QStringLiteral("Cod.Fis."), fx::ui::sized(campo("txtCodFis", L::CodFis), 20));
    txtPIVA = f.row(QStringLiteral("P.IVA"), fx::ui::sized(campo("txtPIVA", L::PIVA), L::PIVA, Content::Code));
    txtCliente_Email = f.row(QStringLiteral("Email"), campo("txtCliente_Email", L::Email));
    // Names and addresses show most of what they hold even at the window's first size.
    for (QLineEdit* testo : {txtCliente_NomeCognome, txtCliente_Indirizzo, txtCliente_Citta, txtCliente_Email})
        testo->setMinimumWidth(fx::ui::widthFor(testo, 36));
    txtAnnotazioni = fx::ui::textArea(this, QStringLiteral("txtAnnotazioni"));
    txtAnnotazioni->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the notes for cmdSalva instead of typing a tab character, which would trap the
    // keyboard user in the box.
    txtAnnotazioni->setTabChangesFocus(true);
    // QPlainTextEdit has no maximum length of its own, unlike QLineEdit, so the limit needs this
    // helper.
    fx::ui::setMaxLength(txtAnnotazioni, L::Annotazioni);
    f.across(new QLabel(QStringLiteral("Annotazioni"), this));
    f.across(txtAnnotazioni);

    cmdSalva = fx::ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({cmdSalva, cmdChiudi});

    QWidget* ordine[] = {txtCliente_NomeCognome, txtCliente_Indirizzo, txtCliente_Citta, txtCliente_Cap, txtCliente_Prov,
        txtTelFisso, txtCliente_NumeroTelefono, txtCodFis, txtPIVA, txtCliente_Email, txtAnnotazioni, cmdSalva, cmdChiudi};
    // Each call places one widget right after its predecessor, so the pairs must run from first to
    // last: name to address, then address to city, and so on.
    for (std::size_t i = 1; i < std::size(ordine); ++i) setTabOrder(ordine[i - 1], ordine[i]);

    connect(cmdSalva, &QPushButton::clicked, this, &frmCliente::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmCliente::cmdChiudi_Click);
}

// Starts with ID 0, a new customer. The opener can still assign ID_Cliente afterwards because the
// constructor reads no data; the load waits for showEvent.
frmCliente::frmCliente(QWidget* parent) : frmCliente(ContestoProgramma(), 0, parent) { }

frmCliente::~frmCliente() = default;

void frmCliente::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Qt also sends show events when a window is restored, and a second load would overwrite what
    // was typed. The flag is raised before Form_Load so that a show event arriving during the load
    // does not start another.
    if (!caricato_) {
        caricato_ = true;
        Form_Load();
    }
}

void frmCliente::done(int r)
{
    // accept() and reject() both end in done(), so the connection is closed whichever way the
    // dialog ends. caricato_ is lowered too, so showing the same dialog again reloads it; letto_
    // is kept because the opener asks caricato() after closing.
    Form_Unload();
    QDialog::done(r);
}

void frmCliente::Form_Load()
{
    letto_ = CaricaOChiudi(*this, [&] {
        cn_.setConnectionString(contesto_.StrConnessioneCorrente);
        cn_.open();
        // With ID 0 the boxes stay empty, but the connection is opened all the same because the
        // checks and the save need it.
        if (ID_Cliente != 0)
            CaricaDatiCliente();
    });
}

void frmCliente::Form_Unload()
{
    cn_.close();
    caricato_ = false;
}

void frmCliente::CaricaDatiCliente()
{
    // The namespace must be spelled out: inside the class the plain name finds this method, not
    // the free function that reads the row.
    const std::optional<DatiCliente> d = fx::frame::CaricaDatiCliente(*cn_, ID_Cliente);
    if (!d)
        return;
    // Each value as stored, so that a save writes back what was not edited (the notes' line breaks).
    for (const auto& [box, testo] : {std::pair<QWidget*, const QString&>{txtCliente_NomeCognome, d->NomeCognome},
             {txtCliente_Indirizzo, d->Indirizzo}, {txtCliente_Citta, d->Citta}, {txtCliente_Cap, d->Cap},
             {txtCliente_Prov, d->Prov}, {txtTelFisso, d->TelFisso}, {txtCliente_NumeroTelefono, d->NumeroTelefono},
             {txtCodFis, d->CodFis}, {txtPIVA, d->PIVA}, {txtCliente_Email, d->Email}, {txtAnnotazioni, d->Annotazioni}})
        fx::ui::mostraLetto(box, fx::Value(testo), testo);
}

DatiCliente frmCliente::datiDigitati() const
{
    // The converter accepts any text, an empty one included, so no box is refused at this point.
    const auto testo = [](const QWidget* box) {
        return fx::ui::daSalvare(box, [](const QString& t) { return std::optional<fx::Value>(std::in_place, t); }).toString();
    };
    DatiCliente d;
    d.NomeCognome = testo(txtCliente_NomeCognome);
    d.Indirizzo = testo(txtCliente_Indirizzo);
    d.Citta = testo(txtCliente_Citta);
    d.Cap = testo(txtCliente_Cap);
    d.Prov = testo(txtCliente_Prov);
    d.TelFisso = testo(txtTelFisso);
    d.NumeroTelefono = testo(txtCliente_NumeroTelefono);
    d.CodFis = testo(txtCodFis);
    d.PIVA = testo(txtPIVA);
    d.Email = testo(txtCliente_Email);
    d.Annotazioni = testo(txtAnnotazioni);
    return d;
}

// Under ProfiloClienti::Vista the record is saved at once. Otherwise an existing mobile number
// stops the save, and a similar name stops it only if the user answers No. A stopped save leaves
// the dialog open with its contents.
void frmCliente::cmdSalva_Click()
{
    if (!letto_)
        return;
    Intercetta([&] {
        const DatiCliente dati = ApplicaRegolaApici(datiDigitati());
        // Name and city are put back as the rule left them, so the boxes show the text that is
        // checked and saved even if the save is then stopped.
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
        // The question about the name is asked only when the number passed; otherwise the user
        // would confirm a save already refused.
        if (puoSalvare) {
            if (const auto cellulare = CellulareClienteSimile(*cn_, dati.NomeCognome, ID_Cliente)) {
                if (fx::ui::MsgBox(
                        DomandaNomeEsistente(*cellulare), fx::ui::YesNo, QStringLiteral("Attenzione, Confermare la scelta"))
                    == fx::ui::MsgBoxResult::No)
                    puoSalvare = false;
            }
        }
        if (!puoSalvare)
            return;
        // The ID is stored before accept() because the opener reads it once exec() returns: a new
        // customer goes in as 0 and comes back as, say, 57. If the save throws, ID_Cliente keeps
        // its value and the dialog is not accepted.
        ID_Cliente = SalvaCliente(*cn_, ID_Cliente, dati);
        accept();
    });
}

void frmCliente::cmdChiudi_Click()
{
    reject();
}

} // namespace fx::frame
