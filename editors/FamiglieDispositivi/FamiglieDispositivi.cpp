/*
 * Describes the device categories editor as data, from the list's Select to the fields of the
 * record window. The description is built once, on the first call, and the same object is returned
 * from then on, so main can pass the reference along without owning it.
 */
#include "editors/FamiglieDispositivi/FamiglieDispositivi.h"
#include "shared/TitoliFinestre.h"

namespace fx::editors {

const Descrizione& descrizioneFamiglieDispositivi()
{
    static const Descrizione descrizione = [] {
        Descrizione d;
        d.programma = QStringLiteral("FamiglieDispositivi");
        d.tabella = QStringLiteral("TTipiApparecchi");
        d.colonnaNome = QStringLiteral("TipoApparecchio");
        d.selezione = QStringLiteral("Select ID, Codice, TipoApparecchio as Categoria From TTipiApparecchi");
        // Sorts by the table's own column, not by the alias Categoria that the list shows.
        d.ordine = QStringLiteral(" Order By TipoApparecchio");
        // Job cards name a category by its code (column 2), not by its ID; only they stop a delete.
        d.guardia = Guardia{QStringLiteral("Select * From TApparecchi Where Cod_TipoApparecchio = "),
            QStringLiteral("La categoria risulta già utilizzata per caricare una scheda. Impossibile eliminarla."), 2, {}};
        d.codiceUgualeId = true;
        d.titoloElenco = shared::titoloFinestra(shared::Programma::FamiglieDispositivi);
        d.larghezzaElenco = 9750;
        d.altezzaElenco = 5415;
        d.titoloCornice = QStringLiteral("Elenco categorie");
        d.larghezzaId = 10;
        // The shares of Codice (0.09) and Categoria (0.5), the two columns after ID; they follow
        // the order of the Select and must change with it.
        d.quote = {0.09, 0.5};
        d.margine = 500;
        d.distanzaBottoni = 1100;
        d.titoloRecord = QStringLiteral("Categoria - Modifica");
        d.larghezzaRecord = 7545;
        d.altezzaRecord = 5520;
        // clang-format off
        d.campi = {
            testo("txtNomeCategoria", "Nome Categoria", "TipoApparecchio", 50),
            testo("txtUtentiAutorizzati", "Utenti autorizzati a visualizzare la categoria (nomi separati da ;)", "UtentiAut", 50),
            testo("txtAnnotazioni", "Annotazioni - Stampate sulla ricevuta", "Annotazioni").suPiuRighe(),
        };
        // clang-format on
        return d;
    }();
    return descrizione;
}

} // namespace fx::editors
