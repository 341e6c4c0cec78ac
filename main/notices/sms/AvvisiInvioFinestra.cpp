/*
 * Hands the send run's messages and input requests unchanged to shared::avvisiFinestra(), and asks
 * its question in a yes/no box of its own. Only a Yes counts as consent; any other result returns
 * false.
 */
#include "main/notices/sms/AvvisiInvioFinestra.h"

#include "platform/ui/Dialogs.h"
#include "shared/SuSchermo.h"

namespace fx::sms {

void AvvisiInvioFinestra::avvisa(const QString& testo, shared::Tono tono, const QString& titolo)
{
    shared::avvisiFinestra().avvisa(testo, tono, titolo);
}

QString AvvisiInvioFinestra::chiedi(const QString& domanda, const QString& titolo, const QString& proposta)
{
    return shared::avvisiFinestra().chiedi(domanda, titolo, proposta);
}

bool AvvisiInvioFinestra::conferma(const QString& domanda, const QString& titolo)
{
    return ui::MsgBox(domanda, ui::YesNo, titolo) == ui::MsgBoxResult::Yes;
}

} // namespace fx::sms
