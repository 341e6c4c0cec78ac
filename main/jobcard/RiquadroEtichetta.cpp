#include "main/jobcard/RiquadroEtichetta.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/StampaScheda.h"

#include "platform/ui/Binding.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace fx::jobcard {

RiquadroEtichetta::RiquadroEtichetta(ui::Form& f) : QObject(f.owner())
{
    ui::Form fe = f.group(QStringLiteral("FrameStampaEtichetta"), QStringLiteral("Stampa Etichetta"));
    QWidget* ge = fe.owner();
    txtCodBarre = fe.row(QStringLiteral("Cod. Barre"), ui::sized(ui::box(ge, nomi::txtCodBarre, 20), 20));
    cmdGenera = ui::button(ge, QStringLiteral("cmdGenera"), QStringLiteral("Genera"));
    cmdGenera->setToolTip(QStringLiteral("Genera un nuovo codice a barre"));
    cmdCodBarreFromImei = ui::button(ge, QStringLiteral("cmdCodBarreFromImei"), QStringLiteral("Seriale"));
    cmdCodBarreFromImei->setToolTip(QStringLiteral("Genera un nuovo codice a barre"));
    fe.rowOf(QString(), {cmdGenera, cmdCodBarreFromImei});
    txtTestoLiberoSuEtich = fe.row(QStringLiteral("Testo Libero o Annotazione"), ui::box(ge, nomi::txtTestoLiberoSuEtich, 30));
    txtTestoLiberoSuEtich->setToolTip(QStringLiteral("Nelle opzioni del programma è possibile impostare un testo predefinito"));
    chkNoAnteprimaEtichetta
        = ui::checkBox(ge, QStringLiteral("chkNoAnteprimaEtichetta"), QStringLiteral("Stampa Senza Anteprima"));
    chkNoAnteprimaEtichetta->setChecked(true);
    cmdStampaEtichetta = ui::button(ge, QStringLiteral("cmdStampaEtichetta"), QStringLiteral("Stam&pa"));
    fe.row(QString(), chkNoAnteprimaEtichetta);
    fe.rowOf(QString(), {cmdStampaEtichetta});
}

void RiquadroEtichetta::collega(SchedaAperta& s)
{
    scheda_ = &s;
    const std::pair<QPushButton*, void (RiquadroEtichetta::*)()> comandi[] = {
        {cmdStampaEtichetta, &RiquadroEtichetta::cmdStampaEtichetta_Click},
        {cmdGenera, &RiquadroEtichetta::cmdGenera_Click},
        {cmdCodBarreFromImei, &RiquadroEtichetta::cmdCodBarreFromImei_Click},
    };
    for (const auto& [bottone, comando] : comandi) connect(bottone, &QPushButton::clicked, this, comando);
}

void RiquadroEtichetta::caricato(const DatiScheda& d)
{
    codBarreIniziale_ = d.testo(nomi::txtCodBarre);
}

void RiquadroEtichetta::cmdGenera_Click()
{
    // A failed search for a free code leaves the box, its tag and the card as they were.
    EsitoCodice e;
    if (!frame::Intercetta([&] { e = generaCodiceBarre(scheda_->connessione(), scheda_->idScheda()); }))
        return;
    if (e.codice) {
        txtCodBarre->setText(e.codice->codice);
        ui::setTag(txtCodBarre, QString::number(e.codice->contatore));
        codBarreIniziale_ = e.codice->codice;
    } else if (!e.avviso.isEmpty()) {
        ui::MsgBox(e.avviso, ui::OkOnly, QStringLiteral("Attenzione"));
    }
    scheda_->SegnaModificato();
}

// The serial becomes the code as it is: no check digit, no check against the other cards
// (the save makes that one), and the tag keeps the counter of a code "Genera" gave just
// before, so that the save still moves the label counter past it.
void RiquadroEtichetta::cmdCodBarreFromImei_Click()
{
    const QString seriale = scheda_->campi().text(nomi::txtSerialNumber);
    if (seriale.size() > ui::maxLength(txtCodBarre)) {
        // The box would cut it, and a label with part of the serial names no device.
        ui::MsgBox(QStringLiteral("Il seriale supera i %1 caratteri del codice a barre e non è stato copiato.")
                       .arg(ui::maxLength(txtCodBarre)),
            ui::Exclamation, QStringLiteral("Attenzione"));
        return;
    }
    if (seriale == txtCodBarre->text())
        return;
    txtCodBarre->setText(seriale);
    codBarreIniziale_ = seriale;
    scheda_->SegnaModificato();
}

void RiquadroEtichetta::txtCodBarreW_Changed()
{
    QLineEdit* box = txtCodBarre;
    if (!box->text().isEmpty()) {
        // The check that cannot read keeps the code unchecked (the save checks it again).
        bool usato = false;
        if (!frame::Intercetta([&] { usato = codiceBarreUsato(scheda_->connessione(), box->text(), scheda_->idScheda()); }))
            return;
        if (usato) {
            ui::MsgBox(QStringLiteral("Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice."),
                ui::Critical, QStringLiteral("Errore"));
            box->setText(codBarreIniziale_);
        } else {
            ui::setTag(box, QStringLiteral("0"));
        }
        // Longer than the column: refused like a duplicate rather than cut when saved.
        if (box->text().size() > 20) {
            ui::MsgBox(QStringLiteral("Il codice a barre non è esatto"), ui::Exclamation, QStringLiteral("Errore"));
            box->setText(codBarreIniziale_);
        } else if (codiceBarreErrato(box->text())) {
            ui::MsgBox(QStringLiteral("Il codice a barre non è esatto"), ui::Exclamation, QStringLiteral("Errore"));
        }
    }
    codBarreIniziale_ = box->text();
    scheda_->SegnaModificato();
}

// The label prints what the boxes show.
void RiquadroEtichetta::cmdStampaEtichetta_Click()
{
    const ui::Binding& campi = scheda_->campi();
    const TestiEtichetta testi{txtCodBarre->text(), campi.text(nomi::txtDataIngresso), campi.text(nomi::txtNumScheda),
        campi.text(nomi::txtCliente_NomeCognome), campi.text(nomi::txtModello), campi.text(nomi::txtSerialNumber),
        txtTestoLiberoSuEtich->text()};
    frame::Intercetta(
        [&] { stampaEtichetta(scheda_->connessione(), testi, chkNoAnteprimaEtichetta->isChecked(), anteprimaSenzaStampante); });
}

} // namespace fx::jobcard
