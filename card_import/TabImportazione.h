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
class ConnectionOwner;
}
namespace fx::ui {
class Grid;
}

namespace fx::cardimport {

class BarraAvanzamento;

class TabImportazione : public QWidget {
    Q_OBJECT
public:
    // cn: the window's connection, opened again by a command after a failure.
    explicit TabImportazione(db::ConnectionOwner& cn, QWidget* parent = nullptr);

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

    db::ConnectionOwner& cn_;
    QDate oggi_;
    BarraAvanzamento* avanzamento_;
};

} // namespace fx::cardimport
