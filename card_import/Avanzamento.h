#pragma once
// The progress of a long import or export in the window: a bar and an "Annulla" button. The
// callback it hands the core keeps the window alive (it lets the events through a few times
// a second) and answers false once "Annulla" has been pressed.
#include "card_import/Importazione.h"

#include <QElapsedTimer>
#include <QObject>

class QProgressBar;
class QPushButton;

namespace fx::cardimport {

class BarraAvanzamento : public QObject {
    Q_OBJECT
public:
    BarraAvanzamento(QProgressBar* barra, QPushButton* pulsante, QObject* parent = nullptr);

    // Shows the bar and the button for a run; the callback is valid until fine().
    Avanzamento inizia();
    // For a run in stages: the bar's text names the stage it measures.
    InizioFase fasi();
    void fine();
    bool inCorso() const { return inCorso_; }
    void annulla() { annullato_ = true; }

private:
    bool passo(qsizetype fatte, qsizetype totale);

    QProgressBar* barra_;
    QPushButton* annulla_;
    QElapsedTimer ultimo_;
    bool inCorso_ = false;
    bool annullato_ = false;
};

} // namespace fx::cardimport
