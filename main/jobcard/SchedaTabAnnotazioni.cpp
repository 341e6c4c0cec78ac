/*
 * Lays out the notes tab and runs its two commands. One merges the courtesy device's boxes into
 * the printed notes, the other uncovers the internal notes after a password check. The internal
 * notes and cmdScopriNoteInterne take turns on screen: the notes start visible and the button
 * hidden, nascondiNoteInterne swaps them and scopriNoteInterne swaps them back. The constructor
 * builds every control, and collega must follow before the buttons respond.
 */
#include "main/jobcard/SchedaTabAnnotazioni.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/NotificheScheda.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::jobcard {

// The notes and the codes of the device on the left, the courtesy device on the right.
SchedaTabAnnotazioni::SchedaTabAnnotazioni(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    // Two columns: the controls on the left are children of the tab itself, those on the right
    // belong to the widget of the group Frame4.
    ui::Form pagina(this, 2);
    ui::Form t = pagina.block();
    txtNoteStampa = t.row(QStringLiteral("Note per la stampa"), ui::sized(ui::textArea(this, nomi::txtNoteStampa), 12));
    txtNoteInterne = ui::sized(ui::textArea(this, nomi::txtNoteInterne), 12);
    cmdScopriNoteInterne = ui::button(this, QStringLiteral("cmdScopriNoteInterne"), QStringLiteral("Vedi Note"));
    cmdScopriNoteInterne->hide();
    t.row(QStringLiteral("Note per uso interno"), txtNoteInterne, {cmdScopriNoteInterne});
    // Both code boxes hang on the same flag, so they are either both present or both null. Code
    // that uses them must test the pointer first.
    txtCodicePIN = profilo.datiOrdine ? t.row(QStringLiteral("Codice PIN"), ui::sized(ui::box(this, nomi::txtCodicePIN, 20), 20))
                                      : nullptr;
    txtCodiceSblocco
        = profilo.datiOrdine ? t.row(QStringLiteral("Codice Sblocco"), ui::box(this, nomi::txtCodiceSblocco, 50)) : nullptr;
    allegato = rigaAllegato(t, 5);

    pagina.nextColumn();
    ui::Form f4 = pagina.block().group(QStringLiteral("Frame4"), QStringLiteral("Apparecchio di Cortesia"));
    QWidget* g4 = f4.owner();
    txtSost_MarcaModello = f4.row(QStringLiteral("Marca e Modello"), ui::box(g4, nomi::txtSost_MarcaModello, 50));
    txtSost_SerialNumber = f4.row(QStringLiteral("Numero di Serie"), ui::box(g4, nomi::txtSost_SerialNumber, 50));
    txtSost_StatoGenerale = f4.row(
        QStringLiteral("Stato Generale"), ui::sized(lunghezzaMassima(ui::textArea(g4, nomi::txtSost_StatoGenerale), 254), 4));
    cmdAppCortesiaNote = ui::button(g4, QStringLiteral("cmdAppCortesiaNote"), QStringLiteral("Riporta nelle note"));
    lblRiportatoInNote = new QLabel(QStringLiteral("Fatto!"), g4);
    lblRiportatoInNote->setObjectName(QStringLiteral("lblRiportatoInNote"));
    // A fixed size keeps the label as small as its text, next to the button, instead of letting it
    // stretch along the row.
    lblRiportatoInNote->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lblRiportatoInNote->hide();
    f4.rowOf(QString(), {cmdAppCortesiaNote, lblRiportatoInNote});
}

void SchedaTabAnnotazioni::riportaCortesiaNelleNote()
{
    // The whole text is replaced by what NoteConAppCortesia builds from the current notes and the
    // three boxes. setPlainText also drops the box's undo history, so the operator cannot take
    // this step back with Ctrl+Z.
    txtNoteStampa->setPlainText(NoteConAppCortesia(txtNoteStampa->toPlainText(), txtSost_MarcaModello->text(),
        txtSost_SerialNumber->text(), txtSost_StatoGenerale->toPlainText()));
    lblRiportatoInNote->show();
}

void SchedaTabAnnotazioni::nascondiNoteInterne()
{
    // Hiding only takes the box off the screen. Its text stays in the widget and can still be read
    // from there.
    txtNoteInterne->hide();
    cmdScopriNoteInterne->show();
}

void SchedaTabAnnotazioni::scopriNoteInterne()
{
    cmdScopriNoteInterne->hide();
    txtNoteInterne->show();
}

void SchedaTabAnnotazioni::collega(SchedaAperta& s)
{
    // The password check needs the card's connection, so scheda_ has to be set before a click can
    // arrive. Call this once, or each click would run its handler twice.
    scheda_ = &s;
    connect(cmdAppCortesiaNote, &QPushButton::clicked, this, &SchedaTabAnnotazioni::cmdAppCortesiaNote_Click);
    connect(cmdScopriNoteInterne, &QPushButton::clicked, this, &SchedaTabAnnotazioni::cmdScopriNoteInterne_Click);
}

void SchedaTabAnnotazioni::cmdAppCortesiaNote_Click()
{
    riportaCortesiaNelleNote();
}

void SchedaTabAnnotazioni::cmdScopriNoteInterne_Click()
{
    // Prompt, check and uncovering run inside one Intercetta with scopriNoteInterne last, so an
    // exception in the check leaves the notes covered. They are uncovered only when
    // PasswordNoteInterne accepts the answer over the card's connection.
    frame::Intercetta([&] {
        const QString risposta
            = ui::InputBoxOrCancel(QStringLiteral("Inserire la password"), QStringLiteral("Password"), QString(), true)
                  .value_or(QString());
        if (PasswordNoteInterne(scheda_->connessione(), risposta))
            scopriNoteInterne();
    });
}
} // namespace fx::jobcard
