#pragma once
// The tab "Esportazione" of the import program's window: the card-number range, the
// workbook's path and the export.
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace fx::db {
class Connection;
}

namespace fx::cardimport {

class BarraAvanzamento;

class TabEsportazione : public QWidget {
    Q_OBJECT
public:
    // righeMappatura: the mapping rows the import tab's grid holds now.
    TabEsportazione(std::function<int()> righeMappatura, QWidget* parent = nullptr);

    void setConnessione(db::Connection* cn) { cn_ = cn; }
    bool inCorso() const;
    void annulla();

    void cmdSfogliaEsportazione_Click();
    void cmdEsporta_Click();

    QLabel* LabelEsportazione;
    QLabel* LabelEsportaInExcel;
    QLineEdit* txtSchedaNumDal;
    QLineEdit* txtSchedaNumAl;
    QLineEdit* txtFileEsportato;
    QPushButton* cmdSfogliaEsportazione;
    QPushButton* cmdEsporta;
    QProgressBar* prgEsportazione;
    QPushButton* cmdAnnullaEsportazione;

signals:
    void lavoroInCorso(bool inCorso);

private:
    std::function<int()> righeMappatura_;
    db::Connection* cn_ = nullptr;
    BarraAvanzamento* avanzamento_;
};

} // namespace fx::cardimport
