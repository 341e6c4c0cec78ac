#pragma once
// What the card's tabs share: their colours, the length of a multi-line box, the locked
// lookup box, and the attachment slot (box and its three commands) that five of the tabs
// carry. The tabs lay out their rows with ui::Form.
#include <QColor>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::ui {
class Form;
}

namespace fx::jobcard {

class SchedaAperta;

inline const QColor GialloChiaro(255, 255, 192);
inline const QColor VerdeChiaro(192, 255, 192);
inline const QColor Grigio(224, 224, 224);

void sfondo(QWidget* w, const QColor& colore);
// A multi-line box whose typing stops at massimo characters (ui::setMaxLength): a stored text
// stands whole and is saved back unchanged.
QPlainTextEdit* lunghezzaMassima(QPlainTextEdit* box, int massimo);
// A list that shows at least `caratteri` characters of its entries however long they are,
// and grows with its column.
QComboBox* elenco(QComboBox* lista, int caratteri);
// A locked lookup box: filled by its button, emptied by its keys, skipped by the Tab key.
void bloccata(QLineEdit* box);
// Asked when there is no printer: true to show the preview instead.
bool anteprimaSenzaStampante(const QString& messaggio);
// The Tag of a lookup box; "0" for a control that never had one.
QString tagCollegamento(const QWidget* w);

// Attachment slot i: txtAttachment_i with cmdSfogliaAttachment_i, cmdApriAttachment_i and
// cmdEliminaAttachment_i, made in the widget padre. The file named is in the attachments folder.
class SlotAllegato : public QObject {
    Q_OBJECT
public:
    SlotAllegato(QWidget* padre, int indice);
    const int indice;
    QLineEdit* txtAttachment;
    QPushButton* cmdSfoglia;
    QPushButton* cmdApri;
    QPushButton* cmdElimina;

    // The handlers of the slot's commands, over the card s.
    void collega(SchedaAperta& s);
    void cmdSfogliaAttachment_Click();
    void cmdApriAttachment_Click();
    void cmdEliminaAttachment_Click();

private:
    SchedaAperta* scheda_ = nullptr;
};

// Slot i made in the form's widget, as a row "File Allegato" with its commands beside the box.
SlotAllegato* rigaAllegato(ui::Form& form, int indice);

} // namespace fx::jobcard
