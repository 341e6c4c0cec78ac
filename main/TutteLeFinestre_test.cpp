// Every window each program of the suite opens by itself, taken from the window registry the
// programs fill at their start, across the database going away: opened while it is away, each
// tells it once and a record window closes with nothing written; once it is back, every command
// button of the windows that stayed works as the same button in the same window opened on a
// database that never went away, or tells why in a message, never an error and never nothing at
// all. The windows these open (a list's record window, a lookup, a print's options) are reached
// through those buttons. On PostgreSQL stopped (the test program's own server) and silent (a
// relay that stops passing bytes on), and on SQLite with the file taken away.
#include "card_import/frmMain.h"
#include "card_opener/VistaPratica.h"
#include "components/utilfunctions/UtilFunctions.h"
#include "editors/CollaudiFinali/CollaudiFinali.h"
#include "editors/Committenti/Committenti.h"
#include "editors/Destinazioni/Destinazioni.h"
#include "editors/FamiglieDispositivi/FamiglieDispositivi.h"
#include "editors/Fornitori/Fornitori.h"
#include "editors/ParametriPosta/frmMain.h"
#include "editors/PuntiRiparazione/PuntiRiparazione.h"
#include "editors/TransitiCellulari/frmMain.h"
#include "editors/Vettori/Vettori.h"
#include "editors/common/Programma.h"
#include "main/FinestreFixora.h"
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "parts_documents/Programma.h"
#include "parts_registry/Programma.h"
#include "transport_documents/frmMain.h"
#include "web_sync/frmWebLab.h"

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/db/LockWait.h"
#include "platform/db/PgConnection.h"
#include "platform/db/ServerSilence.h"
#include "platform/db/SessionPool.h"
#include "platform/schema/Creazione.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "shared/LogComandi.h"
#include "shared/programma/AttesaDatabase.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/ModelloSchema.h"
#include "testsupport/RelaySospendibile.h"
#include "testsupport/ReporterDiProva.h"
#include "testsupport/ServerArrestabile.h"
#include "testsupport/Sqlite3Tool.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoriVecchi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace fx;

namespace {

// The records the windows open, one of each.
struct Semi {
    long long scheda = 0;
    long long articolo = 0;
    long long committente = 0;
};

// A program, the registration its start runs, and what its line holds besides the database.
struct Programma {
    QString nome;
    std::function<void()> registra;
    std::function<QString(const Semi&)> campo2 = {};
    // The key of an entry that opens a record: the stored one the window opens.
    std::function<long long(const frame::VoceFinestra&, const Semi&)> chiave = {};
};

// What a press of a command did.
struct Effetto {
    int errori = 0; // failures shown by the one error display
    std::vector<QString> messaggi; // every other box
    QStringList finestre; // windows it opened (closed again at once)
    QStringList programmi; // programs it started
    bool chiusa = false; // the window closed
    bool cambiata = false; // what the window shows changed

    bool nulla() const
    {
        return errori == 0 && messaggi.empty() && finestre.isEmpty() && programmi.isEmpty() && !chiusa && !cambiata;
    }
    std::string descrizione() const
    {
        QStringList d;
        d << QStringLiteral("errori %1").arg(errori);
        for (const QString& m : messaggi) d << QStringLiteral("box «%1»").arg(m.left(160));
        if (!finestre.isEmpty())
            d << QStringLiteral("finestre %1").arg(finestre.join(u','));
        if (!programmi.isEmpty())
            d << QStringLiteral("programmi %1").arg(programmi.join(u','));
        if (chiusa)
            d << QStringLiteral("chiusa");
        if (cambiata)
            d << QStringLiteral("cambiata");
        return d.join(QStringLiteral("; ")).toStdString();
    }
};

// What a window shows, as one text: the boxes, lists, checks, captions and grids it holds.
QString aspetto(QWidget& w)
{
    QStringList parti;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        const QString nome = c->objectName();
        if (auto* e = qobject_cast<QLineEdit*>(c))
            parti << nome + u'=' + e->text();
        else if (auto* a = qobject_cast<QPlainTextEdit*>(c))
            parti << nome + u'=' + a->toPlainText();
        else if (auto* l = qobject_cast<QComboBox*>(c))
            parti << nome + u'=' + l->currentText() + u'/' + QString::number(l->count());
        else if (auto* k = qobject_cast<QCheckBox*>(c))
            parti << nome + u'=' + QString::number(k->checkState());
        else if (auto* t = qobject_cast<QLabel*>(c))
            parti << nome + u'=' + t->text();
        else if (auto* g = qobject_cast<ui::Grid*>(c)) {
            QString celle = QString::number(g->rows()) + u'x' + QString::number(g->cols());
            for (int r = 0; r < std::min(g->rows(), 20); ++r)
                for (int col = 0; col < g->cols(); ++col) celle += u'|' + g->textMatrix(r, col);
            parti << nome + u'=' + celle;
        } else if (auto* b = qobject_cast<QAbstractButton*>(c))
            parti << nome + u'=' + QString::number(b->isEnabled());
    }
    return parti.join(u'\n');
}

// The buttons of a window's commands, as the user finds them: the window's own (not those of a
// window it holds), those that close it last (and marked so).
std::vector<std::pair<QPointer<QPushButton>, bool>> comandi(QWidget& w)
{
    std::vector<std::pair<QPointer<QPushButton>, bool>> tutti;
    std::vector<std::pair<QPointer<QPushButton>, bool>> ultimi;
    for (QPushButton* b : w.findChildren<QPushButton*>()) {
        if (!b->objectName().startsWith(QLatin1String("cmd")) || b->window() != &w)
            continue;
        static const QStringList chiudono = {QStringLiteral("cmdChiudi"), QStringLiteral("cmdEsci"), QStringLiteral("cmdAnnulla"),
            QStringLiteral("cmdSalva"), QStringLiteral("cmdOK"), QStringLiteral("cmdOk")};
        const bool chiude = chiudono.contains(b->objectName());
        (chiude ? ultimi : tutti).emplace_back(b, chiude);
    }
    tutti.insert(tutti.end(), ultimi.begin(), ultimi.end());
    return tutti;
}

// Brings forward the tab page that holds the button, as the user would before pressing it.
void mostraPagina(QPushButton* b)
{
    for (QWidget* p = b->parentWidget(); p; p = p->parentWidget()) {
        if (auto* schede = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr)) {
            const int i = schede->indexOf(p);
            if (i >= 0)
                schede->setCurrentIndex(i);
        }
    }
}

// The windows a command opens are noted and closed as soon as they show (a modal one returns to
// the command that opened it), the boxes answered by the script, the programs it starts noted.
class Osservatore : public QObject {
public:
    Osservatore()
    {
        qApp->installEventFilter(this);
        frame::Finestre::impostaAvviatore([this](const QString& programma, const QStringList&, QString*) {
            programmi_ << QFileInfo(programma).fileName();
            return true;
        });
    }
    ~Osservatore() override
    {
        qApp->removeEventFilter(this);
        frame::Finestre::impostaAvviatore({});
    }
    // What to do with a window a command opens before it is closed (a record window's save).
    void lavoraSulleAperte(std::function<void(QWidget&)> lavoro) { lavoro_ = std::move(lavoro); }
    // The windows under test, which stay open.
    void tieni(QWidget* w) { tenute_.emplace_back(w); }
    void lascia(QWidget* w)
    {
        std::erase_if(tenute_, [w](const QPointer<QWidget>& t) { return !t || t == w; });
    }
    // Held by a guard that a deleted window clears: a window made later at the same address is not
    // one of those under test.
    bool tenuta(const QWidget* w) const
    {
        return std::any_of(tenute_.begin(), tenute_.end(), [w](const QPointer<QWidget>& t) { return t && t == w; });
    }

    Effetto premi(QWidget& w, QPushButton* b, ui::DialogScript& dialoghi)
    {
        Effetto e;
        mostraPagina(b);
        if (!b || !b->isVisible() || !b->isEnabled())
            return e;
        const QString prima = aspetto(w);
        QPointer<QWidget> finestra(&w);
        const int errori = frame::ErroriMostrati();
        const size_t messaggi = dialoghi.messages().size();
        aperte_.clear();
        programmi_.clear();
        b->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        e.errori = frame::ErroriMostrati() - errori;
        const std::vector<QString> tutti = dialoghi.messages();
        e.messaggi.assign(tutti.begin() + std::ptrdiff_t(messaggi), tutti.end());
        e.finestre = aperte_;
        e.programmi = programmi_;
        e.chiusa = !finestra || !finestra->isVisible();
        e.cambiata = finestra && !e.chiusa && aspetto(*finestra) != prima;
        chiudiAperte();
        return e;
    }

    void chiudiAperte()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !tenuta(w) && !w->inherits("QMenu"))
                w->close();
        QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        if (ev->type() == QEvent::Show) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w->isWindow() && !tenuta(w) && !w->inherits("QToolTip") && !w->inherits("QTipLabel")) {
                aperte_ << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
                QPointer<QWidget> chiudere(w);
                QMetaObject::invokeMethod(
                    w,
                    [this, chiudere] {
                        if (chiudere && lavoro_)
                            lavoro_(*chiudere);
                        if (!chiudere || !chiudere->isVisible())
                            return;
                        if (auto* d = qobject_cast<QDialog*>(chiudere.data()))
                            d->reject();
                        else
                            chiudere->close();
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(o, ev);
    }

private:
    std::vector<QPointer<QWidget>> tenute_;
    std::function<void(QWidget&)> lavoro_;
    QStringList aperte_;
    QStringList programmi_;
};

enum class Guasto {
    PgFermo, // the server stopped
    PgMuto, // the server silent: the bytes wait where they are
    SqliteVia, // the database file taken away
};

std::string nomeGuasto(const testing::TestParamInfo<Guasto>& i)
{
    switch (i.param) {
    case Guasto::PgFermo:
        return "PostgreSQLFermo";
    case Guasto::PgMuto:
        return "PostgreSQLMuto";
    case Guasto::SqliteVia:
        return "SQLiteVia";
    }
    return {};
}

// The question a wait on a silent server asks first ("No": the command fails).
bool domandaDiAttesa(const QString& testo)
{
    return testo.contains(QStringLiteral("non risponde da"));
}

class TutteLeFinestre : public testing::TestWithParam<Guasto> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cartella_.isValid());
        // The phone's port search asks each port for a tenth of a second, not twenty.
        qputenv("SONDAPORTE_LIMITE_MS", "100");
        QDir().mkpath(cartella_.filePath(QStringLiteral("SP")));
        shared::impostaCartellaProgramma(cartella_.path());
        if (GetParam() != Guasto::SqliteVia)
            server_ = &test::ServerArrestabile::di(db::Engine::PostgreSQL);
        // The notices and the silent server's question as the programs have them (the script
        // answers it "No": the command fails).
        frame::InstallaAttesaDatabase();
        frame::RegistroFinestre::azzera();
        for (const Programma& p : programmi()) p.registra();
    }
    void TearDown() override
    {
        if (relay_)
            relay_->riprendi();
        db::setServerSilenceLimit(std::chrono::seconds{60});
        db::setServerSilenceHook({});
        db::setLockWaitHook({});
        if (server_ && !server_->attivo())
            server_->avvia();
        frame::RegistroFinestre::azzera();
        frame::Finestre::azzera();
    }

    std::vector<Programma> programmi()
    {
        UtilFunctions& util = *util_;
        const auto editore = [](const editors::Descrizione& d) {
            return Programma{d.programma, [&d] { editors::registraEditor(d); }};
        };
        return {
            {QStringLiteral("Fixora"), [] { RegistraFinestreFixora(); }, {},
                [](const frame::VoceFinestra& v, const Semi& s) { return v.nome == QLatin1String("frmScheda") ? s.scheda : 0; }},
            {QStringLiteral("VistaPratica"), [] { vista::registraVista(); },
                [](const Semi& s) { return QString::number(s.scheda); }},
            editore(editors::descrizioneCommittenti()),
            editore(editors::descrizioneVettori()),
            editore(editors::descrizionePuntiRiparazione()),
            editore(editors::descrizioneFornitori()),
            editore(editors::descrizioneFamiglieDispositivi()),
            {QStringLiteral("CollaudiFinali"), [] { editors::registraCollaudiFinali(); }},
            {QStringLiteral("Destinazioni"), [] { editors::registraDestinazioni(); },
                [](const Semi& s) { return QStringLiteral("ID_Committente=%1").arg(s.committente); }},
            {QStringLiteral("TransitiCellulari"), [] { editors::transiti::registraTransiti(); }},
            {QStringLiteral("ParametriPosta"), [] { editors::posta::registraParametriPosta(); }},
            {QStringLiteral("PezziSchedario"), [&util] { registry::registraSchedario(util); }, {},
                [](const frame::VoceFinestra& v, const Semi& s) { return v.nome == QLatin1String("frmEdit") ? s.articolo : 0; }},
            {QStringLiteral("PezziCarichi"), [&util] { documenti::registraDocumenti(util); }},
            {QStringLiteral("BolleViaggio"), [] { bolle::registraBolle(); }},
            {QStringLiteral("CaricaPratiche"), [] { cardimport::registraCaricaPratiche(); }},
            {QStringLiteral("FixoraWeb"), [] { websync::registraWeb(); }},
        };
    }

    // A database at the current schema with one record of each kind the windows open; its
    // connection string as the windows reach it.
    QString nuovoDatabase(bool perIlGuasto = true)
    {
        QString strConn;
        if (GetParam() == Guasto::SqliteVia) {
            basi_.push_back(std::make_unique<test::TestDatabase>(
                db::Engine::SQLite, test::modelloSchema(db::Engine::SQLite, schema::VersioneCorrente)));
            // A wait for the file (a copy's, a rebuild's while the other windows hold it) gives up
            // after a tenth of a second, the same failure as after the program's five.
            strConn = basi_.back()->connectionString() + QStringLiteral(";Timeout=100");
        } else {
            static const QString modello = [this] {
                const QString nome = QStringLiteral("modello_tutte");
                const QString cs = server_->stringa(nome);
                db::Connection::create(cs).reset();
                test::ReporterDiProva r;
                schema::creaSchema(cs, schema::VersioneCorrente, r);
                EXPECT_TRUE(r.errori.empty()) << r.errori.join(u'\n').toStdString();
                db::dropIdleSessions(cs);
                return nome;
            }();
            static int numero = 0;
            const QString nome = QStringLiteral("tutte_%1").arg(++numero);
            db::PgConnection admin(db::ConnectionString::parse(server_->stringa(QStringLiteral("postgres"))));
            admin.runScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nome, modello));
            admin.close();
            strConn = server_->stringa(nome);
        }
        semina(strConn);
        if (GetParam() != Guasto::PgMuto || !perIlGuasto)
            return strConn;
        // Through the relay, with the shortest time-out the string takes for a new connection.
        const db::ConnectionString cs = db::ConnectionString::parse(strConn);
        const QString presa = QStringLiteral("/.s.PGSQL.%1").arg(cs.port);
        if (!relay_)
            relay_ = std::make_unique<test::RelaySospendibile>(cartella_.path() + presa, cs.host + presa);
        return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Connect Timeout=2")
            .arg(cartella_.path())
            .arg(cs.port)
            .arg(cs.database, cs.user);
    }

    void semina(const QString& strConn)
    {
        auto db = db::Connection::open(strConn);
        db->writeTransaction([&] {
            const long long cliente = db->insertGetId(QStringLiteral(
                "Insert Into TClienti (NomeCognome, Indirizzo, Citta, NumeroTelefono) Values ('Anna Bianchi', 'Via Roma 1', "
                "'Pisa', '333111')"));
            semi_.scheda = db->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, Modello, "
                                                          "CodiceBarreEtich, ID_Cliente) Values (1, ?, 'M', 'C1', ?)"),
                {QDate(2026, 12, 1), cliente});
            semi_.committente = db->insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente, Indirizzo, Citta) "
                                                               "Values (1, 'Committente 1', 'Via Po 2', 'Lucca')"));
            semi_.articolo
                = db->insertGetId(QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione) Values ('A1', 'Vetro')"));
            db->execute(QStringLiteral("Insert Into TUbicazioni (Codice, Ubicazione) Values (5, 'Banco')"));
            db->execute(QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (7, 'Tablet')"));
        });
    }

    // Every row of every table, in one text: what a window may have written.
    static QByteArray contenuto(const QString& strConn)
    {
        auto db = db::Connection::open(strConn);
        QCryptographicHash h(QCryptographicHash::Sha256);
        QStringList tabelle = db->catalog().tables();
        tabelle.sort();
        for (const QString& t : tabelle) {
            QStringList righe;
            for (auto rs = db->openRecordset(QStringLiteral("Select * From ") + t); !rs->eof(); rs->moveNext()) {
                QStringList r;
                for (int i = 0; i < rs->fieldCount(); ++i) r << rs->value(i).toString();
                righe << r.join(u'|');
            }
            righe.sort();
            h.addData((t + u'\n' + righe.join(u'\n')).toUtf8());
        }
        return h.result().toHex();
    }

    void inizia(const QString& strConn)
    {
        switch (GetParam()) {
        case Guasto::PgFermo:
            server_->ferma();
            break;
        case Guasto::PgMuto:
            db::setServerSilenceLimit(std::chrono::milliseconds{200});
            relay_->sospendi();
            break;
        case Guasto::SqliteVia: {
            db::dropIdleSessions(strConn);
            const QString file = db::ConnectionString::parse(strConn).dataSource;
            for (const QString& f : QStringList{file} + db::companionFiles(file)) {
                if (QFile::exists(f)) {
                    ASSERT_TRUE(QFile::rename(f, f + QStringLiteral(".via"))) << f.toStdString();
                }
            }
            break;
        }
        }
    }

    void finisci(const QString& strConn)
    {
        switch (GetParam()) {
        case Guasto::PgFermo:
            server_->avvia();
            break;
        case Guasto::PgMuto:
            relay_->riprendi();
            db::setServerSilenceLimit(std::chrono::seconds{60});
            break;
        case Guasto::SqliteVia: {
            const QString file = db::ConnectionString::parse(strConn).dataSource;
            ASSERT_FALSE(QFile::exists(file)) << "un comando ha creato un database vuoto al posto di quello assente";
            for (const QString& f : QStringList{file} + db::companionFiles(file)) {
                if (QFile::exists(f + QStringLiteral(".via"))) {
                    // A companion a command made again beside the absent file (the writers' gate) gives way.
                    QFile::remove(f);
                    ASSERT_TRUE(QFile::rename(f + QStringLiteral(".via"), f)) << f.toStdString();
                }
            }
            break;
        }
        }
    }

    frame::AperturaFinestra apertura(const Programma& p, const frame::VoceFinestra& v, const QString& strConn)
    {
        frame::Contesto& c = frame::ContestoProgramma();
        c.StrConnessioneDB = c.StrConnessioneCorrente = strConn;
        c.CartellaProgramma = cartella_.path();
        c.NomeOperatoreCorrente = QString();
        c.blnGestioneOperatori = false;
        c.blnAuthUserPerAction = false;
        frame::AperturaFinestra a;
        a.riga.strConn = strConn;
        a.riga.campi = QStringList{strConn, p.campo2 ? p.campo2(semi_) : QString()};
        a.riga.cartellaPropria = cartella_.filePath(QStringLiteral("SP"));
        a.riga.cartellaPrincipale = cartella_.path();
        a.chiave = p.chiave ? p.chiave(v, semi_) : 0;
        return a;
    }

    // The entry's window made and shown as its opener shows it, deleted when it closes; a
    // failure its making throws is shown as the program's start shows it.
    QPointer<QWidget> apri(const Programma& p, const frame::VoceFinestra& v, const QString& strConn)
    {
        std::unique_ptr<QWidget> fatta;
        frame::Intercetta([&] { fatta = v.crea(apertura(p, v, strConn)); });
        QPointer<QWidget> w = fatta.release();
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose);
            osservatore_.tieni(w);
            w->show();
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return w;
    }

    void chiudi(QPointer<QWidget>& w)
    {
        if (w) {
            osservatore_.lascia(w);
            w->close();
            delete w.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        osservatore_.chiudiAperte();
    }

    QString nome(const frame::VoceFinestra& v) const
    {
        return v.programma + u'/' + v.nome + (v.variante.isEmpty() ? QString() : u'/' + v.variante);
    }

    const Programma& programma(const QString& nome)
    {
        static std::vector<Programma> tutti;
        tutti = programmi();
        for (const Programma& p : tutti)
            if (p.nome == nome)
                return p;
        throw std::runtime_error(("programma senza registrazione nel test: " + nome).toStdString());
    }

    // What each command of the window did, by the button's name.
    using Effetti = std::map<QString, Effetto>;
    // The window's commands twice, as an operator goes over them once the database is back: first
    // all but those that close the window, then all of them, those last. The first round finds
    // the window as its load left it (a list emptied by a failed load); the second finds it as
    // the first left it, which is where the windows on a database that never went away compare.
    std::array<Effetti, 2> dueGiri(QWidget& w, ui::DialogScript& dialoghi)
    {
        std::array<Effetti, 2> giri;
        for (int giro = 0; giro < 2; ++giro) {
            for (const auto& [b, chiude] : comandi(w)) {
                if (!b || !w.isVisible())
                    break;
                if (chiude && giro == 0)
                    continue;
                const QString nomeBottone = b->objectName();
                Effetto e = osservatore_.premi(w, b, dialoghi);
                giri[giro][nomeBottone] = std::move(e);
            }
        }
        return giri;
    }

    // The same windows on a database that never went away, once for each engine.
    const std::map<QString, std::array<Effetti, 2>>& riferimento(const std::vector<frame::VoceFinestra>& voci)
    {
        static std::map<bool, std::map<QString, std::array<Effetti, 2>>> fatti;
        const bool sqlite = GetParam() == Guasto::SqliteVia;
        if (fatti.count(sqlite))
            return fatti[sqlite];
        std::map<QString, std::array<Effetti, 2>>& attesi = fatti[sqlite];
        ui::DialogScript dialoghi;
        const QString strConn = nuovoDatabase(false);
        for (const frame::VoceFinestra& v : voci) {
            SCOPED_TRACE(nome(v).toStdString());
            dialoghi.clear();
            QPointer<QWidget> w = apri(programma(v.programma), v, strConn);
            const std::vector<QString> m = dialoghi.messages();
            EXPECT_TRUE(w) << "non si apre: " << QStringList(m.begin(), m.end()).join(u'\n').toStdString();
            if (!w)
                continue;
            EXPECT_EQ(w->objectName(), v.nome);
            EXPECT_TRUE(m.empty()) << QStringList(m.begin(), m.end()).join(u'\n').toStdString();
            attesi[nome(v)] = dueGiri(*w, dialoghi);
            chiudi(w);
        }
        return attesi;
    }

    // The window's commands once the database is back, against the same window's on a database that
    // never went away: no more failures than there, and in the second round no command that does
    // nothing where there it did something.
    void comeIlRiferimento(const frame::VoceFinestra& v, QWidget& w, const std::map<QString, std::array<Effetti, 2>>& attesi,
        ui::DialogScript& dialoghi, const QString& strConn)
    {
        SCOPED_TRACE(nome(v).toStdString());
        apertura(programma(v.programma), v, strConn); // the program's context on this database
        const std::array<Effetti, 2> giri = dueGiri(w, dialoghi);
        const auto it = attesi.find(nome(v));
        ASSERT_NE(it, attesi.end());
        for (int giro = 0; giro < 2; ++giro) {
            for (const auto& [bottone, e] : giri[giro]) {
                SCOPED_TRACE((bottone + QStringLiteral(", giro %1").arg(giro + 1)).toStdString());
                const auto a = it->second[giro].find(bottone);
                const Effetto atteso = a == it->second[giro].end() ? Effetto{} : a->second;
                EXPECT_LE(e.errori, atteso.errori) << e.descrizione() << "\n  atteso: " << atteso.descrizione();
                if (giro == 1) {
                    EXPECT_FALSE(e.nulla() && !atteso.nulla()) << "nulla, dove la stessa finestra fa: " << atteso.descrizione();
                }
            }
        }
    }

    QTemporaryDir cartella_;
    test::ServerArrestabile* server_ = nullptr;
    std::unique_ptr<test::RelaySospendibile> relay_;
    std::vector<std::unique_ptr<test::TestDatabase>> basi_;
    std::unique_ptr<UtilFunctions> util_ = makeUtilFunctions();
    Semi semi_;
    Osservatore osservatore_;
};

INSTANTIATE_TEST_SUITE_P(
    Guasti, TutteLeFinestre, testing::Values(Guasto::PgFermo, Guasto::PgMuto, Guasto::SqliteVia), nomeGuasto);

// The programs of the installation that have windows (those that load the widget library) are
// those whose windows the test registers: a new program's windows join the test with its
// registration, or this fails naming it.
// What holds on one engine alone: the installation, the same on every engine, and the values an
// older release left in an SQLite file.
class FinestreSuSQLite : public TutteLeFinestre { };
INSTANTIATE_TEST_SUITE_P(SQLite, FinestreSuSQLite, testing::Values(Guasto::SqliteVia), nomeGuasto);

TEST_P(FinestreSuSQLite, EveryProgramOfTheInstallationRegistersItsWindows)
{
    std::set<QString> installati{QStringLiteral("Fixora")};
    for (const QFileInfo& f : QDir(test::distDir() + QStringLiteral("/SP")).entryInfoList(QDir::Files | QDir::Executable)) {
        QFile programma(f.filePath());
        ASSERT_TRUE(programma.open(QIODevice::ReadOnly));
        if (programma.readAll().contains("libQt6Widgets.so"))
            installati.insert(f.fileName());
    }
    std::set<QString> registrati;
    for (const Programma& p : programmi()) registrati.insert(p.nome);
    EXPECT_EQ(QStringList(installati.begin(), installati.end()).join(u' ').toStdString(),
        QStringList(registrati.begin(), registrati.end()).join(u' ').toStdString());
    std::set<QString> conFinestre;
    for (const frame::VoceFinestra& v : frame::RegistroFinestre::voci()) conFinestre.insert(v.programma);
    EXPECT_EQ(QStringList(conFinestre.begin(), conFinestre.end()).join(u' ').toStdString(),
        QStringList(registrati.begin(), registrati.end()).join(u' ').toStdString());
}

TEST_P(TutteLeFinestre, OpenedWhileTheDatabaseIsAwayEachTellsOnceAndWorksOnceItIsBack)
{
    const std::vector<frame::VoceFinestra> voci = frame::RegistroFinestre::voci();
    const std::map<QString, std::array<Effetti, 2>>& attesi = riferimento(voci);
    if (HasFailure())
        return;

    ui::DialogScript dialoghi;
    const QString strConn = nuovoDatabase();
    const QByteArray prima = contenuto(strConn);
    std::vector<std::pair<frame::VoceFinestra, QPointer<QWidget>>> aperte;
    inizia(strConn);
    for (const frame::VoceFinestra& v : voci) {
        SCOPED_TRACE(nome(v).toStdString());
        dialoghi.clear();
        QPointer<QWidget> w = apri(programma(v.programma), v, strConn);
        std::vector<QString> boxes;
        for (const QString& m : dialoghi.messages())
            if (!domandaDiAttesa(m))
                boxes.push_back(m);
        EXPECT_LE(boxes.size(), 1u) << QStringList(boxes.begin(), boxes.end()).join(u'\n').toStdString();
        if (w && v.genere == frame::GenereFinestra::Record && !boxes.empty()) {
            EXPECT_TRUE(!w->isVisible() || !w->isEnabled()) << "una finestra di record resta dopo un caricamento fallito";
        }
        aperte.emplace_back(v, w);
    }
    finisci(strConn);
    if (HasFatalFailure())
        return;
    // Nothing a window opened during the outage did not load was written.
    EXPECT_EQ(contenuto(strConn), prima);

    for (auto& [v, w] : aperte) {
        if (w && w->isVisible() && w->isEnabled())
            comeIlRiferimento(v, *w, attesi, dialoghi, strConn);
    }
    for (auto& [v, w] : aperte) chiudi(w);
}

// The windows open and loaded when the database goes away under them: each command tells it with
// one box at most, or works from what its window holds, and the window stays; once the database
// is back every command works as on a database that never went away, or tells why.
TEST_P(TutteLeFinestre, LoadedWhenTheDatabaseGoesAwayEachCommandTellsOnceAndWorksOnceItIsBack)
{
    const std::vector<frame::VoceFinestra> voci = frame::RegistroFinestre::voci();
    const std::map<QString, std::array<Effetti, 2>>& attesi = riferimento(voci);
    if (HasFailure())
        return;

    ui::DialogScript dialoghi;
    const QString strConn = nuovoDatabase();
    std::vector<std::pair<frame::VoceFinestra, QPointer<QWidget>>> aperte;
    for (const frame::VoceFinestra& v : voci) {
        SCOPED_TRACE(nome(v).toStdString());
        dialoghi.clear();
        QPointer<QWidget> w = apri(programma(v.programma), v, strConn);
        if (w && w->isVisible())
            aperte.emplace_back(v, w);
    }
    inizia(strConn);
    if (HasFatalFailure())
        return;
    // On a silent server each command that fails leaves its session for lost and the next one waits
    // for a new connection's time-out (two seconds): there the first command of each window shows
    // the wait ending in one box, the others are tried once the server answers again.
    const bool unoPerFinestra = GetParam() == Guasto::PgMuto;
    for (auto& [v, w] : aperte) {
        SCOPED_TRACE(nome(v).toStdString());
        apertura(programma(v.programma), v, strConn);
        for (const auto& [b, chiude] : comandi(*w)) {
            if (!b || !w || !w->isVisible())
                break;
            if (chiude)
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            dialoghi.clear();
            const Effetto e = osservatore_.premi(*w, b, dialoghi);
            EXPECT_LE(e.errori, 1) << e.descrizione();
            if (unoPerFinestra)
                break;
        }
        EXPECT_TRUE(w && w->isVisible() && w->isEnabled()) << "la finestra non resta dopo un comando fallito";
    }
    finisci(strConn);
    if (HasFatalFailure())
        return;
    for (auto& [v, w] : aperte) {
        if (w && w->isVisible() && w->isEnabled())
            comeIlRiferimento(v, *w, attesi, dialoghi, strConn);
    }
    for (auto& [v, w] : aperte) chiudi(w);
}

} // namespace

namespace {

// The number columns of the file's tables that hold rows, but for the keys: by the type each
// column was made with (a date is no number); the full-text index's own tables are the engine's.
std::vector<std::pair<QString, QString>> colonneNumeriche(const QString& file)
{
    const auto [codice, uscita] = test::sqlite3Tool(file,
        QStringLiteral("SELECT m.name || '|' || p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                       "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%' AND m.name NOT LIKE '%\\_Trigrammi\\_%' ESCAPE '\\' "
                       "AND p.pk = 0 AND upper(p.type) IN ('INTEGER', 'REAL', 'MONEY', 'BIT') ORDER BY 1;"));
    EXPECT_EQ(codice, 0) << uscita.toStdString();
    std::vector<std::pair<QString, QString>> colonne;
    for (const QString& riga : uscita.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parti = riga.split(u'|');
        colonne.emplace_back(parti[0], parti[1]);
    }
    return colonne;
}

// Each cell of those columns as the file holds it (its quote()), by table, column and row.
std::map<QString, QString> celle(const QString& file, const std::vector<std::pair<QString, QString>>& colonne)
{
    QStringList parti;
    for (const auto& [t, c] : colonne)
        parti << QStringLiteral("SELECT '%1.%2#' || rowid || '|' || quote([%2]) FROM [%1]").arg(t, c);
    const auto [codice, uscita] = test::sqlite3Tool(file, parti.join(QStringLiteral(" UNION ALL ")) + u';');
    EXPECT_EQ(codice, 0) << uscita.toStdString();
    std::map<QString, QString> valori;
    for (const QString& riga : uscita.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype bar = riga.indexOf(u'|');
        valori[riga.left(bar)] = riga.mid(bar + 1);
    }
    return valori;
}

// The boxes the user can type in that show a text (not a number, not the older value), on every
// page of the window: the fields other than the number columns that a save is for. All are
// changed, since a window may keep one of them out of its save (the phone's settings until a test
// of the phone succeeds).
QWidgetList campiDiTesto(QWidget& w)
{
    QWidgetList campi;
    const auto raccogli = [&] {
        for (QWidget* c : w.findChildren<QWidget*>()) {
            if (c->window() != &w || !c->isVisible() || !c->isEnabled() || campi.contains(c))
                continue;
            QString testo;
            if (auto* e = qobject_cast<QLineEdit*>(c); e && !e->isReadOnly() && e->echoMode() == QLineEdit::Normal)
                testo = e->text();
            else if (auto* a = qobject_cast<QPlainTextEdit*>(c); a && !a->isReadOnly())
                testo = a->toPlainText();
            else
                continue;
            if (testo != QLatin1String("abc") && std::any_of(testo.begin(), testo.end(), [](QChar ch) { return ch.isLetter(); }))
                campi << c;
        }
    };
    raccogli();
    for (QTabWidget* schede : w.findChildren<QTabWidget*>()) {
        const int corrente = schede->currentIndex();
        for (int i = 0; i < schede->count(); ++i) {
            schede->setCurrentIndex(i);
            raccogli();
        }
        schede->setCurrentIndex(corrente);
    }
    return campi;
}

void cambia(QWidget* campo)
{
    if (auto* e = qobject_cast<QLineEdit*>(campo)) {
        const QString t = e->text();
        e->setText(t.size() < e->maxLength() ? t + u'q' : t.left(t.size() - 1) + u'q');
        emit e->textEdited(e->text());
    } else if (auto* a = qobject_cast<QPlainTextEdit*>(campo)) {
        a->setPlainText(a->toPlainText() + u'q');
    }
}

QPushButton* bottoneSalva(QWidget& w)
{
    for (const char* nome : {"cmdSalva", "cmdOK", "cmdOk"})
        for (QPushButton* b : w.findChildren<QPushButton*>(QLatin1String(nome)))
            if (b->window() == &w && b->isVisible() && b->isEnabled())
                return b;
    return nullptr;
}

} // namespace

// An older release left a text or a blob in a number column (written with the checks dropped,
// which a start of this release then makes again over the rows): every window that saves a row
// of it, the programs' own and the record windows their lists open, writes each such value back
// as it stood when the user changed another field, and the change is saved or refused by a box.
// The columns come from the file's schema, the windows from the registry.
TEST_P(FinestreSuSQLite, AnOlderTextOrBlobInANumberColumnSurvivesEveryWindowsSave)
{
    const QString strConn = nuovoDatabase(false);
    const QString file = db::ConnectionString::parse(strConn).dataSource;
    {
        auto db = db::Connection::open(strConn);
        db->writeTransaction([&] {
            db->execute(QStringLiteral("Insert Into TDocTrasporto (DataDoc, Sigla, Num, NumColli, ID_Committente, "
                                       "Annotazioni, CausaleTrasporto) Values (?, 'A', '1', 2, ?, ?, 'Riparazione')"),
                {QDate(2026, 12, 2), semi_.committente, QStringLiteral("Prima riga\r\nSeconda riga")});
            db->execute(QStringLiteral("Insert Into TPezziCarichi (DataMovim, NumDoc, Annotazione, TipoMov) Values (?, "
                                       "'D1', 'Fattura', 1)"),
                {QDate(2026, 12, 3)});
            // What the phone's settings save without a test of the phone.
            db->execute(QStringLiteral("Update TTelefono Set NomeOperatoreAbilitato = 'Banco', MessaggioPredef = 'Pronto'"));
        });
    }
    db::dropIdleSessions(strConn);
    const std::vector<std::pair<QString, QString>> colonne = colonneNumeriche(file);
    ASSERT_FALSE(colonne.empty());
    QString invecchia;
    int i = 0;
    for (const auto& [t, c] : colonne)
        invecchia += QStringLiteral("UPDATE [%1] SET [%2] = %3;")
                         .arg(t, c, ++i % 2 ? QStringLiteral("'abc'") : QStringLiteral("X'01'"));
    {
        const auto [codice, uscita] = test::scriviComeVersioneVecchia(strConn, invecchia);
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    db::dropIdleSessions(strConn);
    const std::map<QString, QString> vecchie = celle(file, colonne);
    const auto annotazioni
        = [&] { return test::sqlite3Tool(file, QStringLiteral("SELECT hex(Annotazioni) FROM TDocTrasporto;")).second; };
    const QString annotazioniPrima = annotazioni();

    ui::DialogScript dialoghi;
    QStringList salvate; // the windows whose save wrote or refused
    QStringList senzaEsito;
    const auto salvaCambiando = [&](QWidget& w) {
        QPushButton* salva = bottoneSalva(w);
        const QWidgetList campi = campiDiTesto(w);
        if (!salva || campi.isEmpty())
            return;
        const QString chi = w.objectName();
        const QByteArray prima = contenuto(strConn);
        const std::map<QString, QString> lette = celle(file, colonne);
        const size_t messaggi = dialoghi.messages().size();
        const int errori = frame::ErroriMostrati();
        for (QWidget* campo : campi) cambia(campo);
        salva->click();
        QCoreApplication::processEvents();
        const bool rifiutata = dialoghi.messages().size() > messaggi || frame::ErroriMostrati() > errori;
        if (rifiutata || contenuto(strConn) != prima)
            salvate << chi;
        else
            senzaEsito << chi;
        // Each value as the window read it, which was the older one if no save before lost it.
        const std::map<QString, QString> dopo = celle(file, colonne);
        for (const auto& [cella, valore] : lette) {
            const auto d = dopo.find(cella);
            EXPECT_EQ(d == dopo.end() ? QStringLiteral("(riga tolta)") : d->second, valore)
                << "salvando " << chi.toStdString() << ": " << cella.toStdString();
        }
        EXPECT_EQ(annotazioni(), annotazioniPrima) << "salvando " << chi.toStdString();
    };
    osservatore_.lavoraSulleAperte(salvaCambiando);
    for (const frame::VoceFinestra& v : frame::RegistroFinestre::voci()) {
        SCOPED_TRACE(nome(v).toStdString());
        dialoghi.clear();
        QPointer<QWidget> w = apri(programma(v.programma), v, strConn);
        if (!w || !w->isVisible())
            continue;
        const qsizetype giaSalvate = salvate.size();
        const bool daSalvare = bottoneSalva(*w) && !campiDiTesto(*w).isEmpty();
        salvaCambiando(*w);
        if (v.genere == frame::GenereFinestra::Record && daSalvare) {
            EXPECT_GT(salvate.size(), giaSalvate) << "la finestra del record non si è salvata";
        }
        if (w && w->isVisible()) {
            if (auto* elenco = w->findChild<ui::Grid*>(QStringLiteral("FG")); elenco && elenco->rows() > 1)
                elenco->setRow(1);
            if (auto* modifica = w->findChild<QPushButton*>(QStringLiteral("cmdModifica")))
                osservatore_.premi(*w, modifica, dialoghi);
        }
        chiudi(w);
    }
    osservatore_.lavoraSulleAperte({});
    QStringList cambiate;
    for (const auto& [cella, valore] : celle(file, colonne))
        if (vecchie.at(cella) != valore)
            cambiate << cella + u'=' + valore;
    EXPECT_TRUE(cambiate.isEmpty()) << cambiate.join(u' ').toStdString();
    EXPECT_TRUE(senzaEsito.isEmpty()) << "salvataggi senza scrittura né messaggio: " << senzaEsito.join(u' ').toStdString();
}
