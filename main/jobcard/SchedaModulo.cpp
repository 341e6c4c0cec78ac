/*
 * Small widget helpers shared by the card's tabs, and the commands of an attachment slot.
 * rigaAllegato makes a slot and lays it out, but its buttons do nothing until collega has given it
 * the card. From then on the text of txtAttachment is the state the three commands share: one
 * copies a chosen file and writes its new name there, one resolves that name to a path and opens
 * it, one deletes the file and empties the box.
 */
#include "main/jobcard/SchedaModulo.h"

#include "main/jobcard/Allegati.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaAperta.h"

#include "main/frame/SysRoutines.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include "shared/LogComandi.h"
#include "shared/Sistema.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace fx::jobcard {

void sfondo(QWidget* w, const QColor& colore)
{
    // Works on a copy of the widget's own palette, so only the Base role changes and the other
    // colours stay as they were.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colore);
    w->setPalette(p);
}

QPlainTextEdit* lunghezzaMassima(QPlainTextEdit* box, int massimo)
{
    ui::setMaxLength(box, massimo);
    return box;
}

QComboBox* elenco(QComboBox* lista, int caratteri)
{
    // With this policy the width hint comes from the character count below and not from the
    // longest entry, so a long entry cannot widen the form.
    lista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lista->setMinimumContentsLength(caratteri);
    return lista;
}

bool anteprimaSenzaStampante(const QString& messaggio)
{
    return ui::MsgBox(messaggio + QStringLiteral("\n\nVisualizzare l'anteprima di stampa?"), ui::YesNo + ui::Exclamation,
               QStringLiteral("Stampa"))
        == ui::MsgBoxResult::Yes;
}

QString tagCollegamento(const QWidget* w)
{
    // An invalid property means that no Tag was ever set. A Tag that was set comes back as it is,
    // even when it is empty.
    if (!w->property(ui::kTagProperty).isValid())
        return QStringLiteral("0");
    return ui::tag(w);
}

void bloccata(QLineEdit* box)
{
    // ClickFocus and not NoFocus: the box must still be able to take the focus, or the keys that
    // empty it would never reach it.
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

// Call it once per slot: Qt adds connections up, so a second call would run each handler twice per
// click. Only the card's address is kept, so the card must outlive the use of the buttons.
void SlotAllegato::collega(SchedaAperta& s)
{
    scheda_ = &s;
    connect(cmdSfoglia, &QPushButton::clicked, this, &SlotAllegato::cmdSfogliaAttachment_Click);
    connect(cmdApri, &QPushButton::clicked, this, &SlotAllegato::cmdApriAttachment_Click);
    connect(cmdElimina, &QPushButton::clicked, this, &SlotAllegato::cmdEliminaAttachment_Click);
}

void SlotAllegato::cmdSfogliaAttachment_Click()
{
    const QString scelto = ui::GetOpenFileName(txtAttachment->window(), QString(),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), txtAttachment->text());
    if (scelto.isEmpty())
        return;
    // copiaAllegato runs before setText, so if it throws the box keeps its old name. The card is
    // marked as changed only when Intercetta reports success.
    if (frame::Intercetta([&] {
            txtAttachment->setText(
                copiaAllegato(shared::cartellaProgramma(), scelto, scheda_->idScheda(), scheda_->profilo().nomeAllegato));
        }))
        scheda_->SegnaModificato();
}

void SlotAllegato::cmdApriAttachment_Click()
{
    const auto percorso = percorsoAllegato(shared::cartellaProgramma(), txtAttachment->text());
    if (percorso)
        frame::ApriDocumento(QStringLiteral("Open"), *percorso, QString(), QString(), 3);
}

void SlotAllegato::cmdEliminaAttachment_Click()
{
    const QString cartella = shared::cartellaProgramma();
    const auto percorso = percorsoAllegato(cartella, txtAttachment->text());
    // The question comes last in the condition, so it is asked only about a file that exists. A
    // name whose file is already gone goes straight on to the removal, and the slot can still be
    // emptied.
    if (percorso && QFileInfo::exists(*percorso)
        && ui::MsgBox(QStringLiteral("Sei sicuro di voler cancellare il file ") + *percorso + QStringLiteral(" ?"),
               ui::YesNo + ui::Critical, QStringLiteral("Attenzione eliminazione file"))
            == ui::MsgBoxResult::No)
        return;
    // The box is cleared only after eliminaAllegato has gone through; on failure the name stays
    // visible.
    if (frame::Intercetta(
            [&] { eliminaAllegato(scheda_->connessione(), cartella, scheda_->idScheda(), indice, txtAttachment->text()); }))
        txtAttachment->clear();
}

SlotAllegato* rigaAllegato(ui::Form& form, int indice)
{
    // The form's widget becomes the slot's parent and deletes it, so callers must not. The index
    // ends up in the object names: 5 gives txtAttachment_5.
    auto* slot = new SlotAllegato(form.owner(), indice);
    form.row(QStringLiteral("File Allegato"), slot->txtAttachment, {slot->cmdSfoglia, slot->cmdApri, slot->cmdElimina});
    return slot;
}

} // namespace fx::jobcard
