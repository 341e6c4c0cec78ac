#pragma once
// The saved column mapping of the job-card import and export (TMapColonneImportazione):
// each CSV heading assigned to one job-card field, read and saved whole.
#include <QString>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::cardimport {

// A column the import leaves out.
inline const QString NonImportare = QStringLiteral("NOIMPORT");
// The places of a run's column map: a file with more columns is refused.
inline constexpr int MassimoColonne = 31;

struct CampoDestinazione {
    QString chiave; // the TApparecchi column, or NOIMPORT
    QString etichetta; // as the mapping grid shows it
};

// The 13 choices of the grid, NOIMPORT first, in the order offered.
const std::vector<CampoDestinazione>& campiDestinazione();
// The grid's drop-down list of them: "|#key;label" for each.
QString listaCampi();
// True for the 12 job-card columns a mapping may name (NOIMPORT and empty are not fields).
bool campoNoto(const QString& chiave);

struct RigaMappatura {
    QString nomeColonna; // the CSV heading exactly as written
    QString nomeCampo; // the key, NOIMPORT or empty
    bool operator==(const RigaMappatura&) const = default;
};

// The saved rows in the order they were saved.
std::vector<RigaMappatura> leggiMappatura(db::Connection& cn);

// Replaces the saved mapping with the rows that have a heading, in their order, in one
// write transaction: a failure keeps the old mapping whole. Headings are stored as written
// (apostrophes too), since the import matches them against the file's own.
void salvaMappatura(db::Connection& cn, const std::vector<RigaMappatura>& righe);

} // namespace fx::cardimport
