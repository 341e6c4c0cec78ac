// The start of the main program, from the process's start to the main window shown with its
// job list, on a shop's whole history (100,000 cards), on SQLite and (with FIXORA_BENCH_PG or
// FIXORA_TEST_PG) on PostgreSQL, with and without the periodic copy due. The real program runs
// from an installation of its own with FIXORA_ESCI_DOPO_AVVIO=1: it prints one line when its
// windows are shown, with the shared objects it has loaded, and ends. A bare Qt window started
// the same way is the comparator; the runs are interleaved and their minimum, median and
// maximum printed, and against a second program the ratios of the repetitions' pairs.
//
//   startup_bench [repetitions [program]]   (default 15, 1 in the quick mode FIXORA_BENCH_RAPIDO=1;
//   a second program, such as the build of an earlier version, runs interleaved with this
//   build's on the same databases)
// A start that shows no window or ends in a failure, and a database that cannot be made, fail
// the run.
#include "bench/Esecuzione.h"
#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/ReporterAggiornamento.h"
#include "platform/schema/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace fx;

namespace {

constexpr int Schede = 100000;
constexpr int Clienti = 20000;

class Reporter : public schema::ReporterAggiornamento {
public:
    void mostra(const QString&) override { }
    void passoInCorso(const QString&) override { }
    void passoCompletato(const QString&) override { }
    void errore(const QString& titolo, const QString& testo) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(titolo), qPrintable(testo));
        fallito = true;
    }
    void chiudi() override { }
    bool fallito = false;
};

// 100,000 cards over five years, customers, brands and a few queued SMS, each table's rows in
// batches (db::BatchInsert).
void riempi(db::Connection& c)
{
    const QDate oggi = QDate::currentDate();
    const auto righe = [&c](const char* tabella, const QStringList& colonne, int n, const auto& riga) {
        db::BatchInsert ins(c, QString::fromLatin1(tabella), colonne);
        for (int i = 1; i <= n; ++i) ins.add(riga(i));
        ins.flush();
    };
    c.writeTransaction([&] {
        righe("TMarche", {QStringLiteral("Codice"), QStringLiteral("Marca")}, 20, [](int i) {
            return Params{i, QStringLiteral("Marca %1").arg(i)};
        });
        righe("TClienti", {QStringLiteral("NomeCognome"), QStringLiteral("NumeroTelefono")}, Clienti, [](int i) {
            return Params{QStringLiteral("Cliente %1").arg(i), QStringLiteral("333%1").arg(i, 7, 10, QLatin1Char('0'))};
        });
        static const char* modelli[] = {"Galaxy S21", "iPhone 13", "Redmi Note 10", "P30 Lite", "Moto G9"};
        righe("TApparecchi",
            {QStringLiteral("NumeroScheda"), QStringLiteral("DataIngresso"), QStringLiteral("Modello"),
                QStringLiteral("SerialNumber"), QStringLiteral("ID_Cliente"), QStringLiteral("ID_StatoRip"),
                QStringLiteral("Cod_Marca"), QStringLiteral("Cod_TipoApparecchio"), QStringLiteral("NomeOperatore"),
                QStringLiteral("isRiconsegnato"), QStringLiteral("DataUltCambiaStato")},
            Schede, [&](int i) {
                const QDate ingresso = oggi.addDays(-((Schede - i) * 1825LL / Schede));
                return Params{i, ingresso, QString::fromLatin1(modelli[i % 5]),
                    QStringLiteral("35%1").arg(i, 13, 10, QLatin1Char('0')), i % Clienti + 1, i % 5 + 1, i % 20 + 1, 1,
                    QStringLiteral("admin"), i % 3 == 0, ingresso.addDays(3)};
            });
        righe("TSmsOut",
            {QStringLiteral("ID_Scheda"), QStringLiteral("Destinatario"), QStringLiteral("Messaggio"), QStringLiteral("Inviato")},
            (Schede + 19) / 20, [](int k) {
                return Params{(k - 1) * 20 + 1, QStringLiteral("333"), QStringLiteral("x"), false};
            });
        c.execute(QStringLiteral("Update TImpostazioni Set MostraElencoSchede = True"));
    });
}

QString serverPg()
{
    return qEnvironmentVariable("FIXORA_BENCH_PG", qEnvironmentVariable("FIXORA_TEST_PG"));
}

// An installation: the database (Archivi/, database.conf) and a folder for each program,
// with its libraries, that shares them.
struct Installazione {
    QTemporaryDir dir;
    QString cs;
    bool pg = false;

    ~Installazione()
    {
        if (pg)
            db::PgConnection::dropDatabase(db::ConnectionString::parse(cs));
    }
    // The program at that path, in the folder of that name; empty when it cannot be laid out.
    QString aggiungiProgramma(const QString& nome, const QString& percorso) const
    {
        const QFileInfo origine(percorso);
        QDir cartella(dir.filePath(nome));
        const bool fatto = cartella.mkpath(QStringLiteral("."))
            && QFile::copy(origine.absoluteFilePath(), cartella.filePath(QStringLiteral("Fixora")))
            && QFile::link(origine.absoluteDir().filePath(QStringLiteral("lib")), cartella.filePath(QStringLiteral("lib")))
            && QFile::link(dir.filePath(QStringLiteral("Archivi")), cartella.filePath(QStringLiteral("Archivi")))
            && (!pg
                || QFile::link(
                    dir.filePath(QStringLiteral("database.conf")), cartella.filePath(QStringLiteral("database.conf"))));
        if (!fatto)
            std::fprintf(stderr, "impossibile preparare il programma in %s\n", qPrintable(cartella.path()));
        return fatto ? cartella.filePath(QStringLiteral("Fixora")) : QString();
    }
    void copiaDovuta(bool dovuta) const
    {
        db::Connection::open(cs)->execute(
            QStringLiteral("Update TImpostazioni Set DataUltimoBackup = ?"), {dovuta ? QDate(2000, 1, 1) : QDate::currentDate()});
        QDir(dir.filePath(QStringLiteral("Archivi/Backup"))).removeRecursively();
    }
};

std::unique_ptr<Installazione> installa(bool pg)
{
    auto i = std::make_unique<Installazione>();
    QDir(i->dir.path()).mkpath(QStringLiteral("Archivi/Backup"));
    if (pg) {
        const db::ConnectionString s = db::ConnectionString::parse(serverPg());
        const QString nome = QStringLiteral("fixora_startup_bench_%1").arg(QCoreApplication::applicationPid());
        i->cs = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                    .arg(s.host)
                    .arg(s.port)
                    .arg(nome, s.user);
        i->pg = true;
        QFile conf(i->dir.filePath(QStringLiteral("database.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return nullptr;
        conf.write(QStringLiteral("Provider=PostgreSQL\nHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                       .arg(s.host)
                       .arg(s.port)
                       .arg(nome, s.user)
                       .toUtf8());
    } else {
        i->cs = db::ConnectionString::sqlite(i->dir.filePath(QStringLiteral("Archivi/FixoraDB.db")));
    }
    Reporter r;
    schema::creaDatabase(i->cs, schema::VersioneCorrente, r);
    if (r.fallito)
        return nullptr;
    riempi(*db::Connection::open(i->cs));
    return i;
}

struct Misura {
    double secondi = -1;
    int oggetti = -1;
    QString fine; // how the program ended, when it failed
};

// Starts the program and waits for its line; the time is taken when the line arrives.
Misura avvia(const QString& programma)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIXORA_ESCI_DOPO_AVVIO"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(programma, {});
    Misura m;
    while (p.waitForReadyRead(60000)) {
        if (!p.canReadLine())
            continue;
        const QByteArray riga = p.readLine();
        if (!riga.startsWith("avvio mostrato: "))
            continue;
        m.secondi = t.nsecsElapsed() / 1e9;
        m.oggetti = riga.mid(16).split(' ').front().toInt();
        break;
    }
    if (!p.waitForFinished(60000))
        m.fine = QStringLiteral("non è terminato");
    else if (p.exitStatus() != QProcess::NormalExit)
        m.fine = QStringLiteral("è caduto");
    else if (p.exitCode() != 0)
        m.fine = QStringLiteral("è terminato con il codice %1").arg(p.exitCode());
    return m;
}

double mediana(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int ripetizioni = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : bench::rapido() ? 1 : 15;

    const bool conPg = !serverPg().isEmpty();
    std::printf("preparazione: 100.000 schede su SQLite%s...\n", conPg ? " e PostgreSQL" : "");
    std::fflush(stdout);
    const auto sqlite = installa(false);
    const auto pg = conPg ? installa(true) : nullptr;
    if (!sqlite || (conPg && !pg)) {
        std::fprintf(stderr, "il database del banco non è stato creato\n");
        return 1;
    }

    struct Caso {
        std::string nome;
        QString programma;
        const Installazione* inst;
        bool copia;
    };
    std::vector<Caso> casi = {{"Qt, finestra nuda", QStringLiteral(FIXORA_FINESTRA_NUDA), nullptr, false}};
    std::vector<std::pair<std::string, QString>> programmi = {{"", QStringLiteral(FIXORA_PROGRAMMA)}};
    if (argc > 2)
        programmi.emplace_back("altro: ", QString::fromLocal8Bit(argv[2]));
    for (const auto& [prefisso, percorso] : programmi) {
        const QString cartella = prefisso.empty() ? QStringLiteral("questo") : QStringLiteral("altro");
        for (const Installazione* inst : {sqlite.get(), pg.get()}) {
            if (!inst)
                continue;
            const QString programma = inst->aggiungiProgramma(cartella, percorso);
            if (programma.isEmpty())
                return 1;
            const std::string motore = inst->pg ? "PostgreSQL" : "SQLite";
            casi.push_back({prefisso + motore, programma, inst, false});
            casi.push_back({prefisso + motore + ", copia dovuta", programma, inst, true});
        }
    }
    std::map<std::string, std::vector<double>> tempi;
    std::map<std::string, int> oggetti;
    for (int r = 0; r < ripetizioni; ++r) {
        // Every other repetition in the reverse order: neither program always starts after the other.
        std::vector<const Caso*> giro;
        for (const Caso& c : casi) giro.push_back(&c);
        if (r % 2)
            std::reverse(giro.begin(), giro.end());
        for (const Caso* pc : giro) {
            const Caso& c = *pc;
            if (c.inst)
                c.inst->copiaDovuta(c.copia);
            const Misura m = avvia(c.programma);
            if (m.secondi < 0) {
                std::fprintf(stderr, "%s: il programma non ha mostrato la finestra\n", c.nome.c_str());
                return 1;
            }
            if (!m.fine.isEmpty()) {
                std::fprintf(stderr, "%s: il programma %s\n", c.nome.c_str(), qPrintable(m.fine));
                return 1;
            }
            tempi[c.nome].push_back(m.secondi);
            oggetti[c.nome] = m.oggetti;
        }
    }
    const double nuda = mediana(tempi[casi.front().nome]);
    std::printf("%-36s %8s %10s %8s %8s %8s\n", "avvio fino alla finestra", "min s", "mediana s", "max s", "x nuda", "oggetti");
    for (const Caso& c : casi) {
        const std::vector<double>& v = tempi[c.nome];
        const double m = mediana(v);
        std::printf("%-36s %8.3f %10.3f %8.3f %8.2f %8d\n", c.nome.c_str(), *std::min_element(v.begin(), v.end()), m,
            *std::max_element(v.begin(), v.end()), m / nuda, oggetti[c.nome]);
    }
    // Against the other program: the ratio of the starts of each repetition, which ran one
    // after the other, so that the machine's drift weighs on both alike.
    if (programmi.size() > 1) {
        std::printf("\n%-36s %8s %10s %8s\n", "questo / altro, giro per giro", "min", "mediana", "max");
        for (const Caso& c : casi) {
            const auto altro = tempi.find("altro: " + c.nome);
            if (!c.inst || altro == tempi.end())
                continue;
            std::vector<double> r;
            for (size_t k = 0; k < altro->second.size(); ++k) r.push_back(tempi[c.nome][k] / altro->second[k]);
            std::printf("%-36s %8.3f %10.3f %8.3f\n", c.nome.c_str(), *std::min_element(r.begin(), r.end()), mediana(r),
                *std::max_element(r.begin(), r.end()));
        }
    }
    return 0;
}
