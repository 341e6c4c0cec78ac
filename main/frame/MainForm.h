#pragma once
// The main window: the menus and the panel of twelve buttons from which every window of the
// main program opens and every satellite program starts.
#include "main/frame/Diritti.h"

#include <QMainWindow>
#include <map>

class QAction;
class QPushButton;

namespace fx::frame {

struct Contesto;

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(Contesto& contesto, QWidget* parent = nullptr);
    // For the openers that do not hand the context yet: the running program's.
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // Runs one command, its gate first.
    void Esegui(Comando c);
    // "Schede Materiali Ricambi", also run by the job card's "Archivio Ricambi".
    void mnuSchedeMaterialiRicambi_Click();

    QAction* azione(Comando c) const { return azioni_.at(c); }
    QWidget* Picture1;

    // "Fixora 2016 - Prog. ver: 3.3.3"
    static QString Didascalia();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void costruisciMenu();
    void costruisciPannello();
    void AvviaSatellite(Comando c);
    void CopiaDati();
    void CompattaDatabase();
    void RicostruzioneDatabase();
    void MostraOppureAvvisa(bool mostrata);
    void LasciaAperteLeFinestreSopra();

    Contesto& contesto_;
    std::map<Comando, QAction*> azioni_;
};

} // namespace fx::frame
