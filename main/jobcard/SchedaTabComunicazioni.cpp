#include "main/jobcard/SchedaTabComunicazioni.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::jobcard {

// The communications with the stamp beside them, the template e-mails below; the right half
// of the page stays free.
SchedaTabComunicazioni::SchedaTabComunicazioni(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    ui::Form t(this, 2);
    txtComunicazioni = ui::sized(lunghezzaMassima(ui::textArea(this, nomi::txtComunicazioni), 250), 8);
    cmdInserisciDataOra = ui::button(this, QStringLiteral("cmdInserisciDataOra"), QStringLiteral("Inserisci data e ora"));
    t.row(QStringLiteral("Comunicazioni Intercorse"), txtComunicazioni, {cmdInserisciDataOra});
    cmdEmailDaModelloCliente = cmdEmailDaModelloCommittente = cmdEmailDaModelloCentroEsterno = nullptr;
    if (!profilo.emailDaModello)
        return;
    cmdEmailDaModelloCliente = ui::button(this, QStringLiteral("cmdEmailDaModelloCliente"), QStringLiteral("Cliente"));
    cmdEmailDaModelloCommittente
        = ui::button(this, QStringLiteral("cmdEmailDaModelloCommittente"), QStringLiteral("Committente"));
    cmdEmailDaModelloCentroEsterno
        = ui::button(this, QStringLiteral("cmdEmailDaModelloCentroEsterno"), QStringLiteral("Centro Esterno"));
    t.rowOf(QString(), {cmdEmailDaModelloCliente, cmdEmailDaModelloCommittente, cmdEmailDaModelloCentroEsterno});
    t.note(QStringLiteral(
        "Per inviare un'Email mediante uno dei modelli predistposti, seleziona il tipo di anagrafica desiderato."));
}

} // namespace fx::jobcard
