#include "main/jobcard/SchedaTabComunicazioni.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Kit.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::jobcard {

SchedaTabComunicazioni::SchedaTabComunicazioni(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    auto* t = new QFormLayout(this);
    txtComunicazioni = riga(t, QStringLiteral("Comunicazioni Intercorse"), lunghezzaMassima(ui::textArea(this, nomi::txtComunicazioni), 250));
    cmdInserisciDataOra = riga(t, QString(), ui::button(this, QStringLiteral("cmdInserisciDataOra"), QStringLiteral("Inserisci data e ora")));
    cmdEmailDaModelloCliente = cmdEmailDaModelloCommittente = cmdEmailDaModelloCentroEsterno = nullptr;
    if (!profilo.emailDaModello)
        return;
    cmdEmailDaModelloCliente = riga(t, QString(), ui::button(this, QStringLiteral("cmdEmailDaModelloCliente"), QStringLiteral("Cliente")));
    cmdEmailDaModelloCommittente =
        riga(t, QString(), ui::button(this, QStringLiteral("cmdEmailDaModelloCommittente"), QStringLiteral("Committente")));
    cmdEmailDaModelloCentroEsterno =
        riga(t, QString(), ui::button(this, QStringLiteral("cmdEmailDaModelloCentroEsterno"), QStringLiteral("Centro Esterno")));
    nota(this, t,
         QStringLiteral("Per inviare un'Email mediante uno dei modelli predistposti, seleziona il tipo di anagrafica desiderato."));
}

} // namespace fx::jobcard
