#pragma once
// The window side of the send run's messages: the program's message and input boxes
// (shared::avvisiFinestra) and a Sì/No box for its question.
#include "main/notices/sms/CodaSms.h"

namespace fx::sms {

class AvvisiInvioFinestra : public AvvisiInvio {
public:
    void avvisa(const QString& testo, shared::Tono tono, const QString& titolo = QString()) override;
    QString chiedi(const QString& domanda, const QString& titolo, const QString& proposta) override;
    bool conferma(const QString& domanda, const QString& titolo) override;
};

} // namespace fx::sms
