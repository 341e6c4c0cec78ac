#pragma once
// The database schema as data: every permanent table with its columns (kind, size,
// default, not null), keys, indexes, seed rows and named settings, each marked with the
// version that brings it in ("" = delivered with the base database). The creation of the
// base database and the upgrade take their definitions from here: at every start the
// upgrade adds whatever is marked here and the database lacks, so a new column, index,
// job-list row or setting needs only its line here (and the version mark).
#include "platform/db/Catalog.h"
#include "platform/types/Value.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace fx::schema {

// Version of the delivered base database.
inline const QString VersioneBase = QStringLiteral("1.8.2");
// The highest mark of the description below: what the start brings every database to.
extern const QString VersioneCorrente;

// Versions compare part by part as numbers ("3.3.10" after "3.3.9"): below zero when a comes
// first, zero when equal. Both must be of the form N.N.N.
int confrontaVersioni(const QString& a, const QString& b);

struct Colonna {
    db::ColumnDef def; // as the current schema holds it
    QString dal; // version that adds it; empty: base column
    Value righeEsistenti; // value the adding step gives to existing rows (Empty: none)
    std::optional<db::ColumnDef> creataCome; // definition at creation when a later step alters it
    QString eliminataDal; // step that drops it; empty: still in the schema

    const db::ColumnDef& definizioneIniziale() const { return creataCome ? *creataCome : def; }
    bool attuale() const { return eliminataDal.isEmpty(); }
};

struct Indice {
    db::IndexDef def;
    QString dal; // version that creates it
};

using Riga = std::vector<std::pair<QString, Value>>;

struct RigaIniziale {
    QString dal; // version that inserts it (the table's own when created with it)
    Riga valori;
};

struct Tabella {
    QString nome;
    QString dal; // version that creates it; empty: base table
    std::vector<Colonna> colonne; // key column ID first where the table has one
    std::vector<Indice> indici;
    std::vector<RigaIniziale> righe; // seed rows

    const Colonna* colonna(const QString& nome) const;
    // Columns of the current schema.
    std::vector<db::ColumnDef> colonneAttuali() const;
    // Seed rows inserted together with the table.
    std::vector<Riga> righeAllaCreazione() const;
    const RigaIniziale* riga(const QString& colonnaChiave, const Value& valore) const;
};

// Every permanent table, base tables first, in the order of the schema description.
const std::vector<Tabella>& tabelle();
// The table of that exact name; throws std::out_of_range for an unknown one.
const Tabella& tabella(const QString& nome);
const Colonna& colonna(const QString& tabella, const QString& colonna);

// A named setting of TConfig that the upgrade inserts when missing.
struct ImpostazioneConfig {
    QString nome;
    QString valore; // fixed value; empty for the installation values below
    QString dal;
    enum class Origine { Fissa, PasswordScript, IndirizzoServizioGiacenze, ChiaveServizioGiacenze } origine = Origine::Fissa;
};
const std::vector<ImpostazioneConfig>& impostazioniConfig();

// Values of the installation package that the upgrade writes where it seeds them.
// Secrets are empty: the shop enters its own in the settings windows.
struct ValoriInstallazione {
    QString indirizzoStatoRiparazione = QStringLiteral("https://www.fixora.example/StatoRiparazione");
    QString passwordScript;
    QString indirizzoServizioGiacenze = QStringLiteral("https://www.fixora.example/FixoraWebService.php");
    QString chiaveServizioGiacenze;
    QString smtpServer = QStringLiteral("smtp.example.com");
    QString smtpUtente = QStringLiteral("utente@example.com");
    QString smtpPassword;

    QString valore(const ImpostazioneConfig& impostazione) const;
};

// Texts the upgrade writes into the e-mail templates of TImpostazioni.
namespace testi {
inline const QString EmailIniziale = QStringLiteral(" [Marca] [Modello] e seriale [Seriale] ");
inline const QString EmailInizialeCliente
    = QStringLiteral("Gentile cliente, il suo apparecchio in assistenza è pronto per il ritiro presso la nostra sede.");
inline const QString EmailVecchioDettaglio = QStringLiteral("[Marca] [Modello] e seriale [Seriale]");
inline const QString EmailDettaglio = QStringLiteral(
    "Tipo: [TipoApparecchio] \r\nMarca: [Marca] \r\nModello: [Modello] \r\nSeriale: [Seriale] \r\nDifetto: [DifettoSegnalato] ");
inline const QString EmailNumScheda = QStringLiteral("N. Scheda = [NumScheda] \r\n");
} // namespace testi

} // namespace fx::schema
