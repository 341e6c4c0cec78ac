/*
 * Keeps the record of communications, stamps it with date and time, and starts e-mails from a
 * template. The e-mail buttons exist only if the profile has emailDaModello, and collega connects
 * just those that were made. Each e-mail handler passes the card's services a kind of recipient
 * and an address: the customer's is read from its box, the other two are looked up over the card's
 * connection from the Tag of the box that names them.
 */
#include "main/jobcard/SchedaTabComunicazioni.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaModulo.h"

#include "main/jobcard/CampiScheda.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/NotificheScheda.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/ServiziScheda.h"

#include "platform/ui/Binding.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::jobcard {

// The communications with the stamp beside them, the template e-mails below; the right half
// of the page stays free.
SchedaTabComunicazioni::SchedaTabComunicazioni(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    ui::Form t(this, 2);
    // Typing stops at 250 characters; the 8 is the size given to ui::sized and has nothing to do
    // with that limit.
    txtComunicazioni = ui::sized(lunghezzaMassima(ui::textArea(this, nomi::txtComunicazioni), 250), 8);
    cmdInserisciDataOra = ui::button(this, QStringLiteral("cmdInserisciDataOra"), QStringLiteral("Inserisci data e ora"));
    t.row(QStringLiteral("Comunicazioni Intercorse"), txtComunicazioni, {cmdInserisciDataOra});
    // The pointers are set to null before the early return because collega tests them. Without
    // this they would be left uninitialised for a profile that has no template e-mails.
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

void SchedaTabComunicazioni::collega(SchedaAperta& s)
{
    scheda_ = &s;
    // This button is made for every profile, so it is connected without a test, unlike the three
    // in the table below.
    connect(cmdInserisciDataOra, &QPushButton::clicked, this, &SchedaTabComunicazioni::cmdInserisciDataOra_Click);
    const std::pair<QPushButton*, void (SchedaTabComunicazioni::*)()> comandi[] = {
        {cmdEmailDaModelloCliente, &SchedaTabComunicazioni::cmdEmailDaModelloCliente_Click},
        {cmdEmailDaModelloCommittente, &SchedaTabComunicazioni::cmdEmailDaModelloCommittente_Click},
        {cmdEmailDaModelloCentroEsterno, &SchedaTabComunicazioni::cmdEmailDaModelloCentroEsterno_Click},
    };
    // A null button is skipped: passing it to connect would only give a Qt warning and no
    // connection.
    for (const auto& [bottone, comando] : comandi)
        if (bottone)
            connect(bottone, &QPushButton::clicked, this, comando);
}

void SchedaTabComunicazioni::cmdInserisciDataOra_Click()
{
    // The stamp goes after the existing text, with the computer's local time at the moment of the
    // click.
    txtComunicazioni->setPlainText(txtComunicazioni->toPlainText() + timbroComunicazioni(QDateTime::currentDateTime()));
}

void SchedaTabComunicazioni::cmdEmailDaModelloCliente_Click()
{
    // The address is the one on screen at the moment of the click, read by name through the card
    // because the box sits on another tab.
    frame::Intercetta(
        [&] { scheda_->servizi().emailDaModello(QStringLiteral("Cliente"), scheda_->campi().text(nomi::txtCliente_Email)); });
}

void SchedaTabComunicazioni::cmdEmailDaModelloCommittente_Click()
{
    // The box's Tag, not its text, identifies the recipient: Tag "7" looks up the address for "7",
    // and a box that never had a Tag asks for "0". tagCollegamento reads the control directly, so
    // txtCommittente must exist on the card. The lookup runs before emailDaModello, so if it
    // throws no e-mail is started.
    frame::Intercetta([&] {
        scheda_->servizi().emailDaModello(QStringLiteral("Committente"),
            EmailCommittente(scheda_->connessione(), tagCollegamento(scheda_->campi().control(nomi::txtCommittente))));
    });
}

void SchedaTabComunicazioni::cmdEmailDaModelloCentroEsterno_Click()
{
    // Same path as for the Committente, with the Tag of txtID_CentroAss and its own address
    // lookup; that box must exist too.
    frame::Intercetta([&] {
        scheda_->servizi().emailDaModello(QStringLiteral("CentroEsterno"),
            EmailCentroAssistenza(scheda_->connessione(), tagCollegamento(scheda_->campi().control(nomi::txtID_CentroAss))));
    });
}
} // namespace fx::jobcard
