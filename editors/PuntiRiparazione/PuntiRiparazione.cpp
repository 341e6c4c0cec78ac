/*
 * Describes the service centres to the shared editor as plain data: the table and its list query,
 * the filter, the query that tells whether a centre is in use, the window's measures and the
 * fields of the record form. A lambda fills the record at the first call and main hands it to
 * eseguiEditor, so a change to this editor is a change to these values.
 */
#include "editors/PuntiRiparazione/PuntiRiparazione.h"
#include "shared/TitoliFinestre.h"

namespace fx::editors {

const Descrizione& descrizionePuntiRiparazione()
{
    // Built once at the first call and never changed afterwards, so the returned reference stays
    // valid until the program ends.
    static const Descrizione descrizione = [] {
        Descrizione d;
        d.programma = QStringLiteral("PuntiRiparazione");
        d.tabella = QStringLiteral("TCentriAss");
        d.colonnaNome = QStringLiteral("RagioneSociale");
        d.selezione = QStringLiteral("Select ID, RagioneSociale as Nome, Indirizzo, Citta, Prov From TCentriAss");
        d.ordine = QStringLiteral(" Order By RagioneSociale");
        // The real column and not its alias Nome, because a Where clause cannot refer to an alias
        // of the select list.
        d.filtroColonna = QStringLiteral("RagioneSociale");
        d.filtroEtichetta = QStringLiteral("Ragione Sociale");
        d.guardia = Guardia{QStringLiteral("Select * From TDocTrasporto Where ID_CentroAss = "),
            QStringLiteral("L'anagrafica risulta già utilizzata in un documento di traspoto"), 1, {}};
        d.titoloElenco = shared::titoloFinestra(shared::Programma::PuntiRiparazione);
        d.larghezzaElenco = 11880;
        d.altezzaElenco = 9600;
        d.cornice = QStringLiteral("FrameElencoPuntiRiparazione");
        d.titoloCornice = QStringLiteral("Elenco centri di assistenza e provenienza");
        d.larghezzaId = 500;
        // One share for each column after ID, in the order of the selection: Nome 0.4, Indirizzo
        // 0.2, Citta 0.25, Prov 0.05.
        d.quote = {0.4, 0.2, 0.25, 0.05};
        d.margine = 700;
        d.titoloRecord = QStringLiteral("PuntiRiparazione Esterni - Modifica");
        d.altezzaRecord = 6600;
        d.chiaveDestinazioni = QStringLiteral("ID_CentroAssistenza=");
        // clang-format off
        d.campi = {
            testo("txtRagioneSociale", "Ragione Sociale", "RagioneSociale", 50),
            testo("txtIndirizzo", "Indirizzo", "Indirizzo", 50),
            testo("txtCap", "Cap", "Cap", 5).destra(),
            testo("txtCitta", "Citta", "Citta", 30),
            testo("txtProv", "Prov.", "Prov", 2).centrato(),
            testo("txtPIVA", "P.IVA", "PIVA", 15),
            testo("txtTelefono", "Telefono", "Telefono", 30).inNuovaColonna(),
            testo("txtEmail", "E-mail", "Email", 50),
            testo("txtAnnotazioni", "Annotazioni", "Annotazioni", 200).suPiuRighe(),
        };
        // clang-format on
        return d;
    }();
    return descrizione;
}

} // namespace fx::editors
