#include "parts_documents/frmOpzioniStampa.h"

#include "main/frame/Errori.h"
#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/ui/Kit.h"
#include "shared/SuSchermo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fx::documenti {

frmOpzioniStampa::frmOpzioniStampa(QString strConn, QWidget* parent) : QDialog(parent), strConn_(std::move(strConn))
{
    setObjectName(QStringLiteral("frmOpzioniStampa"));
    setWindowTitle(QStringLiteral("Opzioni di Stampa"));
    auto* l = new QVBoxLayout(this);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo di Stampa"), this);
    tipo->setObjectName(QStringLiteral("FrameTipoStampa"));
    auto* lt = new QHBoxLayout(tipo);
    OptionTipoStampa0 = new QRadioButton(QStringLiteral("Stampa Movimentazione"), tipo);
    OptionTipoStampa0->setObjectName(QStringLiteral("OptionTipoStampa0"));
    OptionTipoStampa0->setChecked(true);
    OptionTipoStampa1 = new QRadioButton(QStringLiteral("Stampa Riepilogo"), tipo);
    OptionTipoStampa1->setObjectName(QStringLiteral("OptionTipoStampa1"));
    lt->addWidget(OptionTipoStampa0);
    lt->addWidget(OptionTipoStampa1);
    l->addWidget(tipo);
    auto* lb = new QHBoxLayout;
    cmdStampa = ui::button(this, QStringLiteral("cmdStampa"), QStringLiteral("Esegui Stampa"));
    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    lb->addWidget(cmdStampa);
    lb->addWidget(cmdChiudi);
    l->addLayout(lb);
    connect(cmdStampa, &QPushButton::clicked, this, [this] { cmdStampa_Click(); });
    connect(cmdChiudi, &QPushButton::clicked, this, [this] { reject(); });
}

void frmOpzioniStampa::cmdStampa_Click()
{
    frame::Intercetta([&] {
        // A connection of the print's own: its work table is private to it.
        const auto cn = db::Connection::open(strConn_);
        const SelezioneStampa s{condizioni, TitoloFiltri, CodiceArticolo};
        report::showPreview(OptionTipoStampa0->isChecked() ? componiMovimentazioni(*cn, shared::avvisiFinestra(), s)
                                                           : componiRiepilogo(*cn, shared::avvisiFinestra(), s),
            this);
    });
}

} // namespace fx::documenti
