/*
 * Lets the user choose a recipient kind, then one of its templates, and edit the template's texts,
 * with a list of fields that can be added to the body. ScegliDestinatario sets tipo_ and refills
 * the list of names; a click on a name loads the texts and brings up the detail panel, hidden
 * until then. Adding, renaming, deleting and saving address the database by tipo_ and a name, so
 * the list must show names exactly as stored. The handlers share one connection, opened by
 * Form_Load and closed by done.
 */
#include "editors/ParametriPosta/frmModelli.h"

#include "editors/ParametriPosta/Posta.h"
#include "main/notices/email/InvioEmail.h"
#include "main/notices/email/Segnaposti.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ValoriLetti.h"
#include "shared/programma/Errori.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

namespace fx::editors::posta {

namespace {

// Works on a copy of the font, which must be set again for the change to show.
void grassetto(QWidget* w, bool si)
{
    QFont f = w->font();
    f.setBold(si);
    w->setFont(f);
}

const QString TitoloNome = QStringLiteral("Nome Modello");

// The window keeps the size of its contents: an address or a subject shows forty characters.
QLineEdit* testoLibero(QWidget* parent, const QString& nome)
{
    QLineEdit* b = ui::box(parent, nome, LunghezzaTesto);
    b->setMinimumWidth(ui::widthFor(b, 40));
    return b;
}

} // namespace

// cn_ only receives the connection string here; Form_Load opens it.
frmModelli::frmModelli(QString strConn, QWidget* parent) : QDialog(parent), cn_(std::move(strConn))
{
    setObjectName(QStringLiteral("frmModelli"));
    setWindowTitle(QStringLiteral("Modelli Email"));
    setModal(true);
    // Three panels side by side: the kind and its templates, the template, the fields it may hold.
    ui::Form f(this, 3);
    ui::Form s = f.block();
    QWidget* sinistra = s.owner();
    ui::Form d = s.group(QStringLiteral("FrameDestinatario"), QStringLiteral("Destinatario"));
    d.note(QStringLiteral("Seleziona Il Destinatario da Modificare"));
    // The captions differ from the stored kinds: button 1 reads "Cliente Diretto" while
    // TipoDestinatario(1) gives "Cliente". Only the index ties them together, so both must keep
    // the same order.
    const char* didascalie[] = {"Committente", "Cliente Diretto", "Centro Esterno"};
    for (int i = 0; i < NumeroDestinatari; ++i) {
        auto* o = d.row(QString(), new QRadioButton(QString::fromLatin1(didascalie[i]), d.owner()));
        o->setObjectName(QStringLiteral("OptionDestinatario_%1").arg(i));
        OptionDestinatario[std::size_t(i)] = o;
        // The index is captured by value, since the loop variable is gone when the click arrives.
        // The signal is clicked, which setChecked does not emit.
        connect(o, &QRadioButton::clicked, this, [this, i] { OptionDestinatario_Click(i); });
    }
    s.note(QStringLiteral("Nome Del Modello"));
    ListNomeModello = s.fill(new QListWidget(sinistra));
    ListNomeModello->setObjectName(QStringLiteral("ListNomeModello"));
    cmdAggiungiModello = ui::button(sinistra, QStringLiteral("cmdAggiungiModello"), QStringLiteral("Aggiungi"));
    cmdModificaModello = ui::button(sinistra, QStringLiteral("cmdModificaModello"), QStringLiteral("Modifica"));
    cmdEliminaModello = ui::button(sinistra, QStringLiteral("cmdEliminaModello"), QStringLiteral("Elimina"));
    s.rowOf(QString(), {cmdAggiungiModello, cmdModificaModello, cmdEliminaModello});

    f.nextColumn();
    ui::Form m = f.group(QStringLiteral("FrameDettaglioModello"), QStringLiteral("Modello Email"));
    FrameDettaglioModello = static_cast<QGroupBox*>(m.owner());
    QWidget* q = FrameDettaglioModello;
    txtMittente = m.row(QStringLiteral("Mittente"), testoLibero(q, QStringLiteral("txtMittente")));
    txtDestinatarioCC = m.row(QStringLiteral("Destinatario In Copia (CC)"), testoLibero(q, QStringLiteral("txtDestinatarioCC")));
    txtDestinatarioBCC
        = m.row(QStringLiteral("Destinatario In Copia Nascosta (BCC)"), testoLibero(q, QStringLiteral("txtDestinatarioBCC")));
    txtOggetto = m.row(QStringLiteral("Oggetto"), testoLibero(q, QStringLiteral("txtOggetto")));
    txtCorpo = ui::sized(ui::textArea(q, QStringLiteral("txtCorpo")), 12);
    txtCorpo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m.row(QStringLiteral("Corpo Email"), txtCorpo);
    cmdSalva = ui::button(q, QStringLiteral("cmdSalva"), QStringLiteral("Salva Modello"));
    m.rowOf(QString(), {cmdSalva});

    f.nextColumn();
    ui::Form r = f.block();
    QWidget* destra = r.owner();
    LabelCampiDisponibili = r.note(QStringLiteral("Campi Disponibili (doppio click per inserirlo)"));
    LabelCampiDisponibili->setObjectName(QStringLiteral("LabelCampiDisponibili"));
    ListCampi = r.fill(new QListWidget(destra));
    ListCampi->setObjectName(QStringLiteral("ListCampi"));

    cmdChiudi = ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({cmdChiudi});
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Needs the detail frame, the label and the field list to exist already, so it comes after
    // they are built.
    NascondiDettaglio();

    connect(ListNomeModello, &QListWidget::itemClicked, this, &frmModelli::ListNomeModello_Click);
    connect(ListCampi, &QListWidget::itemDoubleClicked, this, &frmModelli::ListCampi_DblClick);
    connect(cmdAggiungiModello, &QPushButton::clicked, this, &frmModelli::cmdAggiungiModello_Click);
    connect(cmdModificaModello, &QPushButton::clicked, this, &frmModelli::cmdModificaModello_Click);
    connect(cmdEliminaModello, &QPushButton::clicked, this, &frmModelli::cmdEliminaModello_Click);
    connect(cmdSalva, &QPushButton::clicked, this, &frmModelli::cmdSalva_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmModelli::cmdChiudi_Click);
}

frmModelli::~frmModelli() = default;

void frmModelli::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Without this test a later show would open the connection again and jump back to the first
    // kind.
    if (caricata_)
        return;
    Form_Load();
    ui::centreOnScreen(this);
}

void frmModelli::Form_Load()
{
    caricata_ = true;
    // Stays outside the guarded load because it fills the list from email::segnaposti and does not
    // use cn_.
    CaricaCampiDisponibili();
    // The first kind's list is part of the load: its failure is the load's one box.
    letto_ = frame::CaricaOChiudi(*this, [&] {
        cn_.open();
        // Checking the button from code sends no click, so the list has to be filled by the
        // explicit call that follows.
        OptionDestinatario[0]->setChecked(true);
        // Called directly and not through OptionDestinatario_Click, whose Intercetta would stand
        // between a failure and CaricaOChiudi.
        ScegliDestinatario(0);
    });
}

// QDialog passes here for reject, which serves both the Chiudi button and the title bar's close
// button, so this one place covers closing the connection.
void frmModelli::done(int r)
{
    cn_.close();
    QDialog::done(r);
}

void frmModelli::CaricaCampiDisponibili()
{
    ListCampi->clear();
    for (const email::Segnaposto& c : email::segnaposti()) {
        // Giving the list as parent both adds the entry and hands over its ownership. The user
        // sees the label, while the key kept under UserRole is what ListCampi_DblClick inserts.
        auto* voce = new QListWidgetItem(c.etichetta, ListCampi);
        voce->setData(Qt::UserRole, c.chiave);
    }
}

void frmModelli::NascondiDettaglio()
{
    FrameDettaglioModello->hide();
    LabelCampiDisponibili->hide();
    ListCampi->hide();
}

void frmModelli::MostraDettaglio()
{
    FrameDettaglioModello->show();
    LabelCampiDisponibili->show();
    ListCampi->show();
    // The texts have just been loaded, so the mark of an earlier save is taken off the button.
    salvaGrassetto(false);
}

void frmModelli::salvaGrassetto(bool si)
{
    grassetto(cmdSalva, si);
}

QListWidgetItem* frmModelli::voceScelta() const
{
    QListWidgetItem* voce = ListNomeModello->currentItem();
    // A list can have a current item that is not selected, so both are tested; callers get null
    // when there is nothing to act on.
    return voce && voce->isSelected() ? voce : nullptr;
}

void frmModelli::OptionDestinatario_Click(int indice)
{
    frame::Intercetta([&] { ScegliDestinatario(indice); });
}

void frmModelli::ScegliDestinatario(int indice)
{
    // The panel still shows a template of the previous kind, so it is hidden before the list
    // changes.
    NascondiDettaglio();
    for (QRadioButton* o : OptionDestinatario) grassetto(o, false);
    grassetto(OptionDestinatario[std::size_t(indice)], true);
    // Set before the names are read: CaricaModelli uses it here, and the handlers use it later
    // with the chosen name.
    tipo_ = TipoDestinatario(indice);
    ListNomeModello->clear();
    ListNomeModello->addItems(email::CaricaModelli(*cn_, tipo_));
    // Leaves no current entry, so voceScelta returns null and rename, delete and save do nothing
    // until a name is chosen.
    ListNomeModello->setCurrentRow(-1);
}

void frmModelli::ListNomeModello_Click()
{
    if (QListWidgetItem* voce = voceScelta())
        CaricaModello(voce->text());
}

void frmModelli::CaricaModello(const QString& nome)
{
    frame::Intercetta([&] {
        // A template no longer in the table opens with empty texts.
        const email::ModelloEmail m = email::LeggiModello(*cn_, tipo_, nome).value_or(email::ModelloEmail{});
        // Each box remembers the text it shows: an unchanged one is saved back as stored (a
        // body's CR LF, which the text area gives back as LF).
        const std::pair<QWidget*, const QString&> caselle[] = {{txtMittente, m.mittente}, {txtDestinatarioCC, m.cc},
            {txtDestinatarioBCC, m.bcc}, {txtOggetto, m.oggetto}, {txtCorpo, m.corpo}};
        // The pairs refer to the strings inside m without copying them, so m must outlive this
        // loop.
        for (const auto& [box, testo] : caselle) ui::mostraLetto(box, Value(testo), testo);
        // Comes last, so a read that throws does not bring the panel up with texts of another
        // template.
        MostraDettaglio();
    });
}

void frmModelli::ListCampi_DblClick()
{
    const QListWidgetItem* voce = ListCampi->currentItem();
    if (!voce || !voce->isSelected())
        return;
    // Always at the end of the body, wherever the caret stands.
    QTextCursor c = txtCorpo->textCursor();
    c.movePosition(QTextCursor::End);
    // The blank keeps the key apart from the last word. The edit goes through a cursor copy;
    // setting it back below moves the visible caret behind the inserted key.
    c.insertText(QStringLiteral(" ") + voce->data(Qt::UserRole).toString());
    txtCorpo->setTextCursor(c);
}

void frmModelli::cmdAggiungiModello_Click()
{
    // The proposal is only a count plus one and may be taken: with "Nuovo Modello 1" and "Nuovo
    // Modello 3" left in the list it offers 3 again, which AggiungiModello refuses.
    const QString risposta
        = ui::InputBox(TitoloNome, TitoloNome, QStringLiteral("Nuovo Modello ") + QString::number(ListNomeModello->count() + 1));
    if (risposta.isEmpty())
        return;
    // Converted before the check, so the name compared, stored and listed is the same: "L'offerta"
    // becomes "L`offerta" in all three places.
    const QString nome = NomeModelloDigitato(risposta);
    frame::Intercetta([&] {
        if (AggiungiModello(*cn_, tipo_, nome) == EsitoNome::NomeEsistente) {
            ui::MsgBox(MessaggioNomeEsistente(nome), ui::Exclamation, QStringLiteral("Attenzione"));
            return;
        }
        // Reached only after the insert went through; a refusal or an exception leaves the list as
        // it was.
        ListNomeModello->addItem(nome);
    });
}

void frmModelli::cmdModificaModello_Click()
{
    QListWidgetItem* voce = voceScelta();
    if (!voce)
        return;
    const QString vecchio = voce->text();
    const QString risposta = ui::InputBox(TitoloNome, TitoloNome, vecchio);
    if (risposta.isEmpty())
        return;
    const QString nuovo = NomeModelloDigitato(risposta);
    frame::Intercetta([&] {
        if (RinominaModello(*cn_, tipo_, vecchio, nuovo) == EsitoNome::NomeEsistente) {
            ui::MsgBox(MessaggioNomeEsistente(nuovo), ui::Exclamation, QStringLiteral("Attenzione"));
            return;
        }
        // The entry changes after the database, because its text is the key for the next load,
        // save or delete.
        voce->setText(nuovo);
    });
}

void frmModelli::cmdEliminaModello_Click()
{
    QListWidgetItem* voce = voceScelta();
    if (!voce)
        return;
    if (ui::MsgBox(QStringLiteral("Eliminare il Modello Selezionato?"), ui::YesNo, QStringLiteral("Conferma"))
        != ui::MsgBoxResult::Yes)
        return;
    // Copied first, as the entry itself is destroyed below.
    const QString nome = voce->text();
    frame::Intercetta([&] {
        EliminaModello(*cn_, tipo_, nome);
        // takeItem removes the entry from the list and passes its ownership to the caller, hence
        // the delete.
        delete ListNomeModello->takeItem(ListNomeModello->row(voce));
        NascondiDettaglio();
    });
}

void frmModelli::cmdSalva_Click()
{
    const QListWidgetItem* voce = voceScelta();
    if (!voce)
        return;
    frame::Intercetta([&] {
        const auto testo = [](const QWidget* box) {
            // An untouched box gives back the value remembered by CaricaModello, an edited one its
            // current text. A body stored as "A", CR LF, "B" is thus written back with its CR LF,
            // although the text area itself would return a bare LF.
            return ui::daSalvare(box, [](const QString& t) { return std::optional<Value>(std::in_place, t); }).toString();
        };
        // The five texts are matched to ModelloEmail by position, so their order matters: sender,
        // CC, BCC, subject, body.
        SalvaModello(*cn_, tipo_, voce->text(),
            {testo(txtMittente), testo(txtDestinatarioCC), testo(txtDestinatarioBCC), testo(txtOggetto), testo(txtCorpo)});
        salvaGrassetto(true);
    });
}

void frmModelli::cmdChiudi_Click()
{
    // Ends in done, which closes the connection.
    reject();
}

} // namespace fx::editors::posta
