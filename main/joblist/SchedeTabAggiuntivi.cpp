#include "main/joblist/SchedeTabAggiuntivi.h"

#include "main/joblist/CaselleElenco.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fx::joblist {

SchedeTabAggiuntivi::SchedeTabAggiuntivi(QWidget* padre) : QWidget(padre)
{
    cboFatturata = ui::list(this, QStringLiteral("cboFatturata"));
    chkRientri = ui::checkBox(this, QStringLiteral("chkRientri"), QStringLiteral("Apparecchi Rientrati negli ultimi"));
    txtNumeroMesiRientri = ui::box(this, QStringLiteral("txtNumeroMesiRientri"));
    txtNumeroMesiRientri->setText(QStringLiteral("6"));
    chkAttivaFiltroDataRip = ui::checkBox(this, QStringLiteral("chkAttivaFiltroDataRip"), QStringLiteral("Attiva"));
    txtDataRipDal = ui::box(this, QStringLiteral("txtDataRipDal"));
    txtDataRipAl = ui::box(this, QStringLiteral("txtDataRipAl"));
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

    auto* g = new QGridLayout(this);
    const auto etichetta = [this](const QString& t) { return new QLabel(t, this); };
    int r = 0;
    g->addWidget(etichetta(QStringLiteral("Fatturata")), r, 0);
    g->addWidget(cboFatturata, r, 1);
    g->addWidget(chkRientri, r, 2);
    g->addWidget(txtNumeroMesiRientri, r, 3);
    g->addWidget(etichetta(QStringLiteral("mesi")), r, 4);
    ++r;
    g->addWidget(etichetta(QStringLiteral("Data Riparazione")), r, 0);
    g->addWidget(chkAttivaFiltroDataRip, r, 1);
    g->addWidget(etichetta(QStringLiteral("Dal")), r, 2);
    g->addWidget(txtDataRipDal, r, 3);
    g->addWidget(etichetta(QStringLiteral("al")), r, 4);
    g->addWidget(txtDataRipAl, r, 5);
    ++r;
    g->addWidget(etichetta(QStringLiteral("Modello")), r, 0);
    g->addWidget(txtModello, r, 1, 1, 2);
    g->addWidget(chkModelloFullText, r, 3);
    g->addWidget(etichetta(QStringLiteral("Num telefono cliente")), r, 4);
    g->addWidget(txtTelefonoCliente, r, 5);
    ++r;
    g->addWidget(etichetta(QStringLiteral("Marca")), r, 0);
    g->addWidget(cboMarca, r, 1, 1, 2);
    g->addWidget(etichetta(QStringLiteral("Operatore")), r, 3);
    g->addWidget(txtNomeOperatore, r, 4);
    g->addWidget(cmdCercaOperatore, r, 5);
    ++r;
    g->addWidget(etichetta(QStringLiteral("Tipo Apparecchio")), r, 0);
    g->addWidget(cboTipoApparecchio, r, 1, 1, 2);
    g->addWidget(cmdCerca2, r, 5);

    svuotaConTasti(txtNomeOperatore, {ui::vbKeyDelete, ui::vbKeyCancel}, false);
    // A model typed is searched as part of the field.
    uscitaModello_ = new UscitaCasella(txtModello, [this] {
        if (!txtModello->text().isEmpty())
            chkModelloFullText->setChecked(true);
    });
}

SchedeTabAggiuntivi::~SchedeTabAggiuntivi()
{
    delete uscitaModello_;
}

void SchedeTabAggiuntivi::azzera(const QString& dal, const QString& al)
{
    txtDataRipDal->setText(dal);
    txtDataRipAl->setText(al);
    cboFatturata->clear();
    cboFatturata->addItems({QStringLiteral("Tutto"), QStringLiteral("Fatturata"), QStringLiteral("Non Fatturata")});
    cboFatturata->setCurrentIndex(0);
    chkRientri->setChecked(false);
    txtModello->clear();
    chkModelloFullText->setChecked(false);
    txtTelefonoCliente->clear();
    cboMarca->setCurrentIndex(cboMarca->count() > 0 ? 0 : -1);
    txtNomeOperatore->clear();
    cboTipoApparecchio->setCurrentIndex(cboTipoApparecchio->count() > 0 ? 0 : -1);
}

void SchedeTabAggiuntivi::leggi(FiltriElenco& f) const
{
    f.fatturata = cboFatturata->currentIndex() < 0 ? 0 : cboFatturata->currentIndex();
    f.rientri = chkRientri->isChecked();
    f.numeroMesiRientri = txtNumeroMesiRientri->text();
    f.attivaFiltroDataRip = chkAttivaFiltroDataRip->isChecked();
    f.dataRipDal = txtDataRipDal->text();
    f.dataRipAl = txtDataRipAl->text();
    f.modello = txtModello->text();
    f.modelloFullText = chkModelloFullText->isChecked();
    f.telefonoCliente = txtTelefonoCliente->text();
    f.marca = cboMarca->currentData().toLongLong();
    f.nomeOperatore = txtNomeOperatore->text();
    f.tipoApparecchio = cboTipoApparecchio->currentData().toLongLong();
}

} // namespace fx::joblist
