#pragma once
// The window side of the shared routines: the adapter that shows their messages and
// questions in the program's message and input boxes, and the routines that work on
// widgets themselves (library fixora_shared_ui).
#include "shared/Avvisi.h"

class QLineEdit;

namespace fx::shared {

// Semplice: an OK box; Attenzione: OK with the exclamation mark; Critico: the critical icon.
class AvvisiFinestra : public Avvisi {
public:
    void avvisa(const QString& testo, Tono tono, const QString& titolo = QString()) override;
    QString chiedi(const QString& domanda, const QString& titolo, const QString& proposta) override;
};

// The adapter of the running program, for callers that hold no Avvisi of their own.
Avvisi& avvisiFinestra();

// Each call fills the two boxes with the next period of PeriodoSuccessivo (shared/Calendario.h).
void CiclaPeriodo(QLineEdit& dal, QLineEdit& al);

// The number of the program's loaded windows whose name equals the text, case ignored.
int ContaFinestreAperte(const QString& nomeFinestra);

} // namespace fx::shared
