/*
 * Runs the step that protects clear secrets against real test databases, once per engine. The
 * tests fill tables with clear, empty or already protected values, call ProteggiSegretiInChiaro
 * and then read the columns back, opening sealed values with a store on the same key file. Besides
 * the result they check the cost: how often the store is asked for, how many device rows are read
 * and whether anything is written. For that, one test puts a counting connection between the step
 * and the database.
 */
#include "main/frame/Segreti.h"

#include "main/frame/Operatori.h"
#include "main/frame/PasswordOperatore.h"
#include "platform/os/SecretStore.h"
#include "testsupport/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <tuple>

using namespace fx;
using namespace fx::frame;

namespace {

// Gives the tests a store tied to the test installation and a way to run the step while counting
// its requests for that store. Each test runs against every engine the test database offers.
class SegretiTest : public test::SchemaTest {
protected:
    // Each call builds a new object on the same key file in the installation's root, so a value
    // sealed through one store can be opened through another.
    os::SecretStore store() { return os::SecretStore(QDir(database().install().root()).filePath(QStringLiteral("fixora.key"))); }
    // Runs the step once and returns how many values it changed. The count of store requests
    // starts from zero at each run, so it describes the last run only.
    int proteggi()
    {
        // Built before the step runs and kept alive through it, because the callback returns a
        // reference to it. Building it creates no key file, as the last test checks.
        const os::SecretStore s = store();
        chiesto = 0;
        return ProteggiSegretiInChiaro(db(), [&]() -> const os::SecretStore& {
            ++chiesto;
            return s;
        });
    }
    QString valore(const QString& sql) { return db().scalar(sql).toString(); }

    // How many times the last proteggi() asked for the store; 0 means that nothing had to be
    // sealed.
    int chiesto = 0;
};
INSTANTIATE_TEST_SUITE_P(Motori, SegretiTest, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// An older database with every secret in clear: the passwords become one-way, the peers'
// secrets sealed; each still works as before, and a second pass changes nothing.
TEST_P(SegretiTest, ClearSecretsOfAnOlderDatabaseAreProtected)
{
    // The third operator has an empty password, which is not a clear secret and must stay empty.
    for (const auto& [codice, nome, pwd] :
        {std::tuple{1, "admin", "Capo"}, std::tuple{2, "mario", "m1"}, std::tuple{3, "vuoto", ""}})
        db().execute(QStringLiteral("Insert Into TOperatori (Codice, NomeOperatore, PwdOperatore) Values (?, ?, ?)"),
            {codice, QString::fromLatin1(nome), QString::fromLatin1(pwd)});
    // The doubled quote is SQL escaping: the stored value is click'pw. It checks that a value with
    // a quote passes unharmed through the update, which also has to match the old value in its
    // Where clause.
    db().execute(QStringLiteral("Update TImpostazioni Set PasswordProtezione = 'Master!', smsPassword = 'click''pw', "
                                "PasswordInfoBip = 'ib-pw'"));
    db().execute(QStringLiteral("Update TImpostEmail Set ServerSMTPPassword = 'smtp|pw'"));
    db().execute(QStringLiteral("Update TConfig Set ValoreSetting = 'script-pw' Where NomeSetting = 'PasswordScripts'"));
    db().execute(QStringLiteral("Update TConfig Set ValoreSetting = 'ABC123' Where NomeSetting = 'PSWSKey'"));
    // Same table and column as the two secrets above, but a setting name the step does not select.
    db().execute(QStringLiteral("Update TConfig Set ValoreSetting = 'https://' Where NomeSetting = 'ScriptDownloadOrdini'"));
    db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, CodicePIN, CodiceSblocco) Values (1, '1234', 'L')"));
    // Neither the empty PIN nor the Null code is selected: the step's query asks for values <> '',
    // and a comparison with Null is not true.
    db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, CodicePIN, CodiceSblocco) Values (2, '', Null)"));

    // Two operator passwords, the master password, two sealed values in TImpostazioni, one in
    // TImpostEmail, two in TConfig and two of device 1: 2 + 1 + 2 + 1 + 2 + 2 = 10.
    EXPECT_EQ(proteggi(), 10);
    for (const char* sql : {"Select PwdOperatore From TOperatori Where Codice = 1",
             "Select PwdOperatore From TOperatori Where Codice = 2", "Select PasswordProtezione From TImpostazioni"})
        EXPECT_TRUE(isPasswordHash(valore(QString::fromLatin1(sql)))) << sql;
    EXPECT_EQ(valore(QStringLiteral("Select PwdOperatore From TOperatori Where Codice = 3")), QString());
    // The hash must still accept the password the operator knows; the login answers with the
    // operator's name.
    EXPECT_EQ(VerificaLogin(db(), QStringLiteral("mario"), QStringLiteral("m1")), QStringLiteral("mario"));
    EXPECT_TRUE(VerificaPasswordMaster(db(), QStringLiteral("Master!")));
    // Letter case still counts after the change to a hash.
    EXPECT_FALSE(VerificaPasswordMaster(db(), QStringLiteral("master!")));

    const os::SecretStore s = store();
    const struct {
        const char* sql;
        const char* chiaro;
    } sigillati[] = {
        {"Select smsPassword From TImpostazioni", "click'pw"},
        {"Select PasswordInfoBip From TImpostazioni", "ib-pw"},
        {"Select ServerSMTPPassword From TImpostEmail", "smtp|pw"},
        {"Select ValoreSetting From TConfig Where NomeSetting = 'PasswordScripts'", "script-pw"},
        {"Select ValoreSetting From TConfig Where NomeSetting = 'PSWSKey'", "ABC123"},
        {"Select CodicePIN From TApparecchi Where NumeroScheda = 1", "1234"},
        {"Select CodiceSblocco From TApparecchi Where NumeroScheda = 1", "L"},
    };
    // Two checks for each value: the stored text is recognised as sealed, and opening it gives
    // back the exact clear text.
    for (const auto& k : sigillati) {
        const QString memorizzato = valore(QString::fromLatin1(k.sql));
        EXPECT_TRUE(os::SecretStore::isSealed(memorizzato)) << k.sql;
        EXPECT_EQ(s.open(memorizzato), QString::fromUtf8(k.chiaro)) << k.sql;
    }
    // Not a secret: left as it is.
    EXPECT_EQ(valore(QStringLiteral("Select ValoreSetting From TConfig Where NomeSetting = 'ScriptDownloadOrdini'")),
        QStringLiteral("https://"));

    // Kept to compare after the second pass: hashing the hash again would lock the operator out,
    // because the known password would no longer match.
    const QString hash = valore(QStringLiteral("Select PwdOperatore From TOperatori Where Codice = 1"));
    EXPECT_EQ(proteggi(), 0);
    EXPECT_EQ(valore(QStringLiteral("Select PwdOperatore From TOperatori Where Codice = 1")), hash);
}

// The connection as the secrets step sees it: what it reads of TApparecchi and what it writes.
class ConnessioneDiProva final : public db::Connection {
public:
    // Holds only a reference, so the wrapped connection must outlive this object. Calls are passed
    // on unchanged; the counters are the only addition.
    explicit ConnessioneDiProva(db::Connection& c) : c_(c) { }

    // Sum of the rows in each recordset whose SQL names TApparecchi; a row that is read by two
    // queries counts twice.
    long long righeApparecchi = 0;
    // Counts statements run through execute, inserts, and the opening of write transactions, so
    // taking the write lock shows up even when no statement follows it.
    int scritture = 0;

    db::Engine engine() const override { return c_.engine(); }
    const QString& connectionString() const override { return c_.connectionString(); }
    bool isOpen() const override { return c_.isOpen(); }
    void close() override { c_.close(); }
    long long execute(const QString& sql, const Params& params) override
    {
        ++scritture;
        return c_.execute(sql, params);
    }
    std::unique_ptr<db::Recordset> openRecordset(const QString& sql, db::CursorType cursor, const Params& params) override
    {
        // The recordset is opened first and counted before it is handed over, so the step still
        // walks it from its start.
        auto rs = c_.openRecordset(sql, cursor, params);
        if (sql.contains(QLatin1String("TApparecchi"))) {
            EXPECT_EQ(cursor, db::CursorType::Static) << "the rows read are counted on a static copy";
            righeApparecchi += rs->recordCount();
        }
        return rs;
    }
    long long insertGetId(const QString& sql, const Params& params) override
    {
        ++scritture;
        return c_.insertGetId(sql, params);
    }
    // Not counted: only beginWriteTrans stands for an intention to write.
    void beginTrans() override { c_.beginTrans(); }
    void beginWriteTrans() override
    {
        ++scritture;
        c_.beginWriteTrans();
    }
    void commitTrans() override { c_.commitTrans(); }
    void rollbackTrans() override { c_.rollbackTrans(); }
    bool inTransaction() const override { return c_.inTransaction(); }
    void savepoint(const QString& name) override { c_.savepoint(name); }
    void releaseSavepoint(const QString& name) override { c_.releaseSavepoint(name); }
    void rollbackToSavepoint(const QString& name) override { c_.rollbackToSavepoint(name); }
    bool undoSavepoint(const QString& name) override { return c_.undoSavepoint(name); }
    void lockCounter(const QString& counter) override { c_.lockCounter(counter); }
    db::Catalog& catalog() override { return c_.catalog(); }
    void copyTo(const QString& path) override { c_.copyTo(path); }
    void compact() override { c_.compact(); }
    void rebuildIndexes() override { c_.rebuildIndexes(); }
    bool integrityCheck() override { return c_.integrityCheck(); }
    QString translate(const QString& sql) const override { return c_.translate(sql); }

private:
    db::Connection& c_;
};

// Many devices already sealed and one still in clear: only the clear values are read and
// sealed (a typed code that merely looks like the sealed prefix in other letters included),
// and the next start reads no device and writes nothing.
TEST_P(SegretiTest, OnlyTheDevicesStillInClearAreRead)
{
    const os::SecretStore s = store();
    // Six devices with both values sealed. The step's queries must leave them out by their prefix,
    // so they add nothing to the row count.
    for (int n = 1; n <= 6; ++n)
        db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, CodicePIN, CodiceSblocco) Values (?, ?, ?)"),
            {n, s.seal(QStringLiteral("pin%1").arg(n)), s.seal(QStringLiteral("L%1").arg(n))});
    // The second value has the prefix in capitals. A comparison blind to letter case would take it
    // for sealed and leave it in clear.
    db().execute(
        QStringLiteral("Insert Into TApparecchi (NumeroScheda, CodicePIN, CodiceSblocco) Values (7, '1234', 'FXS1:2580')"));

    ConnessioneDiProva osservata(db());
    // Hands out the same store that sealed the six devices, so one key opens all the values below.
    const auto proteggiSu
        = [&](db::Connection& cn) { return ProteggiSegretiInChiaro(cn, [&]() -> const os::SecretStore& { return s; }); };
    // Both values of device 7. Each of the two device queries finds one row, so a pass reads 2
    // rows and the two passes read 4.
    EXPECT_EQ(proteggiSu(osservata), 2);
    // Each value read twice: to know there is work, and again under the write lock.
    EXPECT_EQ(osservata.righeApparecchi, 4);
    EXPECT_EQ(s.open(valore(QStringLiteral("Select CodicePIN From TApparecchi Where NumeroScheda = 7"))), QStringLiteral("1234"));
    EXPECT_EQ(s.open(valore(QStringLiteral("Select CodiceSblocco From TApparecchi Where NumeroScheda = 7"))),
        QStringLiteral("FXS1:2580"));
    // Opening once gives the clear text, so a value that was already sealed has not been sealed a
    // second time.
    EXPECT_EQ(s.open(valore(QStringLiteral("Select CodicePIN From TApparecchi Where NumeroScheda = 3"))), QStringLiteral("pin3"));

    // A new wrapper, so its counters start from zero for the second start.
    ConnessioneDiProva dopo(db());
    EXPECT_EQ(proteggiSu(dopo), 0);
    EXPECT_EQ(dopo.righeApparecchi, 0);
    // Zero also means that no write transaction was opened: the step returns after its first read
    // when that finds nothing.
    EXPECT_EQ(dopo.scritture, 0);
}

// A database with nothing in clear is not written and the key is never asked for.
TEST_P(SegretiTest, NothingInClearWritesNothing)
{
    // The password is stored as a hash from the start, so this row gives the step no work.
    db().execute(QStringLiteral("Insert Into TOperatori (Codice, NomeOperatore, PwdOperatore) Values (1, 'admin', ?)"),
        {HashPassword(QStringLiteral("Capo"))});
    // A second connection keeps an uncommitted change open while the step runs, so the step has to
    // finish with reads alone, as at a start while another workstation is writing.
    const auto altra = database().openAnother();
    altra->beginWriteTrans();
    altra->execute(QStringLiteral("Update TImpostazioni Set MostraElencoSchede = False"));
    EXPECT_EQ(proteggi(), 0);
    EXPECT_EQ(chiesto, 0);
    altra->rollbackTrans();
    // The key file appears only with the first sealing; building a store, even here, does not
    // create it.
    EXPECT_FALSE(QFile::exists(store().keyFile()));
}

} // namespace
