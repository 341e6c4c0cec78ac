/*
 * Describes the principals editor as data: the table it edits, how its list is selected, sorted
 * and filtered, what is checked, and which fields the record window has. A lambda builds the
 * description on the first call and a static keeps it, so callers share one object that lives
 * until the program ends.
 */
#include "editors/Committenti/Committenti.h"
#include "shared/TitoliFinestre.h"

namespace fx::editors {

const Descrizione& descrizioneCommittenti()
{
    static const Descrizione descrizione = [] {
        Descrizione d;
        d.programma = QStringLiteral("Committenti");
        d.tabella = QStringLiteral("TCommittenti");
        d.colonnaNome = QStringLiteral("Committente");
        d.selezione = QStringLiteral("Select ID, Committente as Nome, Indirizzo, Citta, Prov From TCommittenti");
        d.ordine = QStringLiteral(" Order By Committente");
        d.filtroColonna = QStringLiteral("Committente");
        d.filtroEtichetta = QStringLiteral("Ragione sociale");
        // The query ends in "= " so that a key can follow it. Column 1 of the list is ID, the
        // value transport documents hold in ID_Committente.
        d.guardia = Guardia{QStringLiteral("Select * From TDocTrasporto Where ID_Committente = "),
            QStringLiteral("L'anagrafica risulta già utilizzata in un documento di traspoto"), 1, {}};
        d.unicita = Unicita{QStringLiteral("Utente"), QStringLiteral("Il nome utente scelto è già stato assegnato a "),
            QStringLiteral("Committente")};
        d.codiceUgualeId = true;
        d.titoloElenco = shared::titoloFinestra(shared::Programma::Committenti);
        d.titoloCornice = QStringLiteral("Elenco Committenti");
        d.larghezzaId = 400;
        // One share for each column after ID, in the order of the Select: Nome 0.4, Indirizzo 0.2,
        // Citta 0.25, Prov 0.05, together 0.9. A column added there needs a share here.
        d.quote = {0.4, 0.2, 0.25, 0.05};
        d.margine = 700;
        d.titoloRecord = QStringLiteral("Committente - Modifica");
        // This must match a key that leggiProprietario in Destinazioni accepts, case included;
        // with the ID added, principal 5 becomes "ID_Committente=5".
        d.chiaveDestinazioni = QStringLiteral("ID_Committente=");
        // clang-format off
        d.campi = {
            testo("txtRagioneSociale", "Nome Committente", "Committente", 50),
            testo("txtIndirizzo", "Indirizzo", "Indirizzo", 50),
            testo("txtCap", "Cap", "Cap", 5).diCifre(),
            testo("txtCitta", "Citta", "Citta", 30),
            testo("txtProv", "Prov.", "Prov", 2).centrato(),
            testo("txtPIVA", "P.IVA", "PIVA", 15),
            testo("txtTelefono", "Telefono", "Telefono", 30).inNuovaColonna(),
            testo("txtEmail", "E-mail", "Email", 50),
            testo("txtUtente", "Utente:", "Utente", 20)
                .ripulito()
                .conTitolo("Nome utente e password per l'accesso al controllo stato riparazione online"),
            testo("txtPwd", "Password:", "Pwd", 20).ripulito().nascosto(),
            testo("txtAnnotazioni", "Annotazioni", "Annotazioni", 200).suPiuRighe(),
            intero("txtListinoVendita", "Listino di Vendita Ricambi Applicato", "ListinoVendita", 1).centrato().conPredefinito("1"),
            spunta("chkNoListino", "Non Inviare il Listino", "NoListino"),
        };
        // clang-format on
        return d;
    }();
    return descrizione;
}

} // namespace fx::editors
