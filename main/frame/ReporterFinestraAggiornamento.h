#pragma once
// The schema upgrade on screen: its progress in frmInformativa, its errors in message boxes.
#include "platform/schema/ReporterAggiornamento.h"

#include <memory>

namespace fx::frame {

class frmInformativa;

class ReporterFinestraAggiornamento : public schema::ReporterAggiornamento {
public:
    ReporterFinestraAggiornamento();
    ~ReporterFinestraAggiornamento() override;

    void mostra(const QString& titolo) override;
    void passoInCorso(const QString& operazione) override;
    void passoCompletato(const QString& lavoro) override;
    void errore(const QString& titolo, const QString& testo) override;
    void chiudi() override;

    // The window while it is shown, else null.
    frmInformativa* finestra() const { return finestra_.get(); }

private:
    std::unique_ptr<frmInformativa> finestra_;
};

} // namespace fx::frame
