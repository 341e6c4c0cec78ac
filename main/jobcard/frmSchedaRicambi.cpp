// The job card window's spare-part lines, attachments, barcode and notices (e-mail, SMS,
// courtesy device, internal notes).
#include "main/jobcard/frmScheda.h"

#include "main/jobcard/Allegati.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/NotificheScheda.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/SchedaTabAnnotazioni.h"
#include "main/jobcard/SchedaTabCliente.h"
#include "main/jobcard/SchedaTabComunicazioni.h"
#include "main/jobcard/SchedaTabIngresso.h"
#include "main/jobcard/SchedaTabRicambi.h"
#include "main/jobcard/SchedaTabRiparazione.h"
#include "main/jobcard/SchedaTabVarie.h"

#include "components/lookup/ZoomGenerale.h"
#include "main/frame/Avvio.h"
#include "main/frame/Errori.h"
#include "main/frame/SysRoutines.h"
#include "main/notices/email/frmSendEmail.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "shared/LogComandi.h"
#include "shared/Sistema.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace fx::jobcard {

// --- Barcode ------------------------------------------------------------------------------

void frmScheda::cmdGenera_Click()
{
    // A result with a code fills the box, one with just a warning shows it, and one with neither
    // leaves the box as it was.
    const EsitoCodice e = generaCodiceBarre(*conn_, IDScheda);
    if (e.codice) {
        ingresso_->txtCodBarre->setText(e.codice->codice);
        // The Tag keeps the counter that came with the generated code. txtCodBarreW_Changed puts
        // it back to "0" once other text passes the duplicate check, so the Tag tells a generated
        // code from a typed or copied one.
        ui::setTag(ingresso_->txtCodBarre, QString::number(e.codice->contatore));
        // The generated code becomes the value that a later refused entry falls back to.
        codBarreIniziale_ = e.codice->codice;
    } else if (!e.avviso.isEmpty()) {
        ui::MsgBox(e.avviso, ui::OkOnly, QStringLiteral("Attenzione"));
    }
    SegnaModificato();
}

void frmScheda::cmdCodBarreFromImei_Click()
{
    ingresso_->txtCodBarre->setText(ingresso_->txtSerialNumber->text());
    // A copied code goes through the same checks as a typed one.
    txtCodBarreW_Changed();
}

// Checks the box in three steps: duplicate, length, form. A duplicate or an overlong code is
// replaced with codBarreIniziale_, the last text this method kept or the last code generated; a
// code that fails codiceBarreErrato is reported but stays in the box. An empty box skips the
// checks.
void frmScheda::txtCodBarreW_Changed()
{
    QLineEdit* box = ingresso_->txtCodBarre;
    if (!box->text().isEmpty()) {
        if (codiceBarreUsato(*conn_, box->text(), IDScheda)) {
            ui::MsgBox(QStringLiteral("Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice."),
                       ui::Critical, QStringLiteral("Errore"));
            // The checks below read the box again, so after a duplicate they run on the restored
            // code and not on the refused one.
            box->setText(codBarreIniziale_);
        } else {
            ui::setTag(box, QStringLiteral("0"));
        }
        // Longer than the column: refused like a duplicate rather than cut when saved.
        if (box->text().size() > 20) {
            ui::MsgBox(QStringLiteral("Il codice a barre non è esatto"), ui::Exclamation, QStringLiteral("Errore"));
            box->setText(codBarreIniziale_);
        } else if (codiceBarreErrato(box->text())) {
            ui::MsgBox(QStringLiteral("Il codice a barre non è esatto"), ui::Exclamation, QStringLiteral("Errore"));
        }
    }
    // Whatever the box holds now, an emptied box included, is what the next refused entry goes
    // back to. This has to follow the checks, because they still need the previous value.
    codBarreIniziale_ = box->text();
    SegnaModificato();
}

// --- Spare-part lines and attachments -----------------------------------------------------
// The grid FG shows the lines that ricambi_ holds, the six attachment slots name files of
// the attachments folder.

void frmScheda::collegaRicambiEAllegati()
{
    // ricambiTab_ can be null, in which case the card has no grid to connect. The methods below
    // that use the tab test it again, since some of them are also called from elsewhere.
    if (ricambiTab_) {
        connect(ricambiTab_->FG, &ui::Grid::beforeEdit, this, &frmScheda::FG_BeforeEdit);
        connect(ricambiTab_->FG, &ui::Grid::afterEdit, this, &frmScheda::FG_AfterEdit);
        connect(ricambiTab_->cmdCercaArticoli, &QPushButton::clicked, this, &frmScheda::cmdCercaArticoli_Click);
        connect(ricambiTab_->cmdEliminaRiga, &QPushButton::clicked, this, &frmScheda::cmdEliminaRiga_Click);
        connect(
            ricambiTab_->txtListinoPredefinito, &QLineEdit::editingFinished, this, &frmScheda::txtListinoPredefinito_LostFocus);
    }
    // The unload document is dated with the repair date and annotated with the repair
    // description, so a change of either rewrites it at the next save.
    const auto testataCambiata = [this] {
        // textChanged also fires when the program fills a box, so loading a card would mark the
        // lines as changed without this test. For the same reason a date or a description written
        // by the window itself counts as a change, just like typing.
        if (!blnCaricamento)
            ricambi_.blnRicambiModificati = true;
    };
    connect(ingresso_->txtDataRiparazione, &QLineEdit::textChanged, this, testataCambiata);
    connect(riparazione_->txtDescrizioneRiparazione, &QPlainTextEdit::textChanged, this, testataCambiata);
    connect(riparazione_->cmdAggiungiCodiceRicambio, &QPushButton::clicked, this, &frmScheda::cmdAggiungiCodiceRicambio_Click);
    connect(riparazione_->cmdEliminaCodiceRicambio, &QPushButton::clicked, this, &frmScheda::cmdEliminaCodiceRicambio_Click);
    connect(riparazione_->cmdCopyMemoryRicambio, &QPushButton::clicked, this, &frmScheda::cmdCopyMemoryRicambio_Click);
    for (SlotAllegato* a : allegati_) {
        // The index is copied into the three lambdas, so each button keeps its own slot number
        // after the loop has moved on.
        const int i = a->indice;
        connect(a->cmdSfoglia, &QPushButton::clicked, this, [this, i] { cmdSfogliaAttachment_Click(i); });
        connect(a->cmdApri, &QPushButton::clicked, this, [this, i] { cmdApriAttachment_Click(i); });
        connect(a->cmdElimina, &QPushButton::clicked, this, [this, i] { cmdEliminaAttachment_Click(i); });
    }
}

// Starts the lines afresh with the price list named in the box, then lays the grid out from them.
// The list is read here once; later changes of the box arrive through
// txtListinoPredefinito_LostFocus.
void frmScheda::InizializzaRicambi()
{
    if (!ricambiTab_)
        return;
    ricambi_.InizializzaRicambi(ricambiTab_->txtListinoPredefinito->text());
    ricambiTab_->impostaGriglia(ricambi_);
}

void frmScheda::mostraRicambi()
{
    if (ricambiTab_)
        ricambiTab_->mostra(ricambi_);
}

// The questions that the spare-part code may need to put to the user, handed over as callbacks so
// that it opens no dialogs itself. The braces fill the members by position: confirm a quick
// insert, ask for the new code with a proposed text, report a wrong date.
modGestioneRicambi::Domande frmScheda::domandeRicambi()
{
    return {[] {
                return ui::MsgBox(QStringLiteral("Il codice specificato è inesistente. Vuoi fare un inserimento veloce?"),
                                  ui::YesNo + ui::Question, QStringLiteral("Conferma"))
                    == ui::MsgBoxResult::Yes;
            },
            [](const QString& predefinito) {
                return ui::InputBox(QStringLiteral("Inserire il codice"), QStringLiteral("Codice Ricambio"), predefinito);
            },
            [] { ui::MsgBox(QStringLiteral("Data errata"), ui::Critical, QStringLiteral("Attenzione")); }};
}

void frmScheda::FG_BeforeEdit(int row, int col, bool* cancel)
{
    if (!ricambiTab_)
        return;
    // ControllaEditCella answers through both references: whether the edit is refused, and how
    // many characters the cell takes. The limit is set before the editor opens; for the code
    // column it is 20.
    int lunghezza = 0;
    modGestioneRicambi::ControllaEditCella(row, col, *cancel, lunghezza);
    ricambiTab_->FG->setEditMaxLength(lunghezza);
}

void frmScheda::FG_AfterEdit(int row, int col)
{
    if (!ricambiTab_)
        return;
    // The typed text goes into ricambi_ first, because the validation works on the lines held
    // there and mostraRicambi then redraws the grid from them. Text left only in the grid would be
    // lost at the redraw.
    ricambi_.setTesto(row, col, ricambiTab_->FG->textMatrix(row, col));
    SegnaModificato();
    frame::Intercetta([&] { ricambi_.ValidaCellaRicambi(*conn_, row, col, domandeRicambi()); });
    // The redraw stands outside Intercetta, so the grid is brought back in line with ricambi_
    // whether or not the validation went through.
    mostraRicambi();
}

void frmScheda::cmdCercaArticoli_Click()
{
    if (!ricambiTab_)
        return;
    SegnaModificato();
    ricambiTab_->txtCodArt->clear();
    frame::Intercetta([&] {
        // The lookup is driven by a dictionary: connection, query and title. The query puts ID
        // first, and the ID is what comes back as the chosen value, not the article code.
        Dictionary parametri;
        parametri.set(QStringLiteral("StrConn"), contesto_.StrConnessioneCorrente);
        parametri.set(QStringLiteral("strSqlSelectGenerica"),
                      QStringLiteral("Select ID, Codice, Descrizione, Annotazioni, PrzList1 as [Listino 1] From TPezziSchedario "
                                     "Order by Descrizione"));
        parametri.set(QStringLiteral("strTitoloGenerico"), QStringLiteral("Ricambi"));
        lookup::ZoomGenerale zoom;
        zoom.Avvia(parametri);
        const QString scelto = zoom.GetCodiceSelezionato().toString();
        bool ok = false;
        const long long id = scelto.toLongLong(&ok);
        // Closing the lookup without a choice gives text that is not a number. This return leaves
        // just the lambda, so the grid is still redrawn below.
        if (!ok)
            return;
        // txtCodArt receives the ID as text. CercaArticolo puts the article on a line of ricambi_
        // and returns the description for the second box.
        ricambiTab_->txtCodArt->setText(scelto);
        ricambiTab_->txtDesArt->setText(ricambi_.CercaArticolo(*conn_, id, domandeRicambi()));
    });
    mostraRicambi();
}

void frmScheda::cmdEliminaRiga_Click()
{
    if (!ricambiTab_)
        return;
    SegnaModificato();
    // The row to delete is the grid's current one. The line is taken out of ricambi_ and the
    // redraw moves the following lines up: with row 2 deleted, the old row 3 shows as row 2.
    ricambi_.EliminaRigaRicambi(ricambiTab_->FG->row());
    mostraRicambi();
}

void frmScheda::txtListinoPredefinito_LostFocus()
{
    // Runs when the box is left or Enter is pressed, not at each keystroke, so a half-typed list
    // number is not applied.
    if (ricambiTab_)
        ricambi_.ImpostaListino(ricambiTab_->txtListinoPredefinito->text());
}

void frmScheda::cmdSfogliaAttachment_Click(int index)
{
    QLineEdit* box = allegati_.at(std::size_t(index))->txtAttachment;
    const QString scelto =
        ui::GetOpenFileName(this, QString(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), box->text());
    if (scelto.isEmpty())
        return;
    // The box takes the name that copiaAllegato returns, which can differ from the chosen one:
    // foto.jpg on card 0 becomes 0-foto.jpg. The card is marked as changed only if the copy
    // succeeded; otherwise the slot keeps its old name.
    if (frame::Intercetta(
            [&] { box->setText(copiaAllegato(shared::cartellaProgramma(), scelto, IDScheda, profilo_.nomeAllegato)); }))
        SegnaModificato();
}

void frmScheda::cmdApriAttachment_Click(int index)
{
    // percorsoAllegato gives no path for a name that leads out of the attachments folder, such as
    // one starting with "../", and then nothing is opened.
    const auto percorso = percorsoAllegato(shared::cartellaProgramma(), allegati_.at(std::size_t(index))->txtAttachment->text());
    if (percorso)
        frame::ApriDocumento(QStringLiteral("Open"), *percorso, QString(), QString(), 3);
}

void frmScheda::cmdEliminaAttachment_Click(int index)
{
    QLineEdit* box = allegati_.at(std::size_t(index))->txtAttachment;
    const QString cartella = shared::cartellaProgramma();
    const auto percorso = percorsoAllegato(cartella, box->text());
    // The question is asked only when there is a file to lose. If the name gives no path or the
    // file is already gone, the slot is cleared without asking.
    if (percorso && QFileInfo::exists(*percorso)
        && ui::MsgBox(QStringLiteral("Sei sicuro di voler cancellare il file ") + *percorso + QStringLiteral(" ?"),
                      ui::YesNo + ui::Critical, QStringLiteral("Attenzione eliminazione file"))
            == ui::MsgBoxResult::No)
        return;
    // The box is emptied only after eliminaAllegato succeeds, so a failed deletion still shows
    // which file the slot names. It works on the database too, so the removal does not wait for
    // the card's save.
    if (frame::Intercetta([&] { eliminaAllegato(*conn_, cartella, IDScheda, index, box->text()); }))
        box->clear();
}

// The codes list: the opener's save stores it in TRicambiScheda, the main card's keeps it as loaded.
void frmScheda::cmdAggiungiCodiceRicambio_Click()
{
    const QString codice = ui::InputBox(QStringLiteral("Inserisci il Codice del Ricambio"), QStringLiteral("Codice Ricambio"));
    // A cancelled dialog and an empty entry both end here, so no blank code enters the list.
    if (codice.isEmpty())
        return;
    riparazione_->aggiungiCodice(codice);
    if (profilo_.codiciRicambi)
        SegnaModificato();
}

void frmScheda::cmdEliminaCodiceRicambio_Click()
{
    riparazione_->eliminaCodice();
    if (profilo_.codiciRicambi)
        SegnaModificato();
}

void frmScheda::cmdCopyMemoryRicambio_Click()
{
    // With no code chosen the clipboard keeps its previous content, because it is cleared only
    // after this check.
    const std::optional<QString> codice = riparazione_->codiceScelto();
    if (!codice)
        return;
    QClipboard* appunti = QGuiApplication::clipboard();
    appunti->clear();
    appunti->setText(*codice);
}

// --- Notices ------------------------------------------------------------------------------

namespace {

// What a control of the card shows: a box's text, a list's chosen entry.
QString testoNotifica(const QWidget* w)
{
    // qobject_cast gives null for a null pointer as well as for another type, so a null control or
    // one of any other kind reads as empty text.
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return QString();
}

// The Tag of a lookup box; "0" for a control that never had one.
QString tagNotifica(const QWidget* w)
{
    // A null control is answered with "0" as well, so callers that use the Tag as a record's ID
    // get a number instead of an empty string.
    if (!w || !w->property(ui::kTagProperty).isValid())
        return QStringLiteral("0");
    return ui::tag(w);
}

} // namespace

void frmScheda::collegaNotifiche()
{
    using Comando = void (frmScheda::*)();
    // Pairs each button with the slot it starts. The loop below skips an entry whose button is
    // null.
    const std::pair<QPushButton*, Comando> comandi[] = {
        {cliente_->cmdEmailCliente, &frmScheda::cmdEmailCliente_Click},
        {varie_->cmdEmailCommittente, &frmScheda::cmdEmailCommittente_Click},
        {varie_->cmdEmailCentroAssistenza, &frmScheda::cmdEmailCentroAssistenza_Click},
        {comunicazioni_->cmdEmailDaModelloCliente, &frmScheda::cmdEmailDaModelloCliente_Click},
        {comunicazioni_->cmdEmailDaModelloCommittente, &frmScheda::cmdEmailDaModelloCommittente_Click},
        {comunicazioni_->cmdEmailDaModelloCentroEsterno, &frmScheda::cmdEmailDaModelloCentroEsterno_Click},
        {annotazioni_->cmdAppCortesiaNote, &frmScheda::cmdAppCortesiaNote_Click},
        {annotazioni_->cmdScopriNoteInterne, &frmScheda::cmdScopriNoteInterne_Click},
        {ingresso_->cmdSendSms, &frmScheda::cmdSendSms_Click},
    };
    for (const auto& [bottone, comando] : comandi)
        if (bottone)
            connect(bottone, &QPushButton::clicked, this, comando);
    for (QPushButton* b : {cliente_->cmdEmailCliente, varie_->cmdEmailCommittente, varie_->cmdEmailCentroAssistenza})
        b->setToolTip(QStringLiteral("Invio e-mail"));
}

QString frmScheda::CampiModelloEmail() const
{
    // The jobcard:: prefix is needed: inside the class the plain name would find this method
    // instead of the free function. isHidden() tells whether the notes box itself was hidden,
    // while isVisible() would also be false whenever its tab is not in front.
    return jobcard::CampiModelloEmail([this](const QString& nome) { return testoNotifica(ctl(nome)); },
                                      annotazioni_->txtNoteInterne->isHidden());
}

void frmScheda::ComponiEmail(const QString& tipo)
{
    frame::Intercetta([&] {
        // The free function gets two readers, one for a control's text and one for its Tag, and so
        // can use the card's fields without knowing the window. They read the controls directly,
        // so edits not yet saved go into the message.
        const EmailRapida e = jobcard::ComponiEmail(
            *conn_, tipo, [this](const QString& nome) { return testoNotifica(ctl(nome)); },
            [this](const QString& nome) { return tagNotifica(ctl(nome)); }, profilo_.emailConPreventivo);
        shared::ApriEmail(this, e.destinatario, e.oggetto, e.corpo);
    });
}

// These keys choose the recipient inside the free ComponiEmail. The template e-mails below use
// other spellings ("Cliente", "Committente", "CentroEsterno") for their own window, so the two
// sets are not interchangeable.
void frmScheda::cmdEmailCliente_Click() { ComponiEmail(QStringLiteral("cliente")); }
void frmScheda::cmdEmailCommittente_Click() { ComponiEmail(QStringLiteral("committente")); }
void frmScheda::cmdEmailCentroAssistenza_Click() { ComponiEmail(QStringLiteral("centroass")); }

void frmScheda::emailDaModello(const QString& tipo, const QString& primoDestinatario)
{
    email::frmSendEmail finestra(contesto_.StrConnessioneCorrente, frame::oUtilFunctions(), this);
    finestra.TipoDestinatario = tipo;
    finestra.PrimoDestinatario = primoDestinatario;
    // The fields are collected before exec(), which blocks until the window closes, so the
    // template works with the card as it stood at opening.
    finestra.CampiDatiDinanici = CampiModelloEmail();
    finestra.exec();
}

void frmScheda::cmdEmailDaModelloCliente_Click()
{
    frame::Intercetta([&] { emailDaModello(QStringLiteral("Cliente"), cliente_->txtCliente_Email->text()); });
}

void frmScheda::cmdEmailDaModelloCommittente_Click()
{
    frame::Intercetta([&] {
        // The client's address is read from a box of the card, but this one and the service
        // centre's are looked up in the database, by the ID in the lookup box's Tag.
        emailDaModello(QStringLiteral("Committente"), EmailCommittente(*conn_, tagNotifica(varie_->txtCommittente)));
    });
}

void frmScheda::cmdEmailDaModelloCentroEsterno_Click()
{
    frame::Intercetta([&] {
        emailDaModello(QStringLiteral("CentroEsterno"), EmailCentroAssistenza(*conn_, tagNotifica(varie_->txtID_CentroAss)));
    });
}

void frmScheda::cmdSendSms_Click()
{
    // ID 0 is a new card that has not been saved yet, so there is no record for the SMS window to
    // refer to.
    if (IDScheda == 0)
        return;
    frame::Intercetta([&] {
        if (!frame::Finestre::mostraInvioSms(QString::number(IDScheda)))
            ui::MsgBox(frame::kFunzioneNonDisponibile, ui::Information, QStringLiteral("Attenzione"));
    });
}

void frmScheda::cmdAppCortesiaNote_Click() { annotazioni_->riportaCortesiaNelleNote(); }

void frmScheda::cmdScopriNoteInterne_Click()
{
    frame::Intercetta([&] {
        // Cancelling counts as an empty answer. The notes are uncovered only when
        // PasswordNoteInterne accepts what was given.
        const QString risposta =
            ui::InputBoxOrCancel(QStringLiteral("Inserire la password"), QStringLiteral("Password"), QString(), true).value_or(QString());
        if (PasswordNoteInterne(*conn_, risposta))
            annotazioni_->scopriNoteInterne();
    });
}

} // namespace fx::jobcard
