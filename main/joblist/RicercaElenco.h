#pragma once
// The job list's search and its connection. Every search opens a connection of its own: the
// rows of the last one dropped, the window's connection closed and a new one opened before
// the statement is composed, so that a session the server ended, one given up on a silent
// server or one a failure closed stays behind, and the search works once the database does.
// The window's other reads go through connessione(), which opens a closed connection again.
#include <QString>
#include <memory>
#include <optional>

namespace fx::db {
class Connection;
}

namespace fx::joblist {

class GrigliaElenco;
struct FiltriElenco;
struct StatoElenco;

class RicercaElenco {
public:
    // strConn: the program's connection string, kept: every opening uses the one the window
    // was made with.
    RicercaElenco(QString strConn, GrigliaElenco& griglia, StatoElenco& stato);
    ~RicercaElenco();

    // The list query over the filters, its rows into the grid. filtroDaSalvare: the text that
    // becomes the stored default filter once the filters are known to be valid. A failure
    // from the rows' opening on leaves the grid empty; the grid is usable again either way.
    void EseguiRicerca(const FiltriElenco& filtri, const std::optional<QString>& filtroDaSalvare);

    // Closes the window's connection and opens a new one, letting the rows on it go first.
    void riapriConnessione();
    // The window's connection, opened again when it is closed (around a card, by a failed
    // opening or by a failure that ended its session).
    db::Connection& connessione();
    // Closed while a card opened from the list is open.
    void chiudi();
    // The rows and the connection let go (the window's unload).
    void lascia();
    // Whether the window has loaded its connection and not let it go.
    bool caricata() const { return conn_ != nullptr; }
    QString stringaConnessione() const;

private:
    const QString strConn_;
    GrigliaElenco& griglia_;
    StatoElenco& stato_;
    std::unique_ptr<db::Connection> conn_;
    bool inCorso_ = false;
};

} // namespace fx::joblist
