#pragma once
// The "Annotazioni" tab: the printed and the internal notes, the device's codes and the
// courtesy device lent meanwhile.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::jobcard {

struct ProfiloScheda;
class SchedaAperta;
class SlotAllegato;

class SchedaTabAnnotazioni : public QWidget {
    Q_OBJECT
public:
    // The PIN and unlock codes only where the profile has them (null otherwise).
    SchedaTabAnnotazioni(QWidget* padre, const ProfiloScheda& profilo);

    // The courtesy device's line into the printed notes, and "Fatto!" shown.
    void riportaCortesiaNelleNote();
    // The internal notes behind the master password, and shown again once it was given.
    void nascondiNoteInterne();
    void scopriNoteInterne();

    QPlainTextEdit* txtNoteStampa;
    QPlainTextEdit* txtNoteInterne;
    QPushButton* cmdScopriNoteInterne;
    QLineEdit* txtCodicePIN;
    QLineEdit* txtCodiceSblocco;
    SlotAllegato* allegato; // slot 5
    QLineEdit* txtSost_MarcaModello;
    QLineEdit* txtSost_SerialNumber;
    QPlainTextEdit* txtSost_StatoGenerale;
    QPushButton* cmdAppCortesiaNote;
    QLabel* lblRiportatoInNote;

    // The handlers of the tab's controls, over the card s.
    void collega(SchedaAperta& s);
    void cmdAppCortesiaNote_Click();
    void cmdScopriNoteInterne_Click();

private:
    SchedaAperta* scheda_ = nullptr;
};

} // namespace fx::jobcard
