#pragma once
// The data snapshot for the product web site: an SQLite file made from the template
// Archivi/SchemaOnLine.db (or, without it, from the schema description), filled with the
// recent job cards, their customers, the principals, the settings row without its
// secrets, the code tables and the price list, and uploaded to "/uploader.php".
#include "web_sync/Osservatore.h"
#include "web_sync/SitoWeb.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace fx::db {
class Connection;
}

namespace fx::websync {

// The tables the snapshot carries from the shared database, in the order of the export.
const QStringList& tabelleInstantanea();

// Creates the template (or an empty snapshot) at the path: the tables of the snapshot with
// the columns the schema description gives them, and the price-list table. The file must
// not exist.
void creaModelloOnLine(const QString& percorso);

struct OpzioniDati {
    QString indirizzoBase; // the web site's base address
    QString cartellaBase; // the main program's folder, above Archivi/
    int mesi = 3; // months of job cards carried
    bool listino = false; // the price list carried
    QDate oggi = QDate::currentDate();
};

// The export into an existing snapshot file: every table of tabelleInstantanea() emptied
// and filled (each in one transaction), then the price list. Throws on a database error.
void esportaDati(db::Connection& conn, const QString& file, const OpzioniDati& opzioni, Osservatore& osservatore);

// The VAT-inclusive list price as the site shows it: the tax at single precision, brought
// to the cent, added to the price.
float prezzoIvato(float prezzo, float aliquota);

class DatiSito {
public:
    DatiSito(SitoWeb& sito, Osservatore& osservatore) : sito_(sito), osservatore_(osservatore) { }

    // AggiornaDatiSito: the web cards first; only when the site's answer was read, the
    // export and the upload. Failures are told in the log and the labels; true when the
    // snapshot reached the site.
    bool AggiornaDatiSito(db::Connection& conn, const OpzioniDati& opzioni);
    // CaricaFileSulSito: true when the site took the file.
    bool CaricaFileSulSito(const QString& file, const QString& indirizzoBase);

    // FixoraOnLine.db in a folder of this program's own, readable by no other user.
    QString fileInstantanea() const;

private:
    void preparaFile(const QString& file, const QString& cartellaBase);

    SitoWeb& sito_;
    Osservatore& osservatore_;
    QTemporaryDir cartella_;
};

} // namespace fx::websync
