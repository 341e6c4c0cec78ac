#include "main/frame/frmGestioneDescrizioneEdit.h"

#include "main/frame/Errori.h"
#include "main/frame/GestioneDescrizioni.h"
#include "main/frame/Inizio.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::frame {

frmGestioneDescrizioneEdit::frmGestioneDescrizioneEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGestioneDescrizioneEdit"));
    setWindowTitle(QStringLiteral("Inserisci/Modifica valore"));
    auto* colonna = new QVBoxLayout(this);
    auto* griglia = new QGridLayout;
    txtCodice = new QLineEdit(this);
    txtCodice->setObjectName(QStringLiteral("txtCodice"));
    txtDescrizione = new QLineEdit(this);
    txtDescrizione->setObjectName(QStringLiteral("txtDescrizione"));
    griglia->addWidget(new QLabel(QStringLiteral("Codice"), this), 0, 0);
    griglia->addWidget(txtCodice, 0, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Descrizione"), this), 1, 0);
    griglia->addWidget(txtDescrizione, 1, 1);
    colonna->addLayout(griglia);
    cmdSalva = new QPushButton(QStringLiteral("&Salva"), this);
    cmdSalva->setObjectName(QStringLiteral("cmdSalva"));
    cmdSalva->setAutoDefault(false);
    cmdChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->setAutoDefault(false);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cmdSalva);
    pulsanti->addWidget(cmdChiudi);
    colonna->addLayout(pulsanti);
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
    // The boxes go before the filters watching them: no leaving check on a box being destroyed.
    txtCodice->removeEventFilter(this);
    txtCodiceW->setCtl(nullptr);
    txtDescrizioneW->setCtl(nullptr);
}

TabellaDescrizioni frmGestioneDescrizioneEdit::tabella() const
{
    return {NomeTabella, NomeCampoCodice, NomeCampoDescrizione};
}

QString frmGestioneDescrizioneEdit::Tag() const
{
    return txtCodice->property("Tag").toString();
}

void frmGestioneDescrizioneEdit::setTag(const QString& codice)
{
    txtCodice->setProperty("Tag", codice);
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
    cn_.reset();
    caricato_ = false;
    QDialog::done(r);
}

bool frmGestioneDescrizioneEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCodice && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        // A message box or another window taking the focus is no leaving of the box.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            txtCodice_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmGestioneDescrizioneEdit::Form_Load()
{
    try {
        cn_ = fx::db::Connection::open(Inizio::StrConnessioneDB);
        CaricaValore();
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmGestioneDescrizioneEdit::CaricaValore()
{
    const ValoreDescrizione v = fx::frame::CaricaValore(*cn_, tabella(), ID_Record);
    txtCodice->setMaxLength(v.lunghezzaCodice > 0 ? v.lunghezzaCodice : 32767);
    txtDescrizione->setMaxLength(v.lunghezzaDescrizione > 0 ? v.lunghezzaDescrizione : 32767);
    txtCodice->setText(v.codice);
    setTag(v.codice);
    txtDescrizione->setText(v.descrizione);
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
        if (fx::ui::MsgBox(QStringLiteral("Sicuro di voler cambiare il codice?"), fx::ui::YesNo,
                           QStringLiteral("Conferma")) != fx::ui::MsgBoxResult::Yes) {
            txtCodice->setText(Tag());
            return;
        }
        if (CodiceGiaUsato(*cn_, tabella(), *codice, ID_Record)) {
            fx::ui::MsgBox(QStringLiteral("Esiste già un record con il codice inserito"), fx::ui::Information,
                           QStringLiteral("Errore"));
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
    // A button pressed by its shortcut leaves the focus in the code box: the check runs here,
    // and a code it refuses or puts back is no save.
    const QString digitato = txtCodice->text();
    if (digitato != Tag())
        txtCodice_LostFocus();
    const std::optional<int> codice = CodiceDaTesto(txtCodice->text());
    if (txtCodice->text() != digitato || Tag() != digitato || !codice) {
        txtCodice->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        SalvaValore(*cn_, tabella(), ID_Record, *codice, txtDescrizione->text());
        accept();
    } catch (const std::exception& e) {
        MostraErrore(e);
    }
}

void frmGestioneDescrizioneEdit::cmdChiudi_Click()
{
    reject();
}

} // namespace fx::frame
