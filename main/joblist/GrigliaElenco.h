#pragma once
// The job list's grid FG and its count label: the rows of a search shown a screen at once and
// the rest read on a timer between window events, their colours and yes/no checks, the
// hidden columns, the row of one card read again and the widths a resize gives the columns.
#include <QObject>
#include <QTimer>
#include <memory>

class QLabel;
class QWidget;

namespace fx::db {
class Recordset;
}
namespace fx::ui {
class Grid;
}

namespace fx::joblist {

struct StatoElenco;

class GrigliaElenco : public QObject {
    Q_OBJECT
public:
    // The grid and the label are the window's children; the settings and the columns are the
    // window's state.
    GrigliaElenco(QWidget* finestra, const StatoElenco& stato);
    ~GrigliaElenco() override;

    // A search's rows: the first screen now, the rest on the timer.
    void mostra(std::unique_ptr<db::Recordset> righe);
    // A search that failed: no rows read on; with svuota, the grid left with its header only.
    void ricercaFallita(bool svuota);
    // Lets the rows still to read go (before the connection they come from closes).
    void lasciaRighe();
    // Shows every row of the last search at once.
    void completaCaricamento();

    void NascondiColonne();
    // The card's row read again, cell by cell, at its place; a card gone keeps its row.
    void aggiornaRiga(int riga, db::Recordset& rs);
    // The column widths of Form_Resize.
    void larghezzeColonne();

    ui::Grid* FG = nullptr;
    QLabel* lblTotaleSchede = nullptr;

signals:
    // Every row of the search is in the grid.
    void elencoCompleto();

private:
    void MostraSiNo();
    void EvidenziaRighe(int primaRiga, int ultimaRiga);
    // The timer's batch: a failure stops the loading, empties the list and is shown.
    void caricaAltreRighe();
    void leggiAltreRighe();
    void caricamentoFallito();
    void fineCaricamento();
    void aggiornaTotale();

    const StatoElenco& stato_;
    std::unique_ptr<db::Recordset> risultato_;
    QTimer caricamento_;
};

} // namespace fx::joblist
