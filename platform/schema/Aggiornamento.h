#pragma once
// The schema upgrade run at every start of the main program: the chain of the former
// releases' steps, each named by the version it writes into TImpostazioni.VersioneSW when
// done, then one pass that adds whatever the schema description marks and the database
// lacks and writes VersioneCorrente. A new release adds no step for what the description
// holds: a step is written only to move data. Each step and the pass run in one write
// transaction together with the version update, under a lock that serialises workstations
// starting at the same moment, so one interrupted half-way leaves nothing behind and runs
// again whole at the next start.
#include "platform/db/SqliteWritersGate.h"
#include "platform/db/TurnLock.h"
#include "platform/schema/Schema.h"

#include <functional>
#include <memory>
#include <optional>

namespace fx::db {
class Connection;
class DbError;
} // namespace fx::db

namespace fx::schema {

class ReporterAggiornamento;

// The turn of the upgrade: one workstation of a database upgrades at a time, from its first
// write to its last, and the others wait for it however long its steps take (each step is a
// write transaction, which alone would be waited for only the lock wait). On SQLite a record lock
// on the writers' gate's byte 1 (byte 0 marks the writers that wait, byte 2 and the bytes from
// 2^20 up are the writers' turn and queue), on a server an advisory lock; the steps' own lock,
// "schema-upgrade", is another.
inline const db::TurnPlace TurnoAggiornamento{QStringLiteral("schema-upgrade-turn"), db::writersGatePath(QString()), 1};

// What the upgrade's window says while it waits for the turn, and what to do about a workstation
// that does not go on.
inline const QString AttesaAltraPostazione
    = QStringLiteral("Aggiornamento del database in corso su un'altra postazione… Se quella postazione è ferma, chiudere lì il "
                     "programma (o riavviarla): l'aggiornamento riprende qui da solo.");

class Aggiornamento {
public:
    // Takes the copy of the database before the first step that asks for one, through
    // the database layer's consistent copy (the upgrade connection stays open).
    using CopiaDatabase = std::function<void(db::Connection&)>;

    struct Opzioni {
        ValoriInstallazione valori;
        QString finoA; // last step to run (databases at an older version); empty: the whole chain
    };

    Aggiornamento(QString strConnessione, ReporterAggiornamento& reporter, CopiaDatabase copia, Opzioni opzioni = {});
    ~Aggiornamento();
    Aggiornamento(const Aggiornamento&) = delete;
    Aggiornamento& operator=(const Aggiornamento&) = delete;

    // Opens its own connection, brings the schema up to VersioneCorrente and closes it.
    // A failure other than a column that cannot be added or dropped leaves at once
    // (the failed step rolled back) and reaches the caller.
    void AggiornaDatabase();
    // The same on the caller's connection (the start's one connection), left open.
    void AggiornaDatabase(db::Connection& cn);

    // The routines of the steps; they work on the open upgrade connection.
    // Adds the column (found by exact name) when the table lacks it and gives existing
    // rows the value, when there is one; True when it added it. A failure is reported
    // in a box titled "Errore" and answers False.
    bool AggiungiCampo(const QString& tabella, const db::ColumnDef& colonna, const Value& righeEsistenti);
    // The same with the column's definition and value for existing rows from the schema.
    bool AggiungiCampo(const QString& tabella, const QString& colonna);
    // Drops the column and first the table's value checks and the indexes on it; a failure is
    // reported and the step goes on.
    void EliminaCampo(const QString& tabella, const QString& colonna);
    bool EsisteTabella(const QString& nome);
    bool InserisciConfigSeMancante(const QString& nome, const QString& valore);
    void BackupPrimaDiAggiornare();

    // The copy is taken at most once for the life of this object (one start).
    bool copiaPresa() const { return copiaPresa_; }

    // Whether a version text is one the upgrade writes (a step's or VersioneCorrente).
    static bool passoDellaCatena(const QString& versione);
    // The version of the chain's last step: marks above it are brought by the pass alone.
    static const QString& ultimoPasso();
    // The versions the steps write, in the chain's order.
    static QStringList versioniDeiPassi();
    // N.N.N with one digit per part up to the last step, numbers of any length above it.
    static bool formaDiVersione(const QString& versione);
    // Whether the chain knows where to go on from this version; any other text (empty,
    // "1.0", an unknown older release) is treated as the base database.
    static bool versioneNota(const QString& versione);
    // Why a database at this version must not be opened (newer than this program, or a text
    // no release wrote), in Italian; empty when it may.
    static QString motivoRifiuto(const QString& versione);
    // The same for an open database, read only (empty also when it has no settings table:
    // that is for the main program's upgrade to complete).
    static QString motivoRifiuto(db::Connection& cn);

private:
    struct Passo;
    static const std::vector<Passo>& passi();
    struct Mancanze;
    Mancanze cercaMancanze();
    void completaSchema(const QString& versione, db::TurnLock& turno);
    void creaIndice(const Indice& indice);

    std::optional<QString> attendiTurno(db::TurnLock& turno);
    void attendiPassoAltrui(db::TurnLock& turno);
    void attendiAltraPostazione(const std::function<bool()>& libera);
    void eseguiPasso(const Passo& p, db::TurnLock& turno, QString& versione, QString& fatta);
    QString leggiVersione();
    QString preparaInizio();
    void preparaBase(bool tabellaCreata);
    void mostraFinestra();

    bool creaSeManca(const QString& tabella);
    void alteraColonna(const QString& tabella, const QString& colonna);
    void colonnaElencoSeManca(const QString& fieldName);
    void scriviImpostazione(const QString& colonna, const QString& valore);
    void impostazioniConfigDelPasso(const QString& versione);
    void maiuscolo(const QString& tabella, const QString& colonna);
    void segnalaErrore(const QString& testo, const db::DbError& e);
    // Runs the body under a savepoint; a refusal of the engine is rolled back to it and
    // reported with the text.
    void riportandoErrore(const QString& savepoint, const std::function<void()>& corpo, const QString& testo);

    void passo_1_9_0();
    void passo_1_9_1();
    void passo_1_9_2();
    void passo_1_9_3();
    void passo_1_9_4();
    void passo_1_9_6();
    void passo_1_9_7();
    void passo_1_9_8();
    void passo_2_0_1();
    void passo_2_0_2();
    void passo_2_0_3();
    void passo_2_0_4();
    void passo_2_0_5();
    void passo_2_1_3();
    void passo_2_2_0();
    void passo_2_3_0();
    void passo_2_3_5();
    void passo_2_3_9();
    void passo_2_4_1();
    void passo_2_4_5();
    void passo_2_4_6();
    void passo_2_4_7();
    void passo_2_4_9();
    void passo_2_5_1();
    void passo_2_5_4();
    void passo_2_5_5();
    void passo_2_5_8();
    void passo_3_0_0();
    void passo_3_1_0();
    void passo_3_2_0();
    void passo_3_3_0();
    void passo_3_3_1();
    void clientiDalleSchede();

    QString strConnessione_;
    ReporterAggiornamento& reporter_;
    CopiaDatabase copia_;
    Opzioni opzioni_;
    db::Connection* conn_ = nullptr; // the upgrade's connection, while it runs
    bool copiaPresa_ = false;
    bool finestraMostrata_ = false;
};

} // namespace fx::schema
