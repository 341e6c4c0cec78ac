#include "main/frame/FrameDiProva.h"
#include "main/frame/Manutenzione.h"

#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace fx::frame;
using fx::test::FrameDiProva;

namespace {

class RicostruzioneTest : public FrameDiProva {
protected:
    // Every table's rows as text, ordered by their columns, with their IDs.
    std::map<QString, QStringList> contenuto(fx::db::Connection& c)
    {
        std::map<QString, QStringList> out;
        for (const QString& t : c.catalog().tables()) {
            QStringList righe;
            auto rs = c.openRecordset(QStringLiteral("Select * From [%1]").arg(t));
            for (; !rs->eof(); rs->moveNext()) {
                QStringList campi;
                for (int i = 0; i < rs->fieldCount(); ++i)
                    campi << rs->fieldInfo(i).name + u'=' + rs->value(i).toString();
                campi.sort();
                righe << campi.join(u'|');
            }
            righe.sort();
            out[t] = righe;
        }
        return out;
    }
    QString lavoro() const { return install.path(QStringLiteral("lavoro.db")); }
    const QDateTime adesso{QDate(2026, 12, 15), QTime(10, 0, 0)};
};

} // namespace

TEST_F(RicostruzioneTest, KeepsEveryRowOfEveryTableWithItsId)
{
    cn->execute(QStringLiteral("Insert Into TClienti (ID, NomeCognome) Values (5, 'Rossi')"));
    cn->execute(QStringLiteral("Insert Into TClienti (ID, NomeCognome) Values (9, 'Bianchi')"));
    cn->execute(QStringLiteral("Delete From TClienti Where ID = 5"));
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (77, 'Nokia')"));
    cn->execute(QStringLiteral("Insert Into TRicambiScheda (ID_Scheda, CodiceRicambio) Values (3, 'GH82')"));
    cn->execute(QStringLiteral("Insert Into TMapColonneImportazione (NomeColonna, NomeCampo) Values ('Modello', 'NOIMPORT')"));
    cn->execute(QStringLiteral("Insert Into TOperatori (Codice, NomeOperatore, PwdOperatore) Values (1, 'admin', 'h')"));
    cn->execute(QStringLiteral("Update TImpostazioni Set VersioneSW = '3.3.3', MessaggioPredefSMS = 'Ciao'"));
    cn->catalog().createTable(QStringLiteral("TArchivioLocale"),
                              {{QStringLiteral("ID"), fx::db::ColumnKind::AutoIncrement, 0, {}, false, true},
                               {QStringLiteral("Testo"), fx::db::ColumnKind::Memo, 0, {}}});
    cn->execute(QStringLiteral("Insert Into TArchivioLocale (ID, Testo) Values (41, 'riga')"));
    const auto prima = contenuto(*cn);
    cn.reset();

    RicostruisciDatabase(strConn, install.root(), lavoro(), adesso);

    cn = fx::db::Connection::open(strConn);
    EXPECT_TRUE(cn->integrityCheck());
    const auto dopo = contenuto(*cn);
    EXPECT_EQ(dopo, prima);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select NomeCognome From TClienti Where ID = 9")).toString(), QStringLiteral("Bianchi"));
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TRicambiScheda")).toInt(), 1);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TMapColonneImportazione")).toInt(), 1);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Testo From TArchivioLocale Where ID = 41")).toString(), QStringLiteral("riga"));
    // A new row continues after the highest key.
    const long long nuovo = cn->insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Verdi')"));
    EXPECT_GT(nuovo, 9);
    // The copy into Archivi/Backup came first.
    EXPECT_EQ(QDir(install.path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files),
              QStringList({QStringLiteral("FixoraDB.db_2026_12_15_10_0_0")}));
}

TEST_F(RicostruzioneTest, RefusedWhileAnotherConnectionHoldsTheDatabase)
{
    cn->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Rossi')"));
    // cn stays open, as another workstation's would.
    try {
        RicostruisciDatabase(strConn, install.root(), lavoro(), adesso);
        FAIL() << "the rebuild ran while the database was open elsewhere";
    } catch (const fx::db::DbError& e) {
        EXPECT_EQ(e.number(), fx::db::DbError::Busy);
        EXPECT_TRUE(e.description().contains(QStringLiteral("non è stato modificato"))) << e.description().toStdString();
    }
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TClienti")).toInt(), 1);
    cn->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Bianchi')"));
    EXPECT_FALSE(QFile::exists(lavoro()));
}

TEST_F(RicostruzioneTest, CopiaTuttiIDatiAddsMissingColumns)
{
    cn->catalog().addColumn(QStringLiteral("TMarche"), {QStringLiteral("Extra"), fx::db::ColumnKind::Text, 20, {}});
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca, Extra) Values (1, 'A', 'e')"));
    fx::test::TempInstall altra;
    auto dest = fx::db::Connection::create(fx::db::ConnectionString::sqlite(altra.databasePath()));
    dest->catalog().createTable(QStringLiteral("TMarche"),
                                {{QStringLiteral("ID"), fx::db::ColumnKind::AutoIncrement, 0, {}, false, true},
                                 {QStringLiteral("Codice"), fx::db::ColumnKind::Integer, 0, {}},
                                 {QStringLiteral("Marca"), fx::db::ColumnKind::Text, 50, {}}});
    dest->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (99, 'seme')"));
    CopiaTuttiIDati(*cn, *dest);
    EXPECT_EQ(dest->scalar(QStringLiteral("Select Count(*) From TMarche")).toInt(),
              cn->scalar(QStringLiteral("Select Count(*) From TMarche")).toInt());
    EXPECT_EQ(dest->scalar(QStringLiteral("Select Extra From TMarche Where Codice = 1")).toString(), QStringLiteral("e"));
    EXPECT_EQ(TabellaConRigheDiverse(*cn, *dest), QString());
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (2, 'B')"));
    EXPECT_EQ(TabellaConRigheDiverse(*cn, *dest), QStringLiteral("TMarche"));
}

namespace {

// The server engines the tests run on: none when the developer runs SQLite alone.
std::vector<fx::db::Engine> motoriServer()
{
    std::vector<fx::db::Engine> out;
    for (const fx::db::Engine e : fx::test::TestDatabase::engines())
        if (e != fx::db::Engine::SQLite)
            out.push_back(e);
    return out;
}

class RicostruzioneServer : public ::testing::TestWithParam<fx::db::Engine> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RicostruzioneServer);
INSTANTIATE_TEST_SUITE_P(Motori, RicostruzioneServer, ::testing::ValuesIn(motoriServer()), fx::test::EngineParamName());

} // namespace

// On a server the rebuild works in place: a copy into Archivi/Backup first, then every index
// built anew (a new file on disk for each) and the tables compacted; no row changes.
TEST_P(RicostruzioneServer, CopiesThenRebuildsEveryIndexInPlace)
{
    fx::test::TestDatabase database(GetParam());
    fx::test::ReporterDiProva reporter;
    fx::schema::creaSchema(database.connectionString(), fx::schema::VersioneCorrente, reporter);
    ASSERT_TRUE(reporter.errori.isEmpty()) << reporter.errori.join(u'\n').toStdString();
    database.exec(QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono) Values ('Rossi', '333')"));
    const QString file = QStringLiteral("Select relfilenode From pg_class Where relname = 'tclienti_numerotelefono'");
    const auto prima = database.rows(file);
    ASSERT_EQ(prima.size(), 1u) << "the index the schema creates";

    const QDateTime adesso(QDate(2026, 12, 15), QTime(10, 0, 0));
    RicostruisciDatabase(database.connectionString(), database.install().root(),
                         database.install().path(QStringLiteral("lavoro.db")), adesso);

    EXPECT_NE(database.rows(file), prima);
    EXPECT_EQ(database.rows(QStringLiteral("Select NomeCognome From TClienti Where NumeroTelefono = '333'")).size(), 1u);
    const QStringList copie = QDir(database.install().path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files);
    ASSERT_EQ(copie.size(), 1);
    EXPECT_GT(QFileInfo(database.install().path(QStringLiteral("Archivi/Backup/")) + copie.front()).size(), 0);
}
