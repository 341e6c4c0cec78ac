#include "main/jobcard/SchedaTabVarie.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace fx::jobcard {

SchedaTabVarie::SchedaTabVarie(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    auto* t = new QFormLayout(this);
    QFormLayout* f6 = nullptr;
    QGroupBox* g6 = cornice(this, t, QStringLiteral("Frame6"), QStringLiteral("Costi Riparazione"), &f6);
    txtCostoSubito = riga(f6, QStringLiteral("Sostenuto"), ui::box(g6, nomi::txtCostoSubito, 50));
    txtCostoAddebitato = riga(f6, QStringLiteral("Addebitato al Cliente"), ui::box(g6, nomi::txtCostoAddebitato, 50));
    txtCostoPreventivo = riga(t, QStringLiteral("Preventivo di Spesa"), ui::box(this, nomi::txtCostoPreventivo, 50));
    txtDataPreventivo = riga(t, QStringLiteral("Data Preventivo"), ui::box(this, nomi::txtDataPreventivo, 10));
    txtAccontoRiparazione = riga(t, QStringLiteral("Acconto Lasciato"), ui::box(this, nomi::txtAccontoRiparazione, 50));
    txtRifDocRic = riga(t, QStringLiteral("Rif. Doc. Addizionale"), ui::box(this, nomi::txtRifDocRic, 50));
    chkDaFatturare = nullptr;
    chkFatturaEseguita = nullptr;
    cmdReinviareInFatturazione = nullptr;
    if (profilo.fatturazione) {
        chkDaFatturare = riga(t, QString(), ui::checkBox(this, nomi::chkDaFatturare, QStringLiteral("Da Fatturare")));
        chkFatturaEseguita = riga(t, QString(), ui::checkBox(this, nomi::chkFatturaEseguita, QStringLiteral("Fattura Eseguita")));
        chkFatturaEseguita->setEnabled(false);
        cmdReinviareInFatturazione = riga(t, QString(),
            ui::button(this, QStringLiteral("cmdReinviareInFatturazione"), QStringLiteral("Reinviare In Fatturazione")));
        cmdReinviareInFatturazione->hide();
    }

    QFormLayout* fc = nullptr;
    QGroupBox* gc = cornice(this, t, QStringLiteral("FrameCommittente"), QStringLiteral("Committente"), &fc);
    txtCommittente = riga(fc, QString(), ui::box(gc, nomi::txtCommittente, 30));
    bloccata(txtCommittente);
    txtCommittente->setToolTip(QStringLiteral("Persona o ditta che ha portato l'apparecchio"));
    cmdSelezCommittente = riga(fc, QString(), ui::button(gc, QStringLiteral("cmdSelezCommittente"), QStringLiteral("...")));
    cmdGestioneCommittenti = riga(fc, QString(), ui::button(gc, QStringLiteral("cmdGestioneCommittenti"), QStringLiteral("+")));
    cmdGestioneCommittenti->setToolTip(QStringLiteral("Gestione Archivio Committenti"));
    cmdEmailCommittente = riga(fc, QString(), ui::button(gc, QStringLiteral("cmdEmailCommittente"), QStringLiteral("@")));
    cmdEmailCommittente->hide();
    txtRifDDTUscitaComm = riga(fc, QStringLiteral("Rif. DDT in uscita"), ui::box(gc, nomi::txtRifDDTUscitaComm, 50));
    txtRifDDTEntrataComm = riga(fc, QStringLiteral("Rif. DDT in entrata"), ui::box(gc, nomi::txtRifDDTEntrataComm, 50));

    QFormLayout* fa = nullptr;
    QGroupBox* ga = cornice(this, t, QStringLiteral("FrameCentroAssistenza"), QStringLiteral("Centro Assistenza Esterno"), &fa);
    txtID_CentroAss = riga(fa, QString(), ui::box(ga, nomi::txtID_CentroAss, 30));
    bloccata(txtID_CentroAss);
    txtID_CentroAss->setToolTip(QStringLiteral("Persona o ditta a cui è stato consegnato l'apparecchio per la riparazione"));
    cmdCercaCentroAssistenza = riga(fa, QString(), ui::button(ga, QStringLiteral("cmdCercaCentroAssistenza"), QStringLiteral("...")));
    cmdGestioneCentriAss = riga(fa, QString(), ui::button(ga, QStringLiteral("cmdGestioneCentriAss"), QStringLiteral("+")));
    cmdGestioneCentriAss->setToolTip(QStringLiteral("Gestione Archivio PuntiRiparazione"));
    cmdEmailCentroAssistenza = riga(fa, QString(), ui::button(ga, QStringLiteral("cmdEmailCentroAssistenza"), QStringLiteral("@")));
    cmdEmailCentroAssistenza->hide();
    txtRifDDTUscita = riga(fa, QStringLiteral("Rif. DDT in uscita"), ui::box(ga, nomi::txtRifDDTUscita, 50));
    txtRifDDTEntrata = riga(fa, QStringLiteral("Rif. DDT in entrata"), ui::box(ga, nomi::txtRifDDTEntrata, 50));
    for (QLineEdit* rif : {txtRifDDTUscitaComm, txtRifDDTEntrataComm, txtRifDDTUscita, txtRifDDTEntrata})
        sfondo(rif, Grigio);
}

} // namespace fx::jobcard
