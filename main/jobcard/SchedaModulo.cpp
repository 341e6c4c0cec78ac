#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QComboBox>
#include <QHBoxLayout>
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
    : QWidget(padre),
      indice(i),
      txtAttachment(ui::box(this, QStringLiteral("txtAttachment_%1").arg(i), 255)),
      cmdSfoglia(ui::button(this, QStringLiteral("cmdSfogliaAttachment_%1").arg(i), QStringLiteral("Sfoglia"))),
      cmdApri(ui::button(this, QStringLiteral("cmdApriAttachment_%1").arg(i), QStringLiteral("Apri Allegato"))),
      cmdElimina(ui::button(this, QStringLiteral("cmdEliminaAttachment_%1").arg(i), QStringLiteral("Elimina Allegato")))
{
    // The commands stay beside the name, which is never wider than a line of free text.
    txtAttachment->setMaximumWidth(ui::widthFor(txtAttachment, ui::kFreeTextChars));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(txtAttachment, 1);
    for (QWidget* w : {cmdSfoglia, cmdApri, cmdElimina}) h->addWidget(w);
    h->addStretch(0);
}

} // namespace fx::jobcard
