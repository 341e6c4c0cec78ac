#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace fx::jobcard {

void sfondo(QWidget* w, const QColor& colore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colore);
    w->setPalette(p);
}

QPlainTextEdit* lunghezzaMassima(QPlainTextEdit* box, int massimo)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, massimo] {
        const int eccesso = int(box->toPlainText().size()) - massimo;
        if (eccesso <= 0)
            return;
        const int cursore = box->textCursor().position();
        QTextCursor taglio(box->document());
        if (cursore >= eccesso) {
            taglio.setPosition(cursore - eccesso);
            taglio.setPosition(cursore, QTextCursor::KeepAnchor);
        } else {
            taglio.setPosition(massimo);
            taglio.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        taglio.removeSelectedText();
    });
    return box;
}

QComboBox* elenco(QComboBox* lista, int caratteri)
{
    lista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lista->setMinimumContentsLength(caratteri);
    return lista;
}

void bloccata(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
}

// "Sfoglia" has no mnemonic: six slots share the caption, and Alt+S belongs to "Salva".
SlotAllegato::SlotAllegato(QWidget* padre, int i)
    : QObject(padre),
      indice(i),
      txtAttachment(ui::box(padre, QStringLiteral("txtAttachment_%1").arg(i), 255)),
      cmdSfoglia(ui::button(padre, QStringLiteral("cmdSfogliaAttachment_%1").arg(i), QStringLiteral("Sfoglia"))),
      cmdApri(ui::button(padre, QStringLiteral("cmdApriAttachment_%1").arg(i), QStringLiteral("Apri Allegato"))),
      cmdElimina(ui::button(padre, QStringLiteral("cmdEliminaAttachment_%1").arg(i), QStringLiteral("Elimina Allegato")))
{
}

SlotAllegato* rigaAllegato(ui::Form& form, int indice)
{
    auto* slot = new SlotAllegato(form.owner(), indice);
    form.row(QStringLiteral("File Allegato"), slot->txtAttachment, {slot->cmdSfoglia, slot->cmdApri, slot->cmdElimina});
    return slot;
}

} // namespace fx::jobcard
