#pragma once
// The "Ricambi Utilizzati" tab: the grid FG of the card's spare-part lines, the price
// list applied while typing codes and the document's total. The lines themselves live in
// modGestioneRicambi (kept by the window, whose save writes them); this tab shows and edits them.
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace fx::ui {
class Grid;
}

namespace fx::jobcard {

class modGestioneRicambi;
class SchedaAperta;

class SchedaTabRicambi : public QWidget {
    Q_OBJECT
public:
    explicit SchedaTabRicambi(QWidget* padre);

    // The grid's columns for the lines (once, after the lines are initialised); their
    // widths follow the grid's width from then on.
    void impostaGriglia(const modGestioneRicambi& ricambi);
    // The lines, the total and the current cell as the lines hold them.
    void mostra(const modGestioneRicambi& ricambi);
    // The handlers of the tab's controls, over the card s.
    void collega(SchedaAperta& s);
    // The lines empty, on the price list the tab shows.
    void InizializzaRicambi();
    void mostraRicambi();

    void FG_BeforeEdit(int row, int col, bool* cancel);
    void FG_AfterEdit(int row, int col);
    void cmdCercaArticoli_Click();
    void cmdEliminaRiga_Click();
    void cmdArchivioRicambi_Click();
    void txtListinoPredefinito_LostFocus();

    ui::Grid* FG;
    QLineEdit* txtListinoPredefinito;
    QLineEdit* txtTotDoc;
    QPushButton* cmdCercaArticoli;
    QPushButton* cmdEliminaRiga;
    QPushButton* cmdArchivioRicambi;
    QLineEdit* txtCodArt; // hidden: the article the search chose
    QLineEdit* txtDesArt;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    // Each column its share of the grid's width (layoutRicambi).
    void adattaColonne();

    SchedaAperta* scheda_ = nullptr;
};

} // namespace fx::jobcard
