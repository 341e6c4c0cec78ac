#pragma once
// Another program writing an SQLite file as the sqlite3 tool or another release would, on a
// thread of its own, without the suite's layer: it takes the write lock, says so (presa), and
// once told to go (parti) keeps it for the time asked while it writes rows of its own table
// TAltro, either in one long transaction whose pages reach the -wal as they are written, or
// committing and beginning again at once; then it commits.
#include <QByteArray>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace fx::test {

class ScrittoreSqlite {
public:
    enum class Modo { UnaTransazione, ConfermeDiSeguito };

    ScrittoreSqlite(const QByteArray& file, Modo modo, std::chrono::milliseconds durata)
    {
        t_ = std::thread([this, file, modo, durata] {
            sqlite3* db = nullptr;
            sqlite3_open(file.constData(), &db);
            sqlite3_busy_timeout(db, 5000);
            // A small cache: the rows of the long transaction go to the -wal as they are written.
            const auto esegui = [db](const char* sql) {
                EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
            };
            esegui("PRAGMA cache_size = 10");
            esegui("CREATE TABLE IF NOT EXISTS TAltro (Dati TEXT)");
            esegui("BEGIN IMMEDIATE");
            presa_.set_value();
            parti_.get_future().wait();
            const auto fino = std::chrono::steady_clock::now() + durata;
            while (std::chrono::steady_clock::now() < fino) {
                esegui("INSERT INTO TAltro (Dati) VALUES (hex(randomblob(20000)))");
                if (modo == Modo::ConfermeDiSeguito) {
                    esegui("COMMIT");
                    esegui("BEGIN IMMEDIATE");
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10)); // its own pace
                }
            }
            esegui("COMMIT");
            sqlite3_close(db);
        });
        presa_.get_future().wait();
    }
    ~ScrittoreSqlite() { finisci(); }
    ScrittoreSqlite(const ScrittoreSqlite&) = delete;
    ScrittoreSqlite& operator=(const ScrittoreSqlite&) = delete;

    void parti()
    {
        if (!partito_) {
            partito_ = true;
            parti_.set_value();
        }
    }
    void finisci()
    {
        parti();
        if (t_.joinable())
            t_.join();
    }

private:
    std::promise<void> presa_, parti_;
    bool partito_ = false;
    std::thread t_;
};

} // namespace fx::test
