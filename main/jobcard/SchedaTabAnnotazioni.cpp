#include "main/jobcard/SchedaTabAnnotazioni.h"

#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/NotificheScheda.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Kit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::jobcard {

SchedaTabAnnotazioni::SchedaTabAnnotazioni(QWidget* padre, const ProfiloScheda& profilo) : QWidget(padre)
{
    auto* t = new QFormLayout(this);
    txtNoteStampa = riga(t, QStringLiteral("Note per la stampa"), ui::textArea(this, nomi::txtNoteStampa));
    txtNoteInterne = riga(t, QStringLiteral("Note per uso interno"), ui::textArea(this, nomi::txtNoteInterne));
    cmdScopriNoteInterne = riga(t, QString(), ui::button(this, QStringLiteral("cmdScopriNoteInterne"), QStringLiteral("Vedi Note")));
    cmdScopriNoteInterne->hide();
    txtCodicePIN = profilo.datiOrdine ? riga(t, QStringLiteral("Codice PIN"), ui::box(this, nomi::txtCodicePIN, 20)) : nullptr;
    txtCodiceSblocco
        = profilo.datiOrdine ? riga(t, QStringLiteral("Codice Sblocco"), ui::box(this, nomi::txtCodiceSblocco, 50)) : nullptr;
    allegato = riga(t, QStringLiteral("File Allegato"), new SlotAllegato(this, 5));

    QFormLayout* f4 = nullptr;
    QGroupBox* g4 = cornice(this, t, QStringLiteral("Frame4"), QStringLiteral("Apparecchio di Cortesia"), &f4);
    txtSost_MarcaModello = riga(f4, QStringLiteral("Marca e Modello"), ui::box(g4, nomi::txtSost_MarcaModello, 50));
    txtSost_SerialNumber = riga(f4, QStringLiteral("Numero di Serie"), ui::box(g4, nomi::txtSost_SerialNumber, 50));
    txtSost_StatoGenerale = riga(f4, QStringLiteral("Stato Generale"), lunghezzaMassima(ui::textArea(g4, nomi::txtSost_StatoGenerale), 254));
    cmdAppCortesiaNote = riga(f4, QString(), ui::button(g4, QStringLiteral("cmdAppCortesiaNote"), QStringLiteral("Riporta nelle note")));
    lblRiportatoInNote = riga(f4, QString(), new QLabel(QStringLiteral("Fatto!"), g4));
    lblRiportatoInNote->setObjectName(QStringLiteral("lblRiportatoInNote"));
    lblRiportatoInNote->hide();
}

void SchedaTabAnnotazioni::riportaCortesiaNelleNote()
{
    txtNoteStampa->setPlainText(NoteConAppCortesia(txtNoteStampa->toPlainText(), txtSost_MarcaModello->text(),
                                                   txtSost_SerialNumber->text(), txtSost_StatoGenerale->toPlainText()));
    lblRiportatoInNote->show();
}

void SchedaTabAnnotazioni::nascondiNoteInterne()
{
    txtNoteInterne->hide();
    cmdScopriNoteInterne->show();
}

void SchedaTabAnnotazioni::scopriNoteInterne()
{
    cmdScopriNoteInterne->hide();
    txtNoteInterne->show();
}

} // namespace fx::jobcard
