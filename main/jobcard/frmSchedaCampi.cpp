// What the job card's tabs ask of the window (SchedaAperta): the card's data shown again,
// a card recalled and the quality-control checklist.
#include "main/jobcard/frmScheda.h"

#include "main/jobcard/ControlloQualita.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/RiquadroApparecchio.h"
#include "main/jobcard/SchedaTabControlloQualita.h"
#include "main/jobcard/SchedaTabIngresso.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace fx::jobcard {

void frmScheda::mostraCampi(const DatiScheda& d, std::initializer_list<QLatin1StringView> nomiCampi)
{
    const bool caricamento = blnCaricamento;
    blnCaricamento = true;
    bool documentoCambiato = false;
    for (QLatin1StringView nome : nomiCampi) {
        const QString n(nome);
        if (const auto it = d.testi.find(n); it != d.testi.end()) {
            // The unload document is dated with the repair date and annotated with the repair
            // description: the window writing either on the operator's command rewrites it.
            if ((nome == nomi::txtDataRiparazione || nome == nomi::txtDescrizioneRiparazione) && campi_.text(n) != it->second)
                documentoCambiato = true;
            campi_.setText(n, it->second);
        }
        if (const auto it = d.tag.find(n); it != d.tag.end())
            campi_.setTag(n, it->second);
    }
    blnCaricamento = caricamento;
    if (documentoCambiato && !caricamento)
        stato_.ricambi.blnRicambiModificati = true;
}

void frmScheda::richiamaTutto(long long id)
{
    DatiScheda d = leggiDati();
    richiamaScheda(connessione(), d, id, stato_.imp, QDate::currentDate(), profilo_);
    blnCaricamento = true;
    mostraDati(d);
    pagine_.ingresso->statoPredefinito();
    stato_.dati.righeCQ = d.righeCQ;
    // The repair date and description changed: the unload document follows at the save.
    stato_.ricambi.blnRicambiModificati = true;
    blnCaricamento = false;
    ui::MsgBox(
        QStringLiteral("Attenzione: modificare opportunamente i campi precompilati."), ui::OkOnly, QStringLiteral("Attenzione"));
    pagine_.ingresso->apparecchio->txtDifettoSegnalato->setFocus();
}

void frmScheda::CaricaTestCQ()
{
    if (!pagine_.cq || !pagine_.cq->chkAttivaCQ->isChecked())
        return;
    pagine_.cq->mostraGriglia(true);
    const QComboBox* tipi = pagine_.ingresso->apparecchio->cboTipoApparecchio;
    std::optional<long long> tipo;
    if (tipi->currentIndex() >= 0)
        tipo = tipi->currentData().toLongLong();
    const long long numero = ui::tag(pagine_.ingresso->txtNumScheda).toLongLong();
    stato_.dati.righeCQ = jobcard::CaricaTestCQ(connessione(), IDScheda != 0, numero, tipo);
    pagine_.cq->riempi(stato_.dati.righeCQ);
}

} // namespace fx::jobcard
