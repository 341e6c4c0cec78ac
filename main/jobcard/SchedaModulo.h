#pragma once
// What the card's tabs build their forms with: a captioned row of a form, a framed group
// with its own form, a note, and the attachment slot (box and its three commands) that
// five of the tabs carry.
#include <QFormLayout>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::jobcard {

inline const QColor GialloChiaro(255, 255, 192);
inline const QColor VerdeChiaro(192, 255, 192);
inline const QColor Grigio(224, 224, 224);

// The control in a row of the form, with its caption (none when empty).
template <class W>
W* riga(QFormLayout* form, const QString& etichetta, W* controllo)
{
    if (etichetta.isEmpty())
        form->addRow(controllo);
    else
        form->addRow(etichetta, controllo);
    return controllo;
}

// A group box named nome in a row of the form su; its own form in *dentro.
QGroupBox* cornice(QWidget* padre, QFormLayout* su, const QString& nome, const QString& titolo, QFormLayout** dentro);
void nota(QWidget* padre, QFormLayout* form, const QString& testo);
void sfondo(QWidget* w, const QColor& colore);
// A multi-line box that holds at most massimo characters, as a one-line box does: the part
// of a typed or pasted text beyond the limit is dropped where it was inserted, text set by
// the program is cut at the end, so nothing longer than its column ever reaches the save.
QPlainTextEdit* lunghezzaMassima(QPlainTextEdit* box, int massimo);
// A locked lookup box: filled by its button, emptied by its keys, skipped by the Tab key.
void bloccata(QLineEdit* box);

// Attachment slot i: txtAttachment_i with cmdSfogliaAttachment_i, cmdApriAttachment_i and
// cmdEliminaAttachment_i.
class SlotAllegato : public QWidget {
    Q_OBJECT
public:
    SlotAllegato(QWidget* padre, int indice);
    const int indice;
    QLineEdit* txtAttachment;
    QPushButton* cmdSfoglia;
    QPushButton* cmdApri;
    QPushButton* cmdElimina;
};

} // namespace fx::jobcard
