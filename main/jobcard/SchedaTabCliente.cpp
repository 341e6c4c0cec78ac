/*
 * Shows the card's customer and runs the commands that choose, edit or remove it. The link to the
 * customer is its ID, kept as the Tag of txtCliente_NomeCognome; the boxes show what is loaded for
 * that ID. The handlers that change the customer here share one path: leggiDati takes the card's
 * values, the customer in them is loaded or removed, mostraCliente puts the result on screen, and
 * SegnaModificato records that there is something to save. collega must run first, since the
 * handlers reach the card through scheda_.
 */
#include "main/jobcard/SchedaTabCliente.h"

#include "main/jobcard/CampiScheda.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/ServiziScheda.h"

#include "main/frame/frmCliente.h"
#include "main/frame/frmClientiElenco.h"
#include "platform/types/TypedText.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include "shared/SqlLiterals.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace fx::jobcard {

// The customer's boxes with the commands that choose or edit the customer below them; the
// hints beside.
SchedaTabCliente::SchedaTabCliente(QWidget* padre) : QWidget(padre)
{
    ui::Form pagina(this, 2);
    ui::Form t = pagina.block();
    ui::Form f = t.group(QStringLiteral("FrameCliente"), QString());
    QWidget* g = f.owner();
    // Makes one box of at most 50 characters as a row of the group. Only the mobile number can be
    // typed, and its yellow background tells it from the green, read-only ones.
    auto campo = [&](QLatin1StringView nome, const QString& etichetta) {
        QLineEdit* e = f.row(etichetta, ui::box(g, nome, 50));
        const bool cellulare = nome == nomi::txtCliente_NumeroTelefono;
        e->setReadOnly(!cellulare);
        sfondo(e, cellulare ? GialloChiaro : VerdeChiaro);
        return e;
    };
    txtCliente_NomeCognome = campo(nomi::txtCliente_NomeCognome, QStringLiteral("Nome del Cliente"));
    txtCliente_Indirizzo = campo(nomi::txtCliente_Indirizzo, QStringLiteral("Indirizzo"));
    txtCliente_Citta = campo(nomi::txtCliente_Citta, QStringLiteral("Città"));
    txtCliente_NumeroTelefono = campo(nomi::txtCliente_NumeroTelefono, QStringLiteral("Cellulare"));
    txtCliente_TelFisso = campo(nomi::txtCliente_TelFisso, QStringLiteral("Fisso"));
    txtCliente_Email = campo(nomi::txtCliente_Email, QStringLiteral("Email"));
    // The buttons are children of the tab and not of the group, because their row goes into the
    // outer block, under the frame.
    cmdSelezCliente = ui::button(this, QStringLiteral("cmdSelezCliente"), QStringLiteral("Seleziona"));
    cmdInserisciCliente = ui::button(this, QStringLiteral("cmdInserisciCliente"), QStringLiteral("Inserisci"));
    cmdModificaCliente = ui::button(this, QStringLiteral("cmdModificaCliente"), QStringLiteral("Modifica"));
    cmdTogliCliente = ui::button(this, QStringLiteral("cmdTogliCliente"), QStringLiteral("Togli Cliente"));
    cmdGestioneClienti = ui::button(this, QStringLiteral("cmdGestioneClienti"), QStringLiteral("+"));
    cmdGestioneClienti->setToolTip(QStringLiteral("Gestione archivio clienti"));
    cmdEmailCliente = ui::button(this, QStringLiteral("cmdEmailCliente"), QStringLiteral("@"));
    cmdEmailCliente->hide();
    t.rowOf(QString(),
        {cmdSelezCliente, cmdInserisciCliente, cmdModificaCliente, cmdTogliCliente, cmdGestioneClienti, cmdEmailCliente});
    pagina.nextColumn();
    ui::Form suggerimenti = pagina.block();
    suggerimenti.note(QStringLiteral(
        "Puoi caricare i dati del cliente da una precedente scheda, facendo una ricerca con il numero di cellulare "
        "precedentemente inserito."));
    suggerimenti.note(QStringLiteral(
        "Ricorda che se fai lavorazioni per conto terzi allora è meglio inserire il nome del committente (nella "
        "sezione Varie) invece del nome del cliente. Questo non limita il fatto di poterli inserire comunque entrambi."));
}

namespace {

frame::ProfiloClienti profiloClienti(const ProfiloScheda& p)
{
    // Both customer windows opened from this tab take their profile from here, so they agree on
    // which one applies.
    return p.clientiCompleti ? frame::ProfiloClienti::Principale : frame::ProfiloClienti::Vista;
}

} // namespace

void SchedaTabCliente::collega(SchedaAperta& s)
{
    scheda_ = &s;
    // Button and handler pairs: a new command needs a row here, and its handler must take no
    // arguments and return nothing to fit the member pointer type.
    const std::pair<QPushButton*, void (SchedaTabCliente::*)()> comandi[] = {
        {cmdSelezCliente, &SchedaTabCliente::cmdSelezCliente_Click},
        {cmdInserisciCliente, &SchedaTabCliente::cmdInserisciCliente_Click},
        {cmdModificaCliente, &SchedaTabCliente::cmdModificaCliente_Click},
        {cmdGestioneClienti, &SchedaTabCliente::cmdGestioneClienti_Click},
        {cmdTogliCliente, &SchedaTabCliente::cmdTogliCliente_Click},
        {cmdEmailCliente, &SchedaTabCliente::cmdEmailCliente_Click},
    };
    for (const auto& [bottone, comando] : comandi) connect(bottone, &QPushButton::clicked, this, comando);
    cmdEmailCliente->setToolTip(QStringLiteral("Invio e-mail"));
}

bool SchedaTabCliente::eventFilter(QObject* oggetto, QEvent* evento)
{
    // The event type is tested before the cast, because only a key event may be read as a
    // QKeyEvent. The key is not consumed: QWidget's own filter returns false, so Enter still goes
    // on to the box after the lookup.
    if (oggetto == txtCliente_NumeroTelefono && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(evento)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter)
            txtCliente_NumeroTelefono_KeyDown();
    }
    return QWidget::eventFilter(oggetto, evento);
}

void SchedaTabCliente::mostraCliente(const DatiScheda& d)
{
    // Naming the six boxes limits the refresh to the customer, so d can hold the whole card
    // without the other controls being rewritten.
    scheda_->mostraCampi(d,
        {nomi::txtCliente_NomeCognome, nomi::txtCliente_Indirizzo, nomi::txtCliente_Citta, nomi::txtCliente_NumeroTelefono,
            nomi::txtCliente_TelFisso, nomi::txtCliente_Email});
}

void SchedaTabCliente::cmdSelezCliente_Click()
{
    // The choice is left to the card's services; nothing comes back to this handler, so it neither
    // refreshes the boxes nor marks the card.
    scheda_->servizi().ricerca(Ricerca::Cliente);
}

void SchedaTabCliente::cliente(int idCliente)
{
    frame::Intercetta([&] {
        // The ID before the window opens, to be compared at the end. With customer 12 on the card
        // and a new customer saved as 40, the Tag goes from "12" to "40" and the card is marked.
        // If 12 itself was edited, the boxes are refreshed but the card still names 12 and is not
        // marked.
        const QString prima = ui::tag(txtCliente_NomeCognome);
        frame::frmCliente dialogo(scheda_->contesto(), idCliente, window(), profiloClienti(scheda_->profilo()));
        dialogo.exec();
        // If the window could not load its customer, the Tag and the boxes stay untouched.
        if (!dialogo.caricato())
            return;
        // The new ID must be in the Tag before leggiDati, which collects the Tags along with the
        // texts; caricaCliente then works from that ID. Without an ID above 0 the previous
        // customer is simply read again.
        if (dialogo.ID_Cliente > 0)
            ui::setTag(txtCliente_NomeCognome, QString::number(dialogo.ID_Cliente));
        // Jet can answer from its cache, so this comes before caricaCliente reads the customer
        // that the window may just have written.
        shared::AggiornaCacheJet(scheda_->connessione());
        DatiScheda d = scheda_->leggiDati();
        caricaCliente(scheda_->connessione(), d);
        mostraCliente(d);
        // A card that now names another customer holds a change to save.
        if (ui::tag(txtCliente_NomeCognome) != prima)
            scheda_->SegnaModificato();
    });
}

void SchedaTabCliente::cmdInserisciCliente_Click()
{
    cliente(0);
}

void SchedaTabCliente::cmdModificaCliente_Click()
{
    // The customer's ID: a key of a Long column, 0 for none.
    const std::optional<long long> id = tryWholeNumber(ui::tag(txtCliente_NomeCognome), WholeNumberRule::within<qint32>());
    // An empty Tag, "0" or a negative number opens nothing. The rule above has already limited the
    // value to 32 bits, so the cast to int cannot cut it: "17" opens customer 17, while
    // "3000000000" gives no value at all.
    if (id && *id >= 1)
        cliente(int(*id));
}

void SchedaTabCliente::cmdGestioneClienti_Click()
{
    frame::frmClientiElenco elenco(scheda_->contesto(), window(), profiloClienti(scheda_->profilo()));
    elenco.exec();
}

void SchedaTabCliente::cmdTogliCliente_Click()
{
    // The customer is removed from a copy of the card's values and the result shown. There is no
    // comparison with the previous ID here: the card is marked as changed at each click.
    DatiScheda d = scheda_->leggiDati();
    togliCliente(d);
    mostraCliente(d);
    scheda_->SegnaModificato();
}

void SchedaTabCliente::cmdEmailCliente_Click()
{
    scheda_->servizi().ComponiEmail(QStringLiteral("cliente"));
}

void SchedaTabCliente::txtCliente_NumeroTelefono_KeyDown()
{
    // Enter in an empty box does nothing, so the customer on the card stays.
    const QString numero = txtCliente_NumeroTelefono->text();
    if (numero.isEmpty())
        return;
    frame::Intercetta([&] {
        // The ID is changed in d and not on the box, so if the lookup or the load throws, the
        // screen still shows the previous customer.
        DatiScheda d = scheda_->leggiDati();
        const QString prima = d.tagDi(nomi::txtCliente_NomeCognome);
        // A number that belongs to customer 40 puts "40" in the Tag of d. When no customer has the
        // number the ID stays as it was, and caricaCliente works from that one.
        if (const auto id = clientePerCellulare(scheda_->connessione(), numero))
            d.tag[nomi::txtCliente_NomeCognome] = QString::number(*id);
        caricaCliente(scheda_->connessione(), d);
        mostraCliente(d);
        // Finding the customer already on the card is not a change to save, so the mark depends on
        // the ID and not on the key press.
        if (d.tagDi(nomi::txtCliente_NomeCognome) != prima)
            scheda_->SegnaModificato();
    });
}
} // namespace fx::jobcard
