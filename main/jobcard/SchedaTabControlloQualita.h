#pragma once
// The "C.Q." tab: the quality-control switch and the checklist grid FGCQ (test, its
// description and the result the operator ticks).
#include "main/jobcard/SchedaCore.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;

namespace fx::ui {
class Grid;
}

namespace fx::jobcard {

class SchedaAperta;

class SchedaTabControlloQualita : public QWidget {
    Q_OBJECT
public:
    explicit SchedaTabControlloQualita(QWidget* padre);

    // The grid's columns: the test's ID, its description, the result ("-1" passed, "0" not).
    enum Colonna { ColIdTest = 1, ColDescrizione = 2, ColEsito = 3 };

    void riempi(const std::vector<RigaCQ>& righe);
    // The results the grid shows into the rows it was filled with.
    void leggiEsiti(std::vector<RigaCQ>& righe) const;
    void mostraGriglia(bool visibile);

    // The handlers of the tab's controls, over the card s.
    void collega(SchedaAperta& s);
    void chkAttivaCQ_Click();

    QCheckBox* chkAttivaCQ;
    ui::Grid* FGCQ;
    QLabel* LabelModificaListaCQ;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    // The selector column narrow, the test's ID hidden, the description 70 % of the grid.
    void impostaLarghezze();

    SchedaAperta* scheda_ = nullptr;
};

} // namespace fx::jobcard
