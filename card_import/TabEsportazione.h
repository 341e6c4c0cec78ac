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
class ConnectionOwner;
}

namespace fx::cardimport {

class BarraAvanzamento;

class TabEsportazione : public QWidget {
    Q_OBJECT
public:
    // cn: the window's connection, opened again by a command after a failure; righeMappatura:
    // the mapping rows the import tab's grid holds now.
    TabEsportazione(db::ConnectionOwner& cn, std::function<int()> righeMappatura, QWidget* parent = nullptr);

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
    db::ConnectionOwner& cn_;
    BarraAvanzamento* avanzamento_;
};

} // namespace fx::cardimport
