#include "main/jobcard/SchedaTabRiparazione.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Kit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::jobcard {

SchedaTabRiparazione::SchedaTabRiparazione(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    auto* t = new QFormLayout(this);
    txtDescrizioneRiparazione =
        riga(t, QStringLiteral("Descrizione della Riparazione Effettuata"), lunghezzaMassima(ui::textArea(this, nomi::txtDescrizioneRiparazione), 254));
    cmdCercaLavorazione = riga(t, QString(), ui::button(this, QStringLiteral("cmdCercaLavorazione"), QStringLiteral("...")));
    cmdGestioneLavorazioni = riga(t, QString(), ui::button(this, QStringLiteral("cmdGestioneLavorazioni"), QStringLiteral("+")));
    cmdGestioneLavorazioni->setToolTip(QStringLiteral("Gestione Archivio Lavorazioni"));
    nota(this, t,
         QStringLiteral("Scrivi il lavoro effettuato oppure seleziona un modello di descrizione da cui partire per successive integrazioni."));
    txtNonConformita = riga(t, QStringLiteral("Non conformità"), lunghezzaMassima(ui::textArea(this, nomi::txtNonConformita), 100));
    txtSerialNumber3 = riga(t, QStringLiteral("Nuovo Codice IMEI o Seriale"), ui::box(this, nomi::txtSerialNumber3, 50));
    txtTecnicoCheHaConcluso =
        riga(t, QStringLiteral("Tecnico che ha concluso la riparazione"), ui::box(this, nomi::txtTecnicoCheHaConcluso, 30));
    txtNoteSullaRiparazione = profilo.datiOrdine ? riga(t, QStringLiteral("Annotazioni sulla Riparazione da Effettuare"),
                                  lunghezzaMassima(ui::textArea(this, nomi::txtNoteSullaRiparazione), 1024))
                                                 : nullptr;
    allegato = riga(t, QStringLiteral("File Allegato"), new SlotAllegato(this, 4));

    QFormLayout* fn = nullptr;
    FrameNascosto1 = cornice(this, t, QStringLiteral("FrameNascosto1"),
        profilo.codiciRicambi ? QStringLiteral("Codici Ricambi Utilizzati") : QStringLiteral("Nascosto per adesso"), &fn);
    FrameNascosto1->setVisible(profilo.codiciRicambi);
    lstCodiciRicambi
        = riga(fn, profilo.codiciRicambi ? QString() : QStringLiteral("Codici Ricambi Utilizzati (per tecnici Samsung)"),
            ui::list(FrameNascosto1, QStringLiteral("lstCodiciRicambi")));
    cmdAggiungiCodiceRicambio = riga(fn, QString(), ui::button(FrameNascosto1, QStringLiteral("cmdAggiungiCodiceRicambio"), QStringLiteral("+")));
    cmdEliminaCodiceRicambio = riga(fn, QString(), ui::button(FrameNascosto1, QStringLiteral("cmdEliminaCodiceRicambio"), QStringLiteral("-")));
    cmdCopyMemoryRicambio = riga(fn, QString(), ui::button(FrameNascosto1, QStringLiteral("cmdCopyMemoryRicambio"), QStringLiteral("Copia")));
}

void SchedaTabRiparazione::mostraCodici(const QStringList& codici)
{
    lstCodiciRicambi->clear();
    lstCodiciRicambi->addItems(codici);
}

QStringList SchedaTabRiparazione::codici() const
{
    QStringList c;
    for (int i = 0; i < lstCodiciRicambi->count(); ++i) c << lstCodiciRicambi->itemText(i);
    return c;
}

void SchedaTabRiparazione::aggiungiCodice(const QString& codice) { lstCodiciRicambi->addItem(codice); }

void SchedaTabRiparazione::eliminaCodice()
{
    if (lstCodiciRicambi->currentIndex() >= 0)
        lstCodiciRicambi->removeItem(lstCodiciRicambi->currentIndex());
}

std::optional<QString> SchedaTabRiparazione::codiceScelto() const
{
    if (lstCodiciRicambi->currentIndex() < 0)
        return std::nullopt;
    return lstCodiciRicambi->currentText();
}

} // namespace fx::jobcard
