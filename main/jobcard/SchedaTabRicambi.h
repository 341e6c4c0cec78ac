#pragma once
// The "Ricambi Utilizzati" tab: the grid FG of the card's spare-part lines, the price
// list applied while typing codes and the document's total. The lines themselves live in
// modGestioneRicambi; this tab shows them.
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace fx::ui {
class Grid;
}

namespace fx::jobcard {

class modGestioneRicambi;

class SchedaTabRicambi : public QWidget {
    Q_OBJECT
public:
    explicit SchedaTabRicambi(QWidget* padre);

    // The grid's columns for the lines (once, after the lines are initialised); their
    // widths follow the grid's width from then on.
    void impostaGriglia(const modGestioneRicambi& ricambi);
    // The lines, the total and the current cell as the lines hold them.
    void mostra(const modGestioneRicambi& ricambi);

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
};

} // namespace fx::jobcard
