/*
 * Describes the suppliers editor as data: the list with its name filter, the check that keeps VAT
 * numbers unique, and the three fields of the record window. The description is filled in by a
 * lambda on the first call and stays in a static, so the returned reference remains valid until
 * the program ends.
 */
#include "editors/Fornitori/Fornitori.h"
#include "shared/TitoliFinestre.h"

namespace fx::editors {

const Descrizione& descrizioneFornitori()
{
    static const Descrizione descrizione = [] {
        Descrizione d;
        d.programma = QStringLiteral("Fornitori");
        d.tabella = QStringLiteral("TFornitori");
        d.colonnaNome = QStringLiteral("RagioneSociale");
        // The brackets are needed because the alias contains a blank. The alias is only the list's
        // heading; sorting, filter and fields use the column name RagioneSociale.
        d.selezione = QStringLiteral("Select ID, RagioneSociale as [Ragione Sociale], PIVA, Annotazioni From TFornitori ");
        d.ordine = QStringLiteral(" Order By RagioneSociale");
        d.filtroColonna = QStringLiteral("RagioneSociale");
        d.filtroControllo = QStringLiteral("txtRagioneSociale");
        d.filtroEtichettaNome = QStringLiteral("lblFiltro1");
        d.filtroEtichetta = QStringLiteral("Ragione Sociale");
        // The same limit as the txtRagioneSociale field below, so a name entered there can also be
        // typed in full as a filter.
        d.filtroLunghezza = 255;
        d.testoCerca = QStringLiteral("Cerca");
        d.resetFiltri = true;
        d.domandaElimina = QStringLiteral("Eliminare il Record Selezionato?");
        // The VAT number is compared as typed: blanks around it are part of it.
        d.unicita = Unicita{QStringLiteral("PIVA"), QStringLiteral("La Partita IVA è già stata assegnata all'anagrafica "),
            QStringLiteral("RagioneSociale")};
        d.soloUltimaEvidenziata = true;
        d.titoloElenco = shared::titoloFinestra(shared::Programma::Fornitori);
        d.larghezzaElenco = 10875;
        d.titoloCornice = QStringLiteral("Elenco Fornitori");
        d.larghezzaId = 500;
        // Shares of Ragione Sociale, PIVA and Annotazioni, in the order of the Select: 0.35 + 0.15
        // + 0.41 = 0.91.
        d.quote = {0.35, 0.15, 0.41};
        d.margine = 800;
        d.distanzaBottoni = 1100;
        d.titoloRecord = QStringLiteral("Modifica Record");
        d.titoloNuovo = QStringLiteral("Inserimento Record");
        d.larghezzaRecord = 10875;
        d.altezzaRecord = 4350;
        // clang-format off
        d.campi = {
            testo("txtRagioneSociale", "Ragione Sociale", "RagioneSociale", 255),
            testo("txtPIVA", "Partita IVA", "PIVA", 20),
            testo("txtAnnotazioni", "Annotazioni", "Annotazioni", 255).suPiuRighe(),
        };
        // clang-format on
        return d;
    }();
    return descrizione;
}

} // namespace fx::editors
