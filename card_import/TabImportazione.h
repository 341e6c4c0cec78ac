#pragma once
// The tab "Importazione" of the import program's window: the CSV file, the mapping grid of
// its headings to the job-card fields (saved in TMapColonneImportazione), the import and its
// status text.
#include "card_import/Mappatura.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace fx::db {
class Connection;
}
namespace fx::ui {
class Grid;
}

namespace fx::cardimport {

class BarraAvanzamento;

class TabImportazione : public QWidget {
    Q_OBJECT
public:
    explicit TabImportazione(QWidget* parent = nullptr);

    // The window's connection; none before the window has loaded.
    void setConnessione(db::Connection* cn) { cn_ = cn; }
    // The date the imported cards are taken in (today unless a test sets it).
    void setOggi(const QDate& oggi) { oggi_ = oggi; }
    bool inCorso() const;
    void annulla();

    // The grid's mapping rows as they stand.
    std::vector<RigaMappatura> righeGriglia() const;

    void CaricaMappatura();
    void ImpostaListaCampi();
    void cmdSfoglia_Click();
    void cmdRicaricaColonneCSV_Click();
    void cmdSalvaMapping_Click();
    void cmdImporta_Click();

    QLabel* lblFileImportazione;
    QLineEdit* txtFileImportazione;
    QPushButton* cmdSfoglia;
    QGroupBox* FrameElencoRecords;
    ui::Grid* FG;
    QPushButton* cmdSalvaMapping;
    QPushButton* cmdRicaricaColonneCSV;
    QLabel* lblStatus;
    QPlainTextEdit* txtStatusImport;
    QPushButton* cmdImporta;
    QProgressBar* prgImportazione;
    QPushButton* cmdAnnullaImportazione;

signals:
    // A long run starts or ends: the window locks its other commands meanwhile.
    void lavoroInCorso(bool inCorso);

private:
    void aggiungiStato(const QString& testo);

    db::Connection* cn_ = nullptr;
    QDate oggi_;
    BarraAvanzamento* avanzamento_;
};

} // namespace fx::cardimport
