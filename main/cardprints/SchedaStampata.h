#pragma once
// What every printed job card shares: the job sheet, the small receipt, the intake and
// return receipt programs and the card opener. The card's row (every TApparecchi column plus
// the brand as App_Marca and the device type as App_Tipo), the print queue, the logo, the
// conditions box, the quality-control results, the customer and the principal, the barcode
// symbology and the amounts.
#include "platform/report/Controls.h"
#include "platform/report/RowSource.h"
#include "platform/types/Value.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

namespace fx::db {
class Connection;
}

namespace fx::joblist {

// The card's row read by its ID: the same columns as the print queue's feed, so that a
// print started elsewhere at the same moment never changes which card prints.
QString sqlSchedaStampata(long long idScheda);
// One row per copy of the card; no row at all when the card does not exist.
std::unique_ptr<report::RowSource> copieScheda(db::Connection& conn, long long idScheda, int copie);
// True when the card exists.
bool schedaEsiste(db::Connection& conn, long long idScheda);

// The print queue TStampaScheda emptied and filled with one row per copy of the card, in one
// write transaction (the card opener and older readers still read it).
void scriviCodaStampa(db::Connection& conn, long long idScheda, int copie);

// The columns of the settings row TImpostazioni that the printed cards read.
struct ImpostazioniStampa {
    Value fileLogo; // Null: the default logo file; empty: no logo
    bool nascondiFirmaRitiro = false;
    bool nascondiConsegnaPrevista = false;
    bool nascondiAcconto = false;
    bool stampaCheckOnLine = false;
    bool stampaTecnicoRiparatore = false;
    bool utilizzaNotePerStampaCQ = false;
    bool stampaNomeCommittente = false;
    QString avvisoControllaStatoRiparazione;
    QString onLineWebBaseAddress;
    QString infoSchedaManut;
    QString indirizzoTelScheda;
};
// The first row; every value at its default when the table is empty.
ImpostazioniStampa leggiImpostazioniStampa(db::Connection& conn);

// The logo file: "LogoDocumento.gif" in the program folder for a Null setting, none for an
// empty one, otherwise the named file there. Empty when no file is named or it does not
// exist. Only a bare file name is taken: a name holding a folder prints no logo.
QString fileLogo(const Value& impostazione, const QString& cartellaProgramma);

// "<test> = OK" or "<test> = ##", each followed by a tab, two to a line (CR LF after every
// second result); a Null result adds nothing but still counts.
QString testoRisultatiCQ(db::Connection& conn, const Value& numeroScheda);
// The conditions box: the quality-control results when the card and the setting both ask
// for them, otherwise the service conditions; the device category's notes, when it has
// any, instead of either.
QString testoCondizioni(db::Connection& conn, const ImpostazioniStampa& imp, const Value& attivaCQ, const Value& numeroScheda,
    const Value& codTipoApparecchio);

// The principal's name when the setting asks for it and the card has one; else empty.
QString nomeCommittente(db::Connection& conn, const ImpostazioniStampa& imp, const Value& codCommittente);

struct ClienteStampato {
    QString nomeCognome, indirizzo, citta, prov, cap, piva, codFis, numeroTelefono, telFisso, email;
};
// The card's customer; none when the card names none or the row is gone.
std::optional<ClienteStampato> leggiCliente(db::Connection& conn, const Value& idCliente);

// EAN-13 only for 12 digits, or 13 whose last is the check digit of the others; every
// other code prints as Code 128.
report::Barcode::Symbology simbologia(const QString& codice);

// "#,##0.00" with Italian separators; a missing amount prints as 0,00.
QString importo(const Value& v);
Currency importoOZero(const Value& v);
// A Null column joins as empty text.
QString testo(const Value& v);
// "dd/mm/yyyy"; a missing date prints empty.
QString data(const Value& v);
// "Fattura N.12 del 03/02/2011": the kind word ("Fattura " for F, "Scontrino " for S,
// nothing otherwise) & " N." & number & " del " & date.
QString documentoAcquisto(const Value& tipo, const Value& numero, const Value& dataDoc);

// The fixed printed-by imprint stored in the layouts: a vertical strip.
QImage improntaStampa(int larghezza, int altezza);

} // namespace fx::joblist
