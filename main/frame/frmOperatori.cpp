#include "main/frame/frmOperatori.h"

#include "main/frame/Contesto.h"
#include "main/frame/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::frame {

frmOperatori::frmOperatori(Contesto& contesto, QWidget* parent) : QWidget(parent, Qt::Window), contesto_(contesto)
{
    setObjectName(QStringLiteral("frmOperatori"));
    setWindowTitle(QStringLiteral("Gestione Operatori"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* colonna = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Operatori"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* griglia = new QGridLayout(frame);
    griglia->addWidget(new QLabel(QStringLiteral("Nome utente"), frame), 0, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Password"), frame), 0, 2);
    for (int i = 0; i < kRigheOperatori; ++i) {
        auto*& nome = txtNomeUtente[size_t(i)];
        auto*& pwd = txtPwd[size_t(i)];
        nome = fx::ui::box(frame, QStringLiteral("txtNomeUtente_%1").arg(i), 50);
        pwd = fx::ui::box(frame, QStringLiteral("txtPwd_%1").arg(i));
        pwd->setEchoMode(QLineEdit::Password);
        griglia->addWidget(new QLabel(QString::number(i + 1), frame), i + 1, 0);
        griglia->addWidget(nome, i + 1, 1);
        griglia->addWidget(pwd, i + 1, 2);
    }
    colonna->addWidget(frame);
    chkSoloProprie = fx::ui::checkBox(this, QStringLiteral("chkSoloProprie"),
                                      QStringLiteral("Tranne admin, ogni operatore accede solo alle proprie schede"));
    colonna->addWidget(chkSoloProprie);
    colonna->addWidget(new QLabel(QStringLiteral("La gestione degli operatori si attiva nelle impostazioni "
                                                 "(menu File, voce Opzioni)."),
                                  this));
    cmdSalva = fx::ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cmdSalva);
    pulsanti->addWidget(cmdChiudi);
    colonna->addLayout(pulsanti);
    connect(cmdSalva, &QPushButton::clicked, this, &frmOperatori::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmOperatori::cmdChiudi_Click);
    Form_Load();
}

void frmOperatori::Form_Load()
{
    try {
        auto cn = fx::db::Connection::open(contesto_.StrConnessioneDB);
        caricati_ = CaricaOperatori(*cn);
    } catch (const fx::db::DbError& e) {
        MostraErrore(e);
        return;
    }
    for (size_t i = 0; i < size_t(kRigheOperatori); ++i) {
        txtNomeUtente[i]->setText(caricati_.righe[i].nome);
        txtPwd[i]->clear();
    }
    chkSoloProprie->setChecked(caricati_.soloProprie);
}

void frmOperatori::cmdSalva_Click()
{
    ModificheOperatori m;
    for (size_t i = 0; i < size_t(kRigheOperatori); ++i) {
        m.nomi[i] = txtNomeUtente[i]->text();
        m.passwordDigitate[i] = txtPwd[i]->text();
    }
    m.soloProprie = chkSoloProprie->isChecked();
    const QString avviso = ValidaOperatori(caricati_, m);
    if (!avviso.isEmpty()) {
        fx::ui::MsgBox(avviso, fx::ui::Exclamation, QStringLiteral("Attenzione"));
        return;
    }
    try {
        auto cn = fx::db::Connection::open(contesto_.StrConnessioneDB);
        SalvaOperatori(*cn, caricati_, m);
    } catch (const fx::db::DbError& e) {
        MostraErrore(e);
        return;
    }
    close();
}

void frmOperatori::cmdChiudi_Click()
{
    close();
}

} // namespace fx::frame
