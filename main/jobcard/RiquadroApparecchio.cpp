/*
 * Builds the device group and reacts to what the operator does in it. After construction, collega
 * binds the frame to an open card, and the handlers then reach the connection, the profile, the
 * services and the loading flag through that card. The type and brand lists are filled from their
 * tables, positioned on the card's codes, and reloaded after their archives are edited. Code that
 * moves a list itself raises the loading flag first, so that the type handler does not take the
 * move for an operator's choice. A repeated serial can bring data over from an earlier card.
 */
#include "main/jobcard/RiquadroApparecchio.h"

#include "main/jobcard/CampiScheda.h"
#include "main/jobcard/ControlloQualita.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/RiquadroEtichetta.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"
#include "main/jobcard/ServiziScheda.h"

#include "platform/db/Connection.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/SqlLiterals.h"
#include "shared/programma/Errori.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::jobcard {

// The one-line data and the label beside the descriptions, the attachments below them.
RiquadroApparecchio::RiquadroApparecchio(ui::Form& f, const ProfiloScheda& profilo) : QObject(f.owner())
{
    ui::Form f3 = f.group(QStringLiteral("Frame3"), QStringLiteral("Apparecchio"));
    QWidget* g3 = f3.owner();
    // Two blocks side by side: rows added to dati go to the first column and rows added to
    // descrizioni to the second, whatever the order in which the code below mixes them.
    ui::Form colonne = f3.block(2);
    ui::Form dati = colonne.block();
    colonne.nextColumn();
    ui::Form descrizioni = colonne.block();
    // Each control is made before the buttons beside it: the Tab key follows that order.
    cboTipoApparecchio = elenco(ui::list(g3, nomi::cboTipoApparecchio), 16);
    cmdGestioneApparecchi = ui::button(g3, QStringLiteral("cmdGestioneApparecchi"), QStringLiteral("+"));
    cmdGestioneApparecchi->setToolTip(QStringLiteral("Inserisci un nuovo tipo di apparecchiatura"));
    dati.row(QStringLiteral("Tipo Apparecchio"), cboTipoApparecchio, {cmdGestioneApparecchi});
    cboMarca = elenco(ui::list(g3, nomi::cboMarca), 16);
    cmdGestioneMarchi = ui::button(g3, QStringLiteral("cmdGestioneMarchi"), QStringLiteral("+"));
    cmdGestioneMarchi->setToolTip(QStringLiteral("Inserisci una nuova marca"));
    dati.row(QStringLiteral("Marca"), cboMarca, {cmdGestioneMarchi});
    txtModello = dati.row(QStringLiteral("Modello"), ui::box(g3, nomi::txtModello, 50));
    txtSerialNumber = dati.row(QStringLiteral("Seriale/IMEI"), ui::box(g3, nomi::txtSerialNumber, 50));
    txtSerialNumber->setToolTip(
        QStringLiteral("Eseguendo un doppio clic sul campo viene generato un codice unico basato su data e ora"));
    txtSerialNumber2 = dati.row(QStringLiteral("Numero di Serie Secondario"), ui::box(g3, nomi::txtSerialNumber2, 50));
    txtAccessoriConsegnati = descrizioni.row(QStringLiteral("Accessori Consegnati"),
        ui::sized(lunghezzaMassima(ui::textArea(g3, nomi::txtAccessoriConsegnati), 254), 5));
    txtStatoGenerale = descrizioni.row(
        QStringLiteral("Stato Generale"), ui::sized(lunghezzaMassima(ui::textArea(g3, nomi::txtStatoGenerale), 254), 5));
    txtDifettoSegnalato = descrizioni.row(
        QStringLiteral("Difetto Segnalato"), ui::sized(lunghezzaMassima(ui::textArea(g3, nomi::txtDifettoSegnalato), 254), 5));
    // This box exists only for profiles with datiOrdine, so code that uses the pointer has to test
    // it for null.
    txtRiparazioneRichiesta = profilo.datiOrdine ? descrizioni.row(QStringLiteral("Richieste del Cliente"),
                                  ui::sized(lunghezzaMassima(ui::textArea(g3, nomi::txtRiparazioneRichiesta), 254), 5))
                                                 : nullptr;
    txtGruppo = dati.row(QStringLiteral("Gruppo"), ui::sized(ui::box(g3, nomi::txtGruppo, 2), 2, ui::Content::Code));
    txtGruppo->setAlignment(Qt::AlignCenter);
    txtGruppo->setToolTip(QStringLiteral(
        "Lettera, sigla o codice per contrassegnare ed evidenziare quest'apparecchiatura differenziandole dalle altre."));
    cboNomeOperatore = dati.row(QStringLiteral("Tecnico/Operatore"), elenco(ui::list(g3, nomi::cboNomeOperatore), 16));
    txtUbicazione = ui::box(g3, nomi::txtUbicazione, 30);
    bloccata(txtUbicazione);
    txtUbicazione->setToolTip(QStringLiteral("Luogo dove si trova l'apparecchio"));
    cmdCercaLocazione = ui::button(g3, QStringLiteral("cmdCercaLocazione"), QStringLiteral("..."));
    cmdGestioneUbicazioni = ui::button(g3, QStringLiteral("cmdGestioneUbicazioni"), QStringLiteral("+"));
    cmdGestioneUbicazioni->setToolTip(QStringLiteral("Gestione Archivio Ubicazioni"));
    dati.row(QStringLiteral("Ubicazione dell'Apparecchio"), txtUbicazione, {cmdCercaLocazione, cmdGestioneUbicazioni});
    chkEsameTecnico = ui::checkBox(g3, nomi::chkEsameTecnico, QStringLiteral("Esame Tecnico"));
    chkArchivioFoto = ui::checkBox(g3, nomi::chkArchivioFoto, QStringLiteral("Archiviazione Fotografica"));
    chkArchivioFoto->setToolTip(
        QStringLiteral("Solitamente utilizzato per documentare fotograficamente il danno all'apparecchio"));
    dati.row(QString(), chkEsameTecnico);
    dati.row(QString(), chkArchivioFoto);
    // The index doubles as the slot number, 0 to 2; the purchase frame takes slot 3.
    for (int i = 0; i < 3; ++i) allegati[std::size_t(i)] = rigaAllegato(f3, i);
    // Built from dati rather than f3, so the label group belongs to the column of one-line data
    // and follows its last row.
    etichetta = new RiquadroEtichetta(dati);
}

void RiquadroApparecchio::collega(SchedaAperta& s)
{
    scheda_ = &s;
    // Pairs of button and member function, connected by the one loop below. The reactions to the
    // type list and to changed serials are public methods that this table does not connect.
    const std::pair<QPushButton*, void (RiquadroApparecchio::*)()> comandi[] = {
        {cmdCercaLocazione, &RiquadroApparecchio::cmdCercaLocazione_Click},
        {cmdGestioneUbicazioni, &RiquadroApparecchio::cmdGestioneUbicazioni_Click},
        {cmdGestioneApparecchi, &RiquadroApparecchio::cmdGestioneApparecchi_Click},
        {cmdGestioneMarchi, &RiquadroApparecchio::cmdGestioneMarchi_Click},
    };
    for (const auto& [bottone, comando] : comandi) connect(bottone, &QPushButton::clicked, this, comando);
    // Double clicks are seen after the wrapper has checked the box (its filter is installed
    // later and runs first).
    txtSerialNumber->installEventFilter(this);
    // Delete or Backspace empties the location.
    ui::emptiedByDelete(
        txtUbicazione, [this] { scheda_->servizi().svuotaCollegamento(txtUbicazione); }, {Qt::Key_Delete, Qt::Key_Backspace});
    // The label frame has its own card pointer and buttons, so it must be bound here too before
    // its handlers can run.
    etichetta->collega(s);
}

bool RiquadroApparecchio::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::MouseButtonDblClick && oggetto == txtSerialNumber)
        txtSerialNumber_DblClick();
    // The double click still reaches the box after the new serial has been handled.
    return QObject::eventFilter(oggetto, evento);
}

void RiquadroApparecchio::CaricaComboMarche(db::Connection& conn)
{
    auto rs = conn.openRecordset(QStringLiteral("Select Codice, Marca From TMarche Order by Marca"));
    ui::fillCodeList(cboMarca, *rs, QStringLiteral("Non specificato - 0"), 0);
    // Reloading drops the earlier choice in favour of the first row. A caller that wants to keep
    // it must save the code and select it again, as ricaricaLista does.
    cboMarca->setCurrentIndex(0);
}

void RiquadroApparecchio::CaricaComboTipi(db::Connection& conn)
{
    QComboBox* c = cboTipoApparecchio;
    auto rs = conn.openRecordset(QStringLiteral("Select Codice, TipoApparecchio From TTipiApparecchi Order by TipoApparecchio"));
    ui::fillCodeList(c, *rs);
    // The default is the row spelled exactly "Cellulare", otherwise the first row, and no
    // selection in an empty list. With that row at index 4 the result is 4; without it, 0; with no
    // rows, -1.
    const int cellulare = c->findText(QStringLiteral("Cellulare"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(cellulare >= 0 ? cellulare : (c->count() > 0 ? 0 : -1));
}

void RiquadroApparecchio::SelezionaOperatore(const QString& nome, bool esatto)
{
    QComboBox* c = cboNomeOperatore;
    // Cleared first, so a name that is not in the list leaves no operator selected instead of the
    // previous one. With esatto false "ADMIN" finds "Admin"; with esatto true it does not. The
    // first matching row wins.
    c->setCurrentIndex(-1);
    const Qt::CaseSensitivity confronto = esatto ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).compare(nome, confronto) == 0) {
            c->setCurrentIndex(i);
            return;
        }
}

void RiquadroApparecchio::scegliTipoEMarca(const DatiScheda& d)
{
    for (const auto& [lista, nome] :
        {std::pair{cboTipoApparecchio, nomi::cboTipoApparecchio}, std::pair{cboMarca, nomi::cboMarca}}) {
        // The tag holds the row's code as text, and the search is by code, not by position: a tag
        // of "7" selects the row whose data is 7. Text that is not a number becomes 0. A code
        // missing from the list leaves the current selection alone.
        const int i = lista->findData(d.tagDi(nome).toLongLong());
        if (i >= 0)
            lista->setCurrentIndex(i);
    }
}

void RiquadroApparecchio::caricato()
{
    // Has to run once the card's type has been selected, since this index is what
    // cboTipoApparecchio_Click returns to when the operator answers No.
    intTipoPrecedente_ = cboTipoApparecchio->currentIndex();
}

void RiquadroApparecchio::cboTipoApparecchio_Click()
{
    // Selections made by code while the loading flag is up are not the operator's, and must
    // neither ask about tests nor mark the card as modified.
    if (scheda_->inCaricamento())
        return;
    frame::Intercetta([&] {
        // The question arises only for a card with a nonzero id, under a profile with quality
        // control, that already has results. In the other cases the change goes straight through.
        if (scheda_->idScheda() != 0 && scheda_->profilo().controlloQualita) {
            db::Connection& conn = scheda_->connessione();
            const long long numero = scheda_->campi().tag(nomi::txtNumScheda).toLongLong();
            if (haRisultatiCQ(conn, numero)) {
                if (ui::MsgBox(QStringLiteral("Cambiando il tipo di apparecchiatura, cancellerai i test di controllo qualità "
                                              "effettuati per questo apparecchio. Proseguire?"),
                        ui::YesNo, QStringLiteral("Conferma"))
                    == ui::MsgBoxResult::No) {
                    // Putting the old index back changes the list again; the raised flag makes
                    // this handler return at once for that change instead of asking a second time.
                    scheda_->setCaricamento(true);
                    cboTipoApparecchio->setCurrentIndex(intTipoPrecedente_);
                    scheda_->setCaricamento(false);
                    return;
                }
                // The results recorded for the former type go before CaricaTestCQ loads the tests
                // again for the new one.
                cancellaRisultatiCQ(conn, numero);
            }
        }
        // From here on the new type is the one to go back to. Moving from index 2 to 5, No
        // restores 2; after Yes, a later refusal restores 5.
        intTipoPrecedente_ = cboTipoApparecchio->currentIndex();
        scheda_->CaricaTestCQ();
        scheda_->SegnaModificato();
    });
}

void RiquadroApparecchio::txtSerialNumber_DblClick()
{
    if (!scheda_->profilo().serialeDaDataOra)
        return;
    // The text now in the box decides the outcome: leave it, ask before replacing it, or replace
    // it at once. Only the last two can reach the setText below.
    switch (doppioClicSeriale(txtSerialNumber->text())) {
    case DoppioClicSeriale::Niente:
        return;
    case DoppioClicSeriale::Chiedi:
        if (ui::MsgBox(
                QStringLiteral("Sostituire l'attuale codice seriale con uno nuovo?"), ui::YesNo, QStringLiteral("Conferma"))
            == ui::MsgBoxResult::No)
            return;
        break;
    case DoppioClicSeriale::Sostituisci:
        break;
    }
    txtSerialNumber->setText(serialeDaDataOra(QDateTime::currentDateTime()));
}

void RiquadroApparecchio::txtSerialNumberW_Changed()
{
    // Comes before the lookup, so the card counts as modified even when the serial is empty, has
    // no match or cannot be looked up.
    scheda_->SegnaModificato();
    const QString seriale = txtSerialNumber->text();
    if (seriale.isEmpty())
        return;
    try {
        db::Connection& conn = scheda_->connessione();
        const std::vector<SchedaTrovata> trovate = schedeStessoSeriale(conn, seriale, scheda_->idScheda());
        if (trovate.empty())
            return;
        // The last element is taken as the latest card, so this depends on the order in which
        // schedeStessoSeriale returns its rows.
        const long long ultima = trovate.back().id;
        // The setting chooses between two offers. When on, the matching cards are listed and the
        // whole of the latest one can be recalled; when off, only the customer question is asked,
        // without the list.
        if (conn.scalar(QStringLiteral("Select CaricaTuttiDatiSchedaPrec From TImpostazioni")).toBool()) {
            ui::MsgBox(elencoSchede(trovate), ui::OkOnly, QStringLiteral("Attenzione"));
            if (ui::MsgBox(QStringLiteral("Vuoi richiamare tutti i dati dell'ultima scheda inserita?"), ui::YesNo,
                    QStringLiteral("Carica Dati Ultima Scheda"))
                == ui::MsgBoxResult::Yes)
                scheda_->richiamaTutto(ultima);
        } else if (ui::MsgBox(QStringLiteral("Vuoi richiamare i dati cliente dalla scheda precedente?"), ui::YesNo,
                       QStringLiteral("Conferma"))
            == ui::MsgBoxResult::Yes) {
            // Starts from what the card shows now, lets richiamaCliente work on that copy, then
            // displays only the type, the brand and the fields named below. The flag covers just
            // the two lists, whose selection would otherwise look like an operator's choice.
            DatiScheda d = scheda_->leggiDati();
            richiamaCliente(conn, d, ultima);
            scheda_->setCaricamento(true);
            scegliTipoEMarca(d);
            scheda_->setCaricamento(false);
            scheda_->mostraCampi(d,
                {nomi::txtModello, nomi::txtCliente_NomeCognome, nomi::txtCliente_Indirizzo, nomi::txtCliente_Citta,
                    nomi::txtCliente_NumeroTelefono, nomi::txtCliente_TelFisso, nomi::txtCliente_Email});
        }
    } catch (const std::exception& e) {
        // The exception may have come while the flag was up. Left raised, it would keep silencing
        // the handlers that test it, such as the type list's and the receipt check.
        scheda_->setCaricamento(false);
        frame::MostraErrore(e);
    }
}

void RiquadroApparecchio::txtSerialNumber2W_Changed()
{
    scheda_->SegnaModificato();
    const QString seriale2 = txtSerialNumber2->text();
    if (seriale2.isEmpty())
        return;
    const bool letto = frame::Intercetta([&] {
        const std::vector<SchedaTrovata> trovate
            = schedeStessoSeriale(scheda_->connessione(), seriale2, scheda_->idScheda(), Seriale::Secondo);
        if (!trovate.empty())
            ui::MsgBox(elencoSchede(trovate), ui::OkOnly, QStringLiteral("Attenzione"));
    });
    // No question about the notes after a failed lookup, when both serials are equal, or when this
    // serial was the last one asked about. After a question for "A1", confirming "A1" again is
    // silent; "B2" asks, and going back to "A1" then asks once more, as only one serial is
    // remembered.
    if (!letto || seriale2 == txtSerialNumber->text() || seriale2 == strUltimoSeriale2)
        return;
    if (ui::MsgBox(QStringLiteral("Inserire il secondo numero di serie nelle note per la stampa?"), ui::YesNo,
            QStringLiteral("Conferma"))
        == ui::MsgBoxResult::Yes) {
        ui::Binding& campi = scheda_->campi();
        // The notes are read and written back through the card's binding, so text already in them
        // is handed to noteConSecondoSeriale rather than lost.
        campi.setText(nomi::txtNoteStampa, noteConSecondoSeriale(campi.text(nomi::txtNoteStampa), seriale2, scheda_->profilo()));
    }
    // Remembered after either answer, so a No is not asked about again for the same serial.
    strUltimoSeriale2 = seriale2;
}

void RiquadroApparecchio::cmdCercaLocazione_Click()
{
    scheda_->servizi().ricerca(Ricerca::Ubicazione);
}

void RiquadroApparecchio::ricaricaLista(bool tipi)
{
    try {
        db::Connection& conn = scheda_->connessione();
        // Refreshes the cache before the query below, so that the list is read after the refresh
        // and can show rows just edited.
        shared::AggiornaCacheJet(conn);
        QComboBox* lista = tipi ? cboTipoApparecchio : cboMarca;
        // Keeps the code, not the index, because the lists are sorted by name: a new brand that
        // sorts earlier moves a choice from index 3 to 4, while its code still finds it.
        const QVariant scelto = lista->currentData();
        scheda_->setCaricamento(true);
        if (tipi)
            CaricaComboTipi(conn);
        else
            CaricaComboMarche(conn);
        // Without a selection the saved value is invalid and there is nothing to look for. Then,
        // or when the chosen row has been deleted, the default set by the loading method stays.
        const int i = scelto.isValid() ? lista->findData(scelto) : -1;
        if (i >= 0)
            lista->setCurrentIndex(i);
        // The same type may now sit at another index, so the position to go back to is taken
        // again. The brand list has no such memory.
        if (tipi)
            intTipoPrecedente_ = lista->currentIndex();
        scheda_->setCaricamento(false);
        // Compares codes, so a row that merely moved does not mark the card as modified; a choice
        // that was replaced by the default does.
        if (lista->currentData() != scelto)
            scheda_->SegnaModificato();
    } catch (const std::exception& e) {
        scheda_->setCaricamento(false);
        frame::MostraErrore(e);
    }
}

void RiquadroApparecchio::cmdGestioneUbicazioni_Click()
{
    // The result is not used: the location is a text box here, with no list to read again.
    scheda_->servizi().descrizioni(
        {QStringLiteral("Gestione Ubicazioni"), QStringLiteral("Elenco Ubicazioni delle apparecchiature"),
            QStringLiteral("Codice"), QStringLiteral("Ubicazione"), QStringLiteral("TUbicazioni")});
}

void RiquadroApparecchio::cmdGestioneApparecchi_Click()
{
    // The list is read again only when descrizioni returns true. The window's titles come from the
    // profile, while the table and its columns are fixed.
    if (scheda_->servizi().descrizioni({scheda_->profilo().titoloTipiApparecchi, scheda_->profilo().frameTipiApparecchi,
            QStringLiteral("Codice"), QStringLiteral("TipoApparecchio"), QStringLiteral("TTipiApparecchi")}))
        ricaricaLista(true);
}

void RiquadroApparecchio::cmdGestioneMarchi_Click()
{
    // The table and the name column match the query in CaricaComboMarche, which ricaricaLista runs
    // when its argument is false.
    if (scheda_->servizi().descrizioni(
            {QStringLiteral("Gestione Marchi degli apparecchi"), QStringLiteral("Elenco dei marchi inseriti"),
                QStringLiteral("Codice"), QStringLiteral("Marca"), QStringLiteral("TMarche")}))
        ricaricaLista(false);
}

} // namespace fx::jobcard
