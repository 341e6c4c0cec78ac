#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Kit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace fx::jobcard {

QGroupBox* cornice(QWidget* padre, QFormLayout* su, const QString& nome, const QString& titolo, QFormLayout** dentro)
{
    auto* g = new QGroupBox(titolo, padre);
    g->setObjectName(nome);
    su->addRow(g);
    *dentro = new QFormLayout(g);
    return g;
}

void nota(QWidget* padre, QFormLayout* form, const QString& testo) { form->addRow(new QLabel(testo, padre)); }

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

void bloccata(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
}

// "Sfoglia" has no mnemonic: six slots share the caption, and Alt+S belongs to "Salva".
SlotAllegato::SlotAllegato(QWidget* padre, int i)
    : QWidget(padre), indice(i), txtAttachment(ui::box(this, QStringLiteral("txtAttachment_%1").arg(i), 255)),
      cmdSfoglia(ui::button(this, QStringLiteral("cmdSfogliaAttachment_%1").arg(i), QStringLiteral("Sfoglia"))),
      cmdApri(ui::button(this, QStringLiteral("cmdApriAttachment_%1").arg(i), QStringLiteral("Apri Allegato"))),
      cmdElimina(ui::button(this, QStringLiteral("cmdEliminaAttachment_%1").arg(i), QStringLiteral("Elimina Allegato")))
{
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(txtAttachment), static_cast<QWidget*>(cmdSfoglia), static_cast<QWidget*>(cmdApri),
                       static_cast<QWidget*>(cmdElimina)})
        h->addWidget(w);
}

} // namespace fx::jobcard
