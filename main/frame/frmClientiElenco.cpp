/*
 * Shows the customers matching the filters in a grid and runs insert, modify and delete on them.
 * Form_Load opens the connection and makes the first fill; a search or a reset fills the grid
 * again through CaricaElencoClienti. After the customer dialog only the row concerned is read
 * again, by AggiornaRiga, so the other rows stay as last filled. Column 1 holds the customer's ID,
 * which the commands take from the current row; row 0 is the heading, so a current row below 1
 * means there is nothing to act on.
 */
#include "main/frame/frmClientiElenco.h"

#include "main/frame/Clienti.h"
#include "main/frame/Contesto.h"
#include "main/frame/frmCliente.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Twips.h"
#include "shared/SqlLiterals.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

namespace fx::frame {

namespace {

constexpr std::uint32_t kGiallo = fx::ui::rgb(255, 255, 0);
// The first column in view: the current cell stands there, since the arrow keys do not move
// from a cell of the hidden key column.
constexpr int kColonnaNome = 2;

} // namespace

frmClientiElenco::frmClientiElenco(Contesto& contesto, QWidget* parent, ProfiloClienti profilo)
    : ListDialog(parent, QStringLiteral("frmClientiElenco"),
        profilo == ProfiloClienti::Vista ? QStringLiteral("Elenco clienti") : QStringLiteral("Elenco Clienti")),
      contesto_(contesto),
      profilo_(profilo)
{
    const bool completo = profilo_ == ProfiloClienti::Principale;
    fx::ui::Form filtri = topGroup(QStringLiteral("FrameFiltri"), QStringLiteral("Filtri"), completo ? 2 : 1);
    FrameFiltri = static_cast<QGroupBox*>(filtri.owner());
    txtTesto = fx::ui::sized(fx::ui::box(FrameFiltri, QStringLiteral("txtTesto")), LunghezzeCliente::NomeCognome);
    cmdCerca
        = fx::ui::button(FrameFiltri, QStringLiteral("cmdCerca"), completo ? QStringLiteral("Cerca") : QStringLiteral("C&erca"));
    if (completo) {
        txtTelefono = fx::ui::sized(fx::ui::box(FrameFiltri, QStringLiteral("txtTelefono")), 20);
        cmdReset = fx::ui::button(FrameFiltri, QStringLiteral("cmdReset"), QStringLiteral("Reset Filtri"));
        filtri.row(QStringLiteral("Nome Cliente"), txtTesto);
        filtri.nextColumn();
        filtri.row(QStringLiteral("Telefono"), txtTelefono, {cmdCerca, cmdReset});
    } else {
        filtri.row(QStringLiteral("Nome cliente"), txtTesto, {cmdCerca});
    }

    // The filters come first in the tab order, as they stand first on the window.
    std::vector<QWidget*> ordine
        = {txtTesto, txtTelefono, cmdCerca, cmdReset, FG, cmdInserisci, cmdModifica, cmdElimina, cmdChiudi};
    // Under Vista, txtTelefono and cmdReset are never created and stay null, so nine entries
    // shrink to seven and the chain closes over the gaps.
    std::erase(ordine, nullptr);
    for (std::size_t i = 1; i < ordine.size(); ++i) setTabOrder(ordine[i - 1], ordine[i]);

    connect(cmdCerca, &QPushButton::clicked, this, &frmClientiElenco::cmdCerca_Click);
    if (cmdReset)
        connect(cmdReset, &QPushButton::clicked, this, &frmClientiElenco::cmdReset_Click);

    fx::ui::resizeTwips(this, 12000, 8000);
}

frmClientiElenco::frmClientiElenco(QWidget* parent) : frmClientiElenco(ContestoProgramma(), parent) { }

frmClientiElenco::~frmClientiElenco() = default;

void frmClientiElenco::Form_Load()
{
    segnaCaricata(CaricaOLasciaVuota([&] {
        cn_.setConnectionString(contesto_.StrConnessioneCorrente);
        cn_.open();
        CaricaElencoClienti();
    }));
}

void frmClientiElenco::CaricaElencoClienti()
{
    // The main program shows the filter as it is searched; the opener keeps what was typed.
    if (!txtTesto->text().isEmpty() && profilo_ == ProfiloClienti::Principale)
        txtTesto->setText(fx::shared::SostituisciApici(txtTesto->text()));
    // Where there is no telephone box, its filter is passed as an empty string.
    const auto rs = cn_->openRecordset(QueryElencoClienti({txtTesto->text(), txtTelefono ? txtTelefono->text() : QString()}));
    FG->fillFromRecordset(*rs);
    // rows() counts the heading, so 1 means an empty list with no row to select.
    if (FG->rows() > 1)
        FG->select(1, kColonnaNome);
    LarghezzeColonne();
}

void frmClientiElenco::LarghezzeColonne()
{
    // Columns 1 to 5 get a width, so six must exist counting column 0. A resize can arrive before
    // the first fill has created them.
    if (FG->cols() < 6)
        return;
    const std::array<int, 5> larghezze = LarghezzeColonneClienti(fx::ui::pixelsToTwipsX(FG->width()));
    // The array starts at 0 and the columns at 1: column 3 takes larghezze[2].
    for (int c = 1; c <= 5; ++c) FG->setColWidth(c, larghezze[std::size_t(c - 1)]);
}

void frmClientiElenco::resizeEvent(QResizeEvent* e)
{
    ListDialog::resizeEvent(e);
    // A minimized window keeps its column widths rather than having them worked out again.
    if (!isMinimized())
        LarghezzeColonne();
}

int frmClientiElenco::IDRigaCorrente() const
{
    // A cell that holds no number gives 0, which cmdInserisci_Click treats as no customer.
    return int(fx::italian::parseNumber(FG->textMatrix(FG->row(), 1)).value_or(0));
}

void frmClientiElenco::AggiornaRiga(int ID)
{
    // 0 can stand for "not found" because row 0 is the heading and the search begins at 1.
    int trovata = 0;
    for (int r = 1; r < FG->rows() && trovata == 0; ++r)
        if (fx::italian::parseNumber(FG->textMatrix(r, 1)) == double(ID))
            trovata = r;
    // The record is read before the grid is touched, so if there is none the old row stays where
    // it was.
    const std::optional<QString> testo = RigaElencoCliente(*cn_, ID);
    if (!testo)
        return;
    // A customer found in row 7 is removed and added again at 7, keeping its place; one not in the
    // grid goes in at row 1 and pushes the others down.
    int riga = 1;
    if (trovata > 0) {
        FG->removeItem(trovata);
        riga = trovata;
    }
    FG->addItem(*testo, riga);
    FG->setCellBackColor(riga, 1, riga, 5, kGiallo);
    FG->setCellFontBold(riga, 1, riga, 5, true);
    FG->select(riga, kColonnaNome);
    LarghezzeColonne();
}

void frmClientiElenco::cmdCerca_Click()
{
    // A good search marks the list as loaded even if the first load had failed; a failed one
    // leaves the mark as it was.
    if (Intercetta([&] { CaricaElencoClienti(); }))
        segnaCaricata(true);
}

void frmClientiElenco::cmdReset_Click()
{
    txtTesto->clear();
    if (txtTelefono)
        txtTelefono->clear();
    cmdCerca_Click();
}

void frmClientiElenco::cmdInserisci_Click()
{
    Intercetta([&] {
        frmCliente dialogo(contesto_, 0, this, profilo_);
        dialogo.exec();
        // A new customer closed without saving still has ID 0, so no row is added.
        if (dialogo.caricato() && dialogo.ID_Cliente > 0)
            AggiornaRiga(dialogo.ID_Cliente);
    });
}

void frmClientiElenco::cmdModifica_Click()
{
    if (FG->row() < 1)
        return;
    Intercetta([&] {
        const int id = IDRigaCorrente();
        frmCliente dialogo(contesto_, id, this, profilo_);
        dialogo.exec();
        // The row is read again even when the dialog was closed without saving, so it is marked
        // and shows what the database holds now.
        if (dialogo.caricato())
            AggiornaRiga(id);
    });
}

void frmClientiElenco::cmdElimina_Click()
{
    if (FG->row() < 1)
        return;
    const QString rifiuto = QStringLiteral("Impossibile cancellare il cliente in quanto esistono schede collegate.");
    Intercetta([&] {
        const int riga = FG->row();
        const int id = IDRigaCorrente();
        // The linked records are looked for before the question, so the user is not asked to
        // confirm a deletion that would be refused.
        if (ClienteHaSchede(*cn_, id)) {
            fx::ui::MsgBox(rifiuto, fx::ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        if (fx::ui::MsgBox(QStringLiteral("Eliminare il cliente selezionato?"), fx::ui::YesNo, QStringLiteral("Attenzione"))
            != fx::ui::MsgBoxResult::Yes)
            return;
        // The deletion itself can still be refused after the confirmation; the same message is
        // shown and the row stays in the grid.
        if (!EliminaCliente(*cn_, id)) {
            fx::ui::MsgBox(rifiuto, fx::ui::OkOnly, QStringLiteral("Attenzione"));
            return;
        }
        // Only this row leaves the grid: no new query is run, so the filters and the marked rows
        // are undisturbed.
        FG->removeItem(riga);
    });
}

} // namespace fx::frame
