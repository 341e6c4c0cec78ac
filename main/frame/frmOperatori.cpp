/*
 * Edits the operators on a fixed number of lines and writes them back together. Form_Load reads
 * them into caricati_ and fills the boxes; cmdSalva_Click gathers the boxes into a
 * ModificheOperatori, which is validated and saved against that same loaded copy. Loading and
 * saving each open their own connection, so none is held while the window is open. The window
 * deletes itself on closing and must therefore be created with new.
 */
#include "main/frame/frmOperatori.h"

#include "main/frame/Contesto.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fx::frame {

frmOperatori::frmOperatori(Contesto& contesto, QWidget* parent) : QWidget(parent, Qt::Window), contesto_(contesto)
{
    setObjectName(QStringLiteral("frmOperatori"));
    setWindowTitle(QStringLiteral("Gestione Operatori"));
    setAttribute(Qt::WA_DeleteOnClose);
    fx::ui::Form f(this);
    fx::ui::Form operatori = f.group(QStringLiteral("Frame1"), QStringLiteral("Operatori"));
    QWidget* frame = operatori.owner();
    // The headings stand over the boxes, as wide as they are.
    auto* intestazioneNome = fx::ui::caption(frame, QStringLiteral("Nome utente"));
    auto* intestazionePwd = fx::ui::caption(frame, QStringLiteral("Password"));
    operatori.rowOf(QString(), {intestazioneNome, intestazionePwd});
    for (int i = 0; i < kRigheOperatori; ++i) {
        // References into the member arrays: assigning to them fills the line's slots. Index 0 is
        // the line labelled 1, with the boxes txtNomeUtente_0 and txtPwd_0.
        auto*& nome = txtNomeUtente[size_t(i)];
        auto*& pwd = txtPwd[size_t(i)];
        nome = fx::ui::sized(fx::ui::box(frame, QStringLiteral("txtNomeUtente_%1").arg(i), 50), 20);
        pwd = fx::ui::sized(fx::ui::box(frame, QStringLiteral("txtPwd_%1").arg(i)), 20);
        pwd->setEchoMode(QLineEdit::Password);
        operatori.rowOf(QString::number(i + 1), {nome, pwd});
    }
    // The boxes are all sized alike, so the first line gives the width for the whole column.
    intestazioneNome->setFixedWidth(txtNomeUtente[0]->width());
    intestazionePwd->setFixedWidth(txtPwd[0]->width());
    chkSoloProprie = fx::ui::checkBox(
        this, QStringLiteral("chkSoloProprie"), QStringLiteral("Tranne admin, ogni operatore accede solo alle proprie schede"));
    f.row(QString(), chkSoloProprie);
    f.note(QStringLiteral("La gestione degli operatori si attiva nelle impostazioni (menu File, voce Opzioni)."));
    cmdSalva = fx::ui::button(this, QStringLiteral("cmdSalva"), QStringLiteral("Salva"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({cmdSalva, cmdChiudi});
    connect(cmdSalva, &QPushButton::clicked, this, &frmOperatori::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmOperatori::cmdChiudi_Click);
    Form_Load();
}

void frmOperatori::Form_Load()
{
    letto_ = CaricaOChiudi(*this, [&] {
        auto cn = fx::db::Connection::open(contesto_.StrConnessioneDB);
        caricati_ = CaricaOperatori(*cn);
    });
    // After a failed load the boxes are not filled, and letto_ stays false, which turns Salva into
    // a no-op.
    if (!letto_)
        return;
    for (size_t i = 0; i < size_t(kRigheOperatori); ++i) {
        txtNomeUtente[i]->setText(caricati_.righe[i].nome);
        // Passwords are not shown, not even as dots: whatever is in these boxes on saving was
        // typed in this window.
        txtPwd[i]->clear();
    }
    chkSoloProprie->setChecked(caricati_.soloProprie);
}

void frmOperatori::cmdSalva_Click()
{
    if (!letto_)
        return;
    // Line i of the boxes goes to entry i, the same index as in caricati_.righe; an emptied line
    // keeps its place and the others do not move up.
    ModificheOperatori m;
    for (size_t i = 0; i < size_t(kRigheOperatori); ++i) {
        m.nomi[i] = txtNomeUtente[i]->text();
        m.passwordDigitate[i] = txtPwd[i]->text();
    }
    m.soloProprie = chkSoloProprie->isChecked();
    // An empty message means the changes are valid. Otherwise it is shown and the window stays
    // open with what was typed.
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
    // Reached only after a successful save.
    close();
}

void frmOperatori::cmdChiudi_Click()
{
    close();
}

} // namespace fx::frame
