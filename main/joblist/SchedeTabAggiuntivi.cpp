/*
 * Builds the tab of additional filters, resets it and copies its values into a FiltriElenco. The
 * brand and device-type lists start empty and are filled from outside by SchedeFiltri, while the
 * invoiced list is filled by azzera, so both azzera and leggi have to cope with lists that have no
 * items. Values are passed on as the controls show them, dates and months as text, with no
 * checking here.
 */
#include "main/joblist/SchedeTabAggiuntivi.h"

#include "main/joblist/CaselleElenco.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fx::joblist {

// The header gives the control pointers no initial value, so each must be assigned here before the
// sizing, layout and key handling below use it.
SchedeTabAggiuntivi::SchedeTabAggiuntivi(QWidget* padre) : QWidget(padre)
{
    cboFatturata = ui::list(this, QStringLiteral("cboFatturata"));
    chkRientri = ui::checkBox(this, QStringLiteral("chkRientri"), QStringLiteral("Apparecchi Rientrati negli ultimi"));
    txtNumeroMesiRientri = ui::box(this, QStringLiteral("txtNumeroMesiRientri"));
    txtNumeroMesiRientri->setText(QStringLiteral("6"));
    chkAttivaFiltroDataRip = ui::checkBox(this, QStringLiteral("chkAttivaFiltroDataRip"), QStringLiteral("Attiva"));
    txtDataRipDal = ui::box(this, QStringLiteral("txtDataRipDal"));
    txtDataRipAl = ui::box(this, QStringLiteral("txtDataRipAl"));
    // Starting values only; the first azzera replaces both dates with the range it is given.
    txtDataRipDal->setText(QStringLiteral("01/01/2000"));
    txtDataRipAl->setText(QStringLiteral("01/01/2020"));
    txtModello = ui::box(this, QStringLiteral("txtModello"), 50);
    chkModelloFullText = ui::checkBox(this, QStringLiteral("chkModelloFullText"), QStringLiteral("Full text"));
    txtTelefonoCliente = ui::box(this, QStringLiteral("txtTelefonoCliente"), 50);
    cboMarca = ui::list(this, QStringLiteral("cboMarca"));
    txtNomeOperatore = ui::box(this, QStringLiteral("txtNomeOperatore"), 50);
    cboTipoApparecchio = ui::list(this, QStringLiteral("cboTipoApparecchio"));
    cmdCerca2 = ui::button(this, QStringLiteral("cmdCerca2"), QStringLiteral("C&erca"));
    cmdCercaOperatore = ui::button(this, QStringLiteral("cmdCercaOperatore"), QStringLiteral("..."));

    ui::sized(cboFatturata, 14);
    ui::sized(txtNumeroMesiRientri, 3, ui::Content::Number);
    ui::sized(txtDataRipDal, 10, ui::Content::Date);
    ui::sized(txtDataRipAl, 10, ui::Content::Date);
    ui::sized(txtModello, 40);
    ui::sized(cboMarca, 30);
    ui::sized(cboTipoApparecchio, 30);
    ui::sized(txtTelefonoCliente, 20);
    ui::sized(txtNomeOperatore, 30);
    // Rows go into the current column in the order of these calls, so moving a row across a
    // nextColumn call moves it to another column.
    ui::Form f(this, 3);
    f.rowOf(QStringLiteral("Data Riparazione"),
        {chkAttivaFiltroDataRip, ui::caption(this, QStringLiteral("Dal")), txtDataRipDal, ui::caption(this, QStringLiteral("al")),
            txtDataRipAl});
    f.row(QStringLiteral("Fatturata"), cboFatturata);
    f.rowOf(QString(), {chkRientri, txtNumeroMesiRientri, ui::caption(this, QStringLiteral("mesi"))});
    f.nextColumn();
    f.row(QStringLiteral("Modello"), txtModello, {chkModelloFullText});
    f.row(QStringLiteral("Marca"), cboMarca);
    f.row(QStringLiteral("Tipo Apparecchio"), cboTipoApparecchio);
    f.nextColumn();
    f.row(QStringLiteral("Num telefono cliente"), txtTelefonoCliente);
    f.row(QStringLiteral("Operatore"), txtNomeOperatore, {cmdCercaOperatore});
    f.buttons({cmdCerca2});

    // This box has no code in a tag, unlike the principal and centre boxes of the search tab,
    // which pass true here.
    svuotaConTasti(txtNomeOperatore, {ui::vbKeyDelete, ui::vbKeyCancel}, false);
    // A model typed is searched as part of the field.
    uscitaModello_ = new UscitaCasella(txtModello, [this] {
        if (!txtModello->text().isEmpty())
            chkModelloFullText->setChecked(true);
    });
}

// Runs before QWidget deletes the child controls, so txtModello still exists while the object
// attached to it is destroyed. It stands here because the header only forward-declares
// UscitaCasella.
SchedeTabAggiuntivi::~SchedeTabAggiuntivi()
{
    delete uscitaModello_;
}

// The months count and the switch of the repair-date filter are not part of the reset and keep
// their values.
void SchedeTabAggiuntivi::azzera(const QString& dal, const QString& al)
{
    txtDataRipDal->setText(dal);
    txtDataRipAl->setText(al);
    // Filled again at each reset, hence the clear. The order of the items matters: leggi passes on
    // the position, so 0 is "Tutto", 1 "Fatturata" and 2 "Non Fatturata".
    cboFatturata->clear();
    cboFatturata->addItems({QStringLiteral("Tutto"), QStringLiteral("Fatturata"), QStringLiteral("Non Fatturata")});
    cboFatturata->setCurrentIndex(0);
    chkRientri->setChecked(false);
    txtModello->clear();
    chkModelloFullText->setChecked(false);
    txtTelefonoCliente->clear();
    // Only the selection is reset, the items stay; with no items loaded yet, -1 selects nothing.
    cboMarca->setCurrentIndex(cboMarca->count() > 0 ? 0 : -1);
    txtNomeOperatore->clear();
    cboTipoApparecchio->setCurrentIndex(cboTipoApparecchio->count() > 0 ? 0 : -1);
}

void SchedeTabAggiuntivi::leggi(FiltriElenco& f) const
{
    // Before the first azzera the list is empty and the index is -1, which is read as 0, the same
    // as "Tutto".
    f.fatturata = cboFatturata->currentIndex() < 0 ? 0 : cboFatturata->currentIndex();
    f.rientri = chkRientri->isChecked();
    f.numeroMesiRientri = txtNumeroMesiRientri->text();
    f.attivaFiltroDataRip = chkAttivaFiltroDataRip->isChecked();
    f.dataRipDal = txtDataRipDal->text();
    f.dataRipAl = txtDataRipAl->text();
    f.modello = txtModello->text();
    f.modelloFullText = chkModelloFullText->isChecked();
    f.telefonoCliente = txtTelefonoCliente->text();
    // The item's data is the code, not its position. With nothing selected currentData is an
    // invalid QVariant, which converts to 0.
    f.marca = cboMarca->currentData().toLongLong();
    f.nomeOperatore = txtNomeOperatore->text();
    f.tipoApparecchio = cboTipoApparecchio->currentData().toLongLong();
}

} // namespace fx::joblist
