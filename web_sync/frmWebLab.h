#pragma once
// The web synchronisation window: the manual update, the timed one every few minutes,
// the labels and the log of what the steps do. The steps live in Sincronizzazione.
#include "shared/programma/AvvioSP.h"
#include "web_sync/Osservatore.h"
#include "web_sync/Sincronizzazione.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace fx::websync {

struct ParametriWeb {
    QString strConn;
    QString cartellaBase; // the main program's folder
    net::OpzioniHttp http;
};

class frmWebLab : public QWidget, private Osservatore {
    Q_OBJECT
public:
    // Reads the settings (Form_Load); a database failure is thrown to the caller.
    explicit frmWebLab(const ParametriWeb& parametri, QWidget* parent = nullptr);
    ~frmWebLab() override;

    Sincronizzazione& sincronizzazione() { return sync_; }
    // The log as the steps wrote it, each line ending in CR LF.
    const QString& testoLog() const { return log_; }
    // The clock of the timed run (the tests set their own).
    void impostaOrologio(std::function<QDateTime()> orologio) { orologio_ = std::move(orologio); }
    qint32 minutoUltimoAggiornamento() const { return ultimo_; }

    void cmdAggiorna_Click();
    void Timer2_Timer();
    void cmdChiudi_Click();

    QTabWidget* SSTab1;
    QPushButton* cmdAggiorna;
    QLabel* lblTotaleAggiornamentiEseguiti;
    QLabel* lblStatoOperazione;
    QLabel* lblStatoDownloadSchede;
    QProgressBar* prgRichiesta; // the request under way
    QLineEdit* txtIntervalloMinuti;
    QLineEdit* txtOnLineUltimiMesi;
    QLineEdit* txtMinutiMancanti;
    QPlainTextEdit* txtLogStatus;
    QLabel* LabelNota;
    QTimer* Timer2;
    QPushButton* cmdChiudi;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    // The requests run on a thread of their own; the window keeps answering and shows how
    // far the request has come until it ends.
    void attendi(const std::function<void()>& trasferimento, const net::AvanzamentoHttp& avanzamento);
    void mostraAvanzamento(const net::AvanzamentoHttp& avanzamento);
    void mostraTotale();
    void aggiorna();
    qint32 adesso() const;
    int intervallo() const;
    int mesi() const;

    void log(const QString& riga) override;
    void statoOperazione(const QString& testo) override;
    void statoDownloadSchede(const QString& testo) override;
    void lasciaScorrere() override;

    Sincronizzazione sync_;
    std::function<QDateTime()> orologio_;
    QString log_;
    qint32 ultimo_ = 0;
    bool chiusuraRichiesta_ = false;
};

// The program's start once its line is read: the window, alone, deleted when it closes.
// The window in the window registry, over the connection string of field 1 and the folder of
// field 2 (the main program's when empty).
void registraWeb();
bool avviaFinestra(const frame::RigaAvvio& riga);

} // namespace fx::websync
