/*
 * Exercises the operator list and the password checks against a database supplied by the
 * FrameDiProva fixture. Most tests save the sample list from tre() through salva(), then query the
 * functions or read the table directly. Rows that a normal save would not produce, such as plain
 * passwords or an eleventh operator, are inserted with scriviGrezzo().
 */
#include "main/frame/FrameDiProva.h"
#include "main/frame/Operatori.h"
#include "main/frame/PasswordOperatore.h"

#include <QFile>

using namespace fx::frame;
using fx::test::FrameDiProva;

namespace {

class OperatoriTest : public FrameDiProva {
protected:
    // Follows the order of a real save: load, validate, write. The list is reloaded on each call,
    // so a later save with empty password boxes finds the passwords of the one before. A failed
    // assertion leaves only this helper, not the calling test.
    void salva(const ModificheOperatori& m)
    {
        const ElencoOperatori caricati = CaricaOperatori(*cn);
        ASSERT_TRUE(ValidaOperatori(caricati, m).isEmpty()) << ValidaOperatori(caricati, m).toStdString();
        SalvaOperatori(*cn, caricati, m);
    }
    ModificheOperatori tre()
    {
        ModificheOperatori m;
        m.nomi[0] = QStringLiteral("admin");
        m.passwordDigitate[0] = QStringLiteral("Capo");
        m.nomi[1] = QStringLiteral("mario");
        m.passwordDigitate[1] = QStringLiteral("m1");
        m.nomi[3] = QStringLiteral("D'Amico");
        m.passwordDigitate[3] = QStringLiteral("comune");
        return m;
    }
    // Bypasses hashing and apostrophe replacement, so the password lands in the table exactly as
    // given.
    void scriviGrezzo(int codice, const QString& nome, const QString& pwd)
    {
        cn->execute(
            QStringLiteral("Insert Into TOperatori (Codice,NomeOperatore,PwdOperatore) values (?,?,?)"), {codice, nome, pwd});
    }
    QString pwdMemorizzata(int codice)
    {
        return cn->scalar(QStringLiteral("Select PwdOperatore From TOperatori Where Codice = ?"), {codice}).toString();
    }
};

} // namespace

TEST_F(OperatoriTest, SaveWritesTenRowsWithHashedPasswords)
{
    salva(tre());
    auto rs = cn->openRecordset(QStringLiteral("Select Codice, NomeOperatore, PwdOperatore From TOperatori Order By Codice"));
    int n = 0;
    for (; !rs->eof(); rs->moveNext()) {
        ++n;
        EXPECT_EQ(rs->value(QStringLiteral("Codice")).toInt(), n);
        const QString nome = rs->value(QStringLiteral("NomeOperatore")).toString();
        const QString pwd = rs->value(QStringLiteral("PwdOperatore")).toString();
        // Indexes 0, 1 and 3 of tre() become Codice 1, 2 and 4; the other seven rows must exist
        // but stay blank.
        if (n == 1 || n == 2 || n == 4) {
            EXPECT_TRUE(isPasswordHash(pwd)) << n;
        } else {
            EXPECT_TRUE(nome.isEmpty() && pwd.isEmpty()) << n;
        }
    }
    rs.reset();
    EXPECT_EQ(n, 10);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select NomeOperatore From TOperatori Where Codice = 4")).toString(),
        QStringLiteral("D`Amico"));

    // The connection is gone after this, so the checks on the table have to come first.
    cn.reset(); // the whole file on disk, write-ahead log folded in
    QFile f(install.databasePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray contenuto = f.readAll();
    for (const char* segreto : {"Capo", "comune"}) EXPECT_FALSE(contenuto.contains(segreto)) << segreto;
    // Finding a name that is stored in clear shows that the search does reach the table's content,
    // which gives weight to the two misses above.
    EXPECT_TRUE(contenuto.contains("mario"));
}

TEST_F(OperatoriTest, EmptyPasswordBoxKeepsTheStoredPassword)
{
    salva(tre());
    const QString prima = pwdMemorizzata(2);
    ElencoOperatori caricati = CaricaOperatori(*cn);
    EXPECT_EQ(caricati.righe[1].nome, QStringLiteral("mario"));
    ModificheOperatori m;
    // Names have to be copied over, since an empty name would be saved as empty; only the password
    // box means "keep" when empty.
    for (size_t i = 0; i < 10; ++i) m.nomi[i] = caricati.righe[i].nome;
    m.passwordDigitate[0] = QStringLiteral("NuovaCapo");
    SalvaOperatori(*cn, caricati, m);
    // The stored text must be identical, not just valid: hashing again would give a new salt and a
    // different string.
    EXPECT_EQ(pwdMemorizzata(2), prima);
    EXPECT_EQ(VerificaLogin(*cn, QStringLiteral("mario"), QStringLiteral("m1")), QStringLiteral("mario"));
    EXPECT_EQ(VerificaLogin(*cn, QStringLiteral("admin"), QStringLiteral("Capo")), QString());
    EXPECT_EQ(VerificaLogin(*cn, QStringLiteral("admin"), QStringLiteral("NuovaCapo")), QStringLiteral("admin"));
}

TEST_F(OperatoriTest, NameWithoutPasswordIsRefused)
{
    const ElencoOperatori vuoto = CaricaOperatori(*cn);
    ModificheOperatori m = tre();
    // Index 5 has a name but no password, either typed or loaded, so the warning must name luca
    // and row 6.
    m.nomi[5] = QStringLiteral("luca");
    const QString messaggio = ValidaOperatori(vuoto, m);
    EXPECT_TRUE(messaggio.contains(QStringLiteral("luca"))) << messaggio.toStdString();
    EXPECT_TRUE(messaggio.contains(QStringLiteral("6")));

    salva(tre());
    // A stored password is enough; a line without a name needs none.
    const ElencoOperatori caricati = CaricaOperatori(*cn);
    ModificheOperatori senzaDigitate;
    for (size_t i = 0; i < 10; ++i) senzaDigitate.nomi[i] = caricati.righe[i].nome;
    EXPECT_TRUE(ValidaOperatori(caricati, senzaDigitate).isEmpty());
}

TEST_F(OperatoriTest, SoloProprieIsSavedBothWays)
{
    ModificheOperatori m = tre();
    m.soloProprie = true;
    salva(m);
    EXPECT_TRUE(CaricaOperatori(*cn).soloProprie);
    m.soloProprie = false;
    // Clears the typed passwords, so this second save passes validation only through those stored
    // by the first.
    m.passwordDigitate = {};
    salva(m);
    EXPECT_FALSE(CaricaOperatori(*cn).soloProprie);
}

TEST_F(OperatoriTest, FailedSaveLeavesTheListAsItWas)
{
    salva(tre());
    const ElencoOperatori caricati = CaricaOperatori(*cn);
    // The settings update is the last statement of the save. Without its column it throws after
    // the delete and the ten inserts have run, which is the point where a rollback matters. The
    // list is loaded beforehand because CaricaOperatori reads the same column.
    cn->catalog().dropColumn(QStringLiteral("TImpostazioni"), QStringLiteral("OperatoreSoloProprie"));
    ModificheOperatori m;
    m.nomi[0] = QStringLiteral("altro");
    m.passwordDigitate[0] = QStringLiteral("x");
    EXPECT_THROW(SalvaOperatori(*cn, caricati, m), fx::db::DbError);
    // The old first name and the count of ten show that both the delete and the new rows were
    // undone.
    EXPECT_EQ(
        cn->scalar(QStringLiteral("Select NomeOperatore From TOperatori Where Codice = 1")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TOperatori")).toInt(), 10);
}

TEST_F(OperatoriTest, Login)
{
    salva(tre());
    struct Caso {
        const char* nome;
        const char* pwd;
        const char* atteso;
    };
    // The pair of empty strings matches the names of the unused rows, but their stored password is
    // empty and VerificaPassword rejects that. The D'Amico case passes only if the lookup replaces
    // the apostrophe as the save did, while the result keeps it as typed.
    const Caso casi[] = {
        {"admin", "Capo", "admin"},
        {"ADMIN", "Capo", "ADMIN"}, // logs in as typed: not the administrator
        {"admin", "capo", ""},
        {"admin", "", ""},
        {"", "", ""},
        {"nessuno", "Capo", ""},
        {"D'Amico", "comune", "D'Amico"},
        {"mario", "Capo", ""},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(VerificaLogin(*cn, QString::fromUtf8(c.nome), QString::fromUtf8(c.pwd)), QString::fromUtf8(c.atteso))
            << c.nome << "/" << c.pwd;
}

TEST_F(OperatoriTest, LegacyPlainPasswordIsReplacedAtFirstLogin)
{
    scriviGrezzo(1, QStringLiteral("mario"), QStringLiteral("vecchia"));
    EXPECT_EQ(VerificaLogin(*cn, QStringLiteral("mario"), QStringLiteral("sbagliata")), QString());
    // A failed attempt must not convert the plain value, or the wrong password would become the
    // valid one.
    EXPECT_EQ(pwdMemorizzata(1), QStringLiteral("vecchia"));
    EXPECT_EQ(VerificaLogin(*cn, QStringLiteral("Mario"), QStringLiteral("vecchia")), QStringLiteral("Mario"));
    EXPECT_TRUE(isPasswordHash(pwdMemorizzata(1)));
    // The same password is now checked through the hash, so the replacement has kept it usable.
    EXPECT_EQ(VerificaLogin(*cn, QStringLiteral("mario"), QStringLiteral("vecchia")), QStringLiteral("mario"));
}

TEST_F(OperatoriTest, Recognition)
{
    salva(tre());
    // Codice 1 to 10 are taken by the save, so the extra rows start at 11. The first has a
    // password but no name and must be skipped; the second shares m1 with mario at Codice 2; the
    // third holds a plain value.
    scriviGrezzo(11, QString(), QStringLiteral("orfana"));
    scriviGrezzo(12, QStringLiteral("tardi"), QStringLiteral("m1"));
    scriviGrezzo(13, QStringLiteral("vecchio"), QStringLiteral("piana"));
    EXPECT_EQ(OperatoreConPassword(*cn, QStringLiteral("m1")), QStringLiteral("mario")); // lower Codice wins
    EXPECT_EQ(OperatoreConPassword(*cn, QStringLiteral("Capo")), QStringLiteral("admin"));
    EXPECT_EQ(OperatoreConPassword(*cn, QStringLiteral("orfana")), QStringLiteral("-1"));
    EXPECT_EQ(OperatoreConPassword(*cn, QStringLiteral("nessuna")), QStringLiteral("-1"));
    // The match is in row 13, so the scan is not limited to the ten lines of the list, and the
    // plain value there is hashed as at login.
    EXPECT_EQ(OperatoreConPassword(*cn, QStringLiteral("piana")), QStringLiteral("vecchio"));
    EXPECT_TRUE(isPasswordHash(pwdMemorizzata(13)));
}

TEST_F(OperatoriTest, MasterPassword)
{
    // Reads the column again at each call, so the checks below see what the previous step stored.
    auto memorizzata = [&] { return cn->scalar(QStringLiteral("Select PasswordProtezione From TImpostazioni")); };
    EXPECT_TRUE(VerificaPasswordMaster(*cn, QString())); // none set: the empty answer passes
    EXPECT_FALSE(VerificaPasswordMaster(*cn, QStringLiteral("x")));

    // Puts a plain value in place; the two refused answers must leave it unchanged, and the first
    // right one turns it into a hash.
    cn->execute(QStringLiteral("Update TImpostazioni Set PasswordProtezione = 'Chiave'"));
    EXPECT_FALSE(VerificaPasswordMaster(*cn, QStringLiteral("chiave")));
    EXPECT_FALSE(VerificaPasswordMaster(*cn, QString()));
    EXPECT_EQ(memorizzata().toString(), QStringLiteral("Chiave"));
    EXPECT_TRUE(VerificaPasswordMaster(*cn, QStringLiteral("Chiave")));
    EXPECT_TRUE(isPasswordHash(memorizzata().toString()));
    EXPECT_TRUE(VerificaPasswordMaster(*cn, QStringLiteral("Chiave")));
    EXPECT_FALSE(VerificaPasswordMaster(*cn, QStringLiteral("CHIAVE")));

    ImpostaPasswordMaster(*cn, QStringLiteral("Nuova"));
    EXPECT_FALSE(memorizzata().toString().contains(QStringLiteral("Nuova")));
    EXPECT_TRUE(VerificaPasswordMaster(*cn, QStringLiteral("Nuova")));
    // A Null column reads as an empty string, so it counts as no master password.
    cn->execute(QStringLiteral("Update TImpostazioni Set PasswordProtezione = Null"));
    EXPECT_TRUE(VerificaPasswordMaster(*cn, QString()));
}
