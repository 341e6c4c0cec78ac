/*
 * Holds control names as compile-time Latin-1 views, each spelled exactly like its constant. Being
 * inline constexpr, they can be included by several sources without duplicate definitions, and the
 * literals behind the views live as long as the program. The card's notices wrap a name in QString
 * and pass it to a lookup function that returns the control's text or its tag, so the spelling is
 * the key. The notices' tests write the same texts by hand, so a changed value must be changed
 * there too.
 */
#pragma once
// The names of the card's controls that the window and the card's data share: DatiScheda
// keeps texts and tags keyed by these names, the window gives its controls these names.
// One spelling here, so that a typo stops the build instead of losing a field.
#include <QLatin1StringView>

namespace fx::jobcard::nomi {

// clang-format off
// Apparecchio in entrata: dati della scheda e d'acquisto
inline constexpr QLatin1StringView txtNumScheda{"txtNumScheda"};
// The e-mail placeholder list copies this box's text as shown, 03/02/2026 for example; nothing
// there parses or reformats the date.
inline constexpr QLatin1StringView txtDataIngresso{"txtDataIngresso"};
inline constexpr QLatin1StringView txtDataRiconsegna{"txtDataRiconsegna"};
inline constexpr QLatin1StringView txtDataRiparazione{"txtDataRiparazione"};
inline constexpr QLatin1StringView txtDataPrevRip{"txtDataPrevRip"};
inline constexpr QLatin1StringView txtDataOrdine{"txtDataOrdine"};
inline constexpr QLatin1StringView txtNumOrdine{"txtNumOrdine"};
// The text is expected as ID, short and long name joined by " - ". The placeholder list cuts out
// the third part, so another layout of the entries would change what the e-mail says.
inline constexpr QLatin1StringView cboStatoRip{"cboStatoRip"};
inline constexpr QLatin1StringView chkInGaranzia{"chkInGaranzia"};
inline constexpr QLatin1StringView chkRiparazioneInSede{"chkRiparazioneInSede"};
inline constexpr QLatin1StringView chkRiconsegnato{"chkRiconsegnato"};
inline constexpr QLatin1StringView chkRipaPagamento{"chkRipaPagamento"};
inline constexpr QLatin1StringView chkConsegnatoSenzaDoc{"chkConsegnatoSenzaDoc"};
inline constexpr QLatin1StringView chkisFarePreventivo{"chkisFarePreventivo"};
inline constexpr QLatin1StringView optTipoDocumento{"optTipoDocumento"};
inline constexpr QLatin1StringView txtNumeroDocumento{"txtNumeroDocumento"};
inline constexpr QLatin1StringView txtDataDocAcquisto{"txtDataDocAcquisto"};
// Apparecchio ed etichetta
inline constexpr QLatin1StringView cboTipoApparecchio{"cboTipoApparecchio"};
// Second part of the quick e-mail's subject, between device type and model; it also fills [Marca]
// in the template and in the placeholder list.
inline constexpr QLatin1StringView cboMarca{"cboMarca"};
inline constexpr QLatin1StringView txtModello{"txtModello"};
// Goes out as [Seriale]; txtSerialNumber2 has its own key in the placeholder list but no token in
// the quick e-mail.
inline constexpr QLatin1StringView txtSerialNumber{"txtSerialNumber"};
inline constexpr QLatin1StringView txtSerialNumber2{"txtSerialNumber2"};
inline constexpr QLatin1StringView txtAccessoriConsegnati{"txtAccessoriConsegnati"};
inline constexpr QLatin1StringView txtStatoGenerale{"txtStatoGenerale"};
inline constexpr QLatin1StringView txtDifettoSegnalato{"txtDifettoSegnalato"};
inline constexpr QLatin1StringView txtRiparazioneRichiesta{"txtRiparazioneRichiesta"};
inline constexpr QLatin1StringView txtGruppo{"txtGruppo"};
inline constexpr QLatin1StringView cboNomeOperatore{"cboNomeOperatore"};
inline constexpr QLatin1StringView txtUbicazione{"txtUbicazione"};
inline constexpr QLatin1StringView chkEsameTecnico{"chkEsameTecnico"};
inline constexpr QLatin1StringView chkArchivioFoto{"chkArchivioFoto"};
inline constexpr QLatin1StringView txtCodBarre{"txtCodBarre"};
inline constexpr QLatin1StringView txtTestoLiberoSuEtich{"txtTestoLiberoSuEtich"};
// Riparazione
inline constexpr QLatin1StringView txtDescrizioneRiparazione{"txtDescrizioneRiparazione"};
inline constexpr QLatin1StringView txtNonConformita{"txtNonConformita"};
inline constexpr QLatin1StringView txtSerialNumber3{"txtSerialNumber3"};
inline constexpr QLatin1StringView txtTecnicoCheHaConcluso{"txtTecnicoCheHaConcluso"};
inline constexpr QLatin1StringView txtNoteSullaRiparazione{"txtNoteSullaRiparazione"};
// Varie e costi, committente, centro assistenza
inline constexpr QLatin1StringView txtCostoSubito{"txtCostoSubito"};
inline constexpr QLatin1StringView txtCostoAddebitato{"txtCostoAddebitato"};
// ComponiEmail compares against this name to leave [CostoPreventivo] untouched on request. The
// text travels as formatted, such as 1.250,50.
inline constexpr QLatin1StringView txtCostoPreventivo{"txtCostoPreventivo"};
inline constexpr QLatin1StringView txtDataPreventivo{"txtDataPreventivo"};
inline constexpr QLatin1StringView txtAccontoRiparazione{"txtAccontoRiparazione"};
inline constexpr QLatin1StringView txtRifDocRic{"txtRifDocRic"};
inline constexpr QLatin1StringView chkDaFatturare{"chkDaFatturare"};
inline constexpr QLatin1StringView chkFatturaEseguita{"chkFatturaEseguita"};
// Has a tag beside its text: the tag carries the Codice that finds the principal's row in
// TCommittenti.
inline constexpr QLatin1StringView txtCommittente{"txtCommittente"};
inline constexpr QLatin1StringView txtRifDDTUscitaComm{"txtRifDDTUscitaComm"};
inline constexpr QLatin1StringView txtRifDDTEntrataComm{"txtRifDDTEntrataComm"};
// Here the tag, not the text, is matched with the ID in TCentriAss to find the service centre's
// address.
inline constexpr QLatin1StringView txtID_CentroAss{"txtID_CentroAss"};
inline constexpr QLatin1StringView txtRifDDTUscita{"txtRifDDTUscita"};
inline constexpr QLatin1StringView txtRifDDTEntrata{"txtRifDDTEntrata"};
// Annotazioni e apparecchio di cortesia
inline constexpr QLatin1StringView txtNoteStampa{"txtNoteStampa"};
// While the internal notes are locked this text is withheld from the placeholder list, though its
// key stays there with nothing after the equals sign.
inline constexpr QLatin1StringView txtNoteInterne{"txtNoteInterne"};
inline constexpr QLatin1StringView txtCodicePIN{"txtCodicePIN"};
inline constexpr QLatin1StringView txtCodiceSblocco{"txtCodiceSblocco"};
inline constexpr QLatin1StringView txtSost_MarcaModello{"txtSost_MarcaModello"};
inline constexpr QLatin1StringView txtSost_SerialNumber{"txtSost_SerialNumber"};
inline constexpr QLatin1StringView txtSost_StatoGenerale{"txtSost_StatoGenerale"};
// Cliente
inline constexpr QLatin1StringView txtCliente_NomeCognome{"txtCliente_NomeCognome"};
inline constexpr QLatin1StringView txtCliente_Indirizzo{"txtCliente_Indirizzo"};
inline constexpr QLatin1StringView txtCliente_Citta{"txtCliente_Citta"};
// Supplies [CellCliente]; txtCliente_TelFisso has no key in the placeholder list.
inline constexpr QLatin1StringView txtCliente_NumeroTelefono{"txtCliente_NumeroTelefono"};
inline constexpr QLatin1StringView txtCliente_TelFisso{"txtCliente_TelFisso"};
inline constexpr QLatin1StringView txtCliente_Email{"txtCliente_Email"};
// Comunicazioni
inline constexpr QLatin1StringView txtComunicazioni{"txtComunicazioni"};
// Controllo qualità
inline constexpr QLatin1StringView chkAttivaCQ{"chkAttivaCQ"};
// clang-format on

} // namespace fx::jobcard::nomi
