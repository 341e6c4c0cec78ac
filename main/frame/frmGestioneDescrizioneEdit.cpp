#include "main/frame/frmGestioneDescrizioneEdit.h"

#include "platform/ui/ValoriLetti.h"

#include "main/frame/Contesto.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

namespace fx::frame {

frmGestioneDescrizioneEdit::frmGestioneDescrizioneEdit(
    Contesto& contesto, const TabellaDescrizioni& tabella, int idRecord, QWidget* parent)
    : QDialog(parent), ID_Record(idRecord), contesto_(contesto), tabella_(tabella)
{
    setObjectName(QStringLiteral("frmGestioneDescrizioneEdit"));
    setWindowTitle(QStringLiteral("Inserisci/Modifica valore"));
    fx::ui::Form f(this);
    // The code columns are long integers: at most 4 digits.
    txtCodice = f.row(
        QStringLiteral("Codice"), fx::ui::sized(fx::ui::box(this, QStringLiteral("txtCodice")), 6, fx::ui::Content::Number));
    // A whole description shows (50 characters, the code tables' own; the repair operations'
    // longer ones scroll), which also leaves the frame room for the title.
    txtDescrizione = f.row(QStringLiteral("Descrizione"), fx::ui::sized(fx::ui::box(this, QStringLiteral("txtDescrizione")), 50));
    txtDescrizione->setMinimumWidth(txtDescrizione->maximumWidth());
    cmdSalva = fx::ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("&Salva"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("&Chiudi"));
    f.buttons({cmdSalva, cmdChiudi});
    setTabOrder(txtDescrizione, cmdSalva);
    setTabOrder(cmdSalva, cmdChiudi);
    setTabOrder(cmdChiudi, txtCodice);

    txtCodiceW = new clsEnhTextBox(this);
    txtCodiceW->setObjectName(QStringLiteral("txtCodiceW"));
    txtDescrizioneW = new clsEnhTextBox(this);
    txtDescrizioneW->setObjectName(QStringLiteral("txtDescrizioneW"));
    txtCodiceW->SetProp(txtCodice, QStringLiteral("Numero"), true, true);
    txtDescrizioneW->SetProp(txtDescrizione, QString(), true, true);
    // Installed after the validating box's own filter, so the code check sees the box first.
    txtCodice->installEventFilter(this);

    connect(cmdSalva, &QPushButton::clicked, this, &frmGestioneDescrizioneEdit::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmGestioneDescrizioneEdit::cmdChiudi_Click);
}

frmGestioneDescrizioneEdit::~frmGestioneDescrizioneEdit()
{
    // No leaving check on a box being destroyed.
    txtCodice->removeEventFilter(this);
}

QString frmGestioneDescrizioneEdit::Tag() const
{
    return fx::ui::tag(txtCodice);
}

void frmGestioneDescrizioneEdit::setTag(const QString& codice)
{
    fx::ui::setTag(txtCodice, codice);
}

void frmGestioneDescrizioneEdit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!caricato_) {
        caricato_ = true;
        Form_Load();
    }
}

void frmGestioneDescrizioneEdit::done(int r)
{
    cn_.close();
    caricato_ = false;
    QDialog::done(r);
}

bool frmGestioneDescrizioneEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCodice && letto_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        // A message box or another window taking the focus is no leaving of the box.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            txtCodice_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmGestioneDescrizioneEdit::Form_Load()
{
    letto_ = CaricaOChiudi(*this, [&] {
        cn_.setConnectionString(contesto_.StrConnessioneDB);
        cn_.open();
        CaricaValore();
    });
}

void frmGestioneDescrizioneEdit::CaricaValore()
{
    const ValoreDescrizione v = fx::frame::CaricaValore(*cn_, tabella_, ID_Record);
    ui::setMaxLength(txtCodice, v.lunghezzaCodice);
    ui::setMaxLength(txtDescrizione, v.lunghezzaDescrizione);
    // As stored, so that a save writes back what was not edited (a code an older release stored
    // as a text).
    ui::mostraLetto(txtCodice, v.codiceLetto, v.codice);
    setTag(v.codice);
    ui::mostraLetto(txtDescrizione, v.descrizioneLetta, v.descrizione);
}

void frmGestioneDescrizioneEdit::txtCodice_LostFocus()
{
    if (txtCodice->text().isEmpty()) {
        txtCodice->setText(Tag());
        return;
    }
    if (txtCodice->text() == Tag())
        return;
    // What is no number is the validating box's to refuse.
    const std::optional<int> codice = CodiceDaTesto(txtCodice->text());
    if (!codice)
        return;
    try {
        if (fx::ui::MsgBox(QStringLiteral("Sicuro di voler cambiare il codice?"), fx::ui::YesNo, QStringLiteral("Conferma"))
            != fx::ui::MsgBoxResult::Yes) {
            txtCodice->setText(Tag());
            return;
        }
        if (CodiceGiaUsato(*cn_, tabella_, *codice, ID_Record)) {
            fx::ui::MsgBox(
                QStringLiteral("Esiste già un record con il codice inserito"), fx::ui::Information, QStringLiteral("Errore"));
            txtCodice->setText(Tag());
            return;
        }
        setTag(txtCodice->text());
    } catch (const std::exception& e) {
        MostraErrore(e);
        txtCodice->setText(Tag());
    }
}

void frmGestioneDescrizioneEdit::cmdSalva_Click()
{
    if (!letto_)
        return;
    // A button pressed by its shortcut leaves the focus in the code box: the check runs here,
    // and a code it refuses or puts back is no save.
    const QString digitato = txtCodice->text();
    if (digitato != Tag())
        txtCodice_LostFocus();
    // A code typed that is no number is the validating box's to refuse; the code as loaded is
    // written back as it was read.
    const std::optional<ValoreLetto> letto = ui::letto(txtCodice);
    const bool comeLetto = letto && testoIntatto(letto->mostrato, digitato);
    if (txtCodice->text() != digitato || Tag() != digitato || (!comeLetto && !CodiceDaTesto(digitato))) {
        txtCodice->setFocus(Qt::OtherFocusReason);
        return;
    }
    Intercetta([&] {
        const Value codice = ui::daSalvare(txtCodice, [](const QString& t) -> std::optional<Value> {
            if (const std::optional<int> c = CodiceDaTesto(t))
                return std::optional<Value>(std::in_place, *c);
            return std::nullopt;
        });
        const Value descrizione
            = ui::daSalvare(txtDescrizione, [](const QString& t) { return std::optional<Value>(std::in_place, t); });
        SalvaValore(*cn_, tabella_, ID_Record, codice, descrizione);
        accept();
    });
}

void frmGestioneDescrizioneEdit::cmdChiudi_Click()
{
    reject();
}

} // namespace fx::frame
