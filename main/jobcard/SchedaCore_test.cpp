/*
 * Checks the job card's rules by driving them as the window would: settings are put in the
 * database, a card is built or loaded, control texts and tags are changed, the card is saved, and
 * the outcome is read back from the loaded card, the stored row and the command log. The
 * parameterised tests share one fixture that gives them a database and a private log folder, and
 * they run once per database engine. Saves go through a hook that can throw at a named write step,
 * so that rollback can be observed at each point. Later tests wrap the connection to compare
 * statement texts, hold a concurrent import half done, and start worker processes that save at the
 * same time.
 */
#include "main/jobcard/Allegati.h"
#include "main/jobcard/SchedaCore.h"
#include "platform/os/SecretStore.h"
#include "platform/types/ItalianRules.h"

#include "platform/db/LockWait.h"
#include "platform/schema/Schema.h"
#include "shared/LogComandi.h"
#include "shared/NumeroScheda.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/CaricoCpu.h"
#include "testsupport/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <span>
#include <thread>

using namespace fx;
using namespace fx::jobcard;

namespace {

// A fixed day keeps the expected texts constant: 10/03/2026 as the entry date, 17/03/2026 for a
// delivery seven days on. Changing it means changing those literals too.
const QDate Oggi(2026, 3, 10);

// The tests count on starting with no cards, since the first one saved is expected to get number
// 1. Settings changed by a test reach the code through the database, not through the fixture.
class JobCardCore : public test::SchemaTest {
protected:
    // The base class set-up may stop on a fatal assertion, but such an assertion returns from the
    // function it stands in and no further. Hence the check that ends this set-up as well, before
    // anything relies on the database.
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(log_.isValid());
        // The command log is written under the program folder. Pointing that folder at the
        // temporary directory is what lets righeLog find the entries of this test and no others.
        shared::impostaCartellaProgramma(log_.path());
    }
    // Settings are read again at each call, so an Update of TImpostazioni earlier in the test
    // shows in the next new card.
    DatiScheda nuova() { return nuovaScheda(db(), leggiImpostazioni(db()), QStringLiteral("Mario"), Oggi); }
    // The settings default to the struct's own values, not to those stored in the database; a test
    // that needs upper case or a default state passes its own. The state is reported as unchanged,
    // so these saves do not ask for the stamp of DataUltCambiaStato.
    EsitoSalvataggio salva(DatiScheda& d, const ImpostazioniScheda& imp = {}, std::function<void(Passo)> passo = {})
    {
        SalvataggioScheda s(db(), imp, QStringLiteral("Mario"));
        s.setPasso(std::move(passo));
        return s.salva(d, false, Oggi);
    }
    DatiScheda carica(long long id) { return caricaScheda(db(), id, leggiImpostazioni(db()), QString(), Oggi); }
    // The logged saves, one entry each (a logged text may itself hold line breaks).
    QStringList righeLog() const
    {
        QFile f(log_.path() + QStringLiteral("/logcmd.txt"));
        // No log file yet reads as no saves logged, which is what the failure tests rely on when
        // they expect an empty list.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Splitting on the start of the statement, not on line ends, keeps a text with line breaks
        // in one entry. Two saves give three pieces: the first holds just what precedes the first
        // statement and is dropped, and each other piece starts at its first column and runs on
        // into the prefix of the next entry.
        QStringList voci = QString::fromUtf8(f.readAll()).split(QStringLiteral(" - Update TApparecchi Set "));
        voci.removeFirst();
        return voci;
    }
    // Reads the first value of a query as a number, so it serves for counts and equally for a
    // counter or a card number.
    long long conta(const QString& sql) { return db().scalar(sql).toInt(); }

    QTemporaryDir log_;
};

// A value of each kind that differs from every default, as the control shows it.
QString valoreDiProva(const ColonnaScheda& c, int i)
{
    // The index makes values of the same kind differ from column to column, so two columns swapped
    // between load and save would show up.
    switch (c.conversione) {
    case Conversione::Testo:
        // These two columns get short values of their own. The document type needs a letter that
        // the load keeps: an unknown one comes back as N, which is also the default and would
        // prove nothing. The general text carries its apostrophe in second place, so cutting it to
        // 20 characters cannot remove it.
        return c.colonna == QLatin1String("TipoDocAcquisto") ? QStringLiteral("F")
            : c.colonna == QLatin1String("Gruppo")           ? QStringLiteral("G'")
                                                             : QStringLiteral("L'%1 %2").arg(c.colonna).arg(i).left(20);
    case Conversione::Data:
        // The remainder keeps the day between 1 and 27, which February 2011 can hold, whatever the
        // index: index 0 gives 01/02/2011 and index 26 gives 27/02/2011.
        return QStringLiteral("%1/02/2011").arg(i % 27 + 1, 2, 10, QLatin1Char('0'));
    case Conversione::Importo:
        // With 65 columns the index stays below 90, so 10 + i has two digits and the amount has
        // exactly the two decimals the control shows: index 5 gives 1.234,15.
        return QStringLiteral("1.234,%1").arg(10 + i);
    case Conversione::Flag:
        return QStringLiteral("1");
    case Conversione::Intero:
        return QString::number(100 + i);
    }
    return {};
}

// Needs no database: the table of columns is checked against the schema definition alone, so it is
// a plain test outside the engine fixture.
TEST(JobCardColumns, EveryColumnOnceAndInTheSchema)
{
    QSet<QString> viste;
    for (const ColonnaScheda& c : colonne()) {
        EXPECT_FALSE(viste.contains(c.colonna)) << c.colonna.toStdString();
        viste.insert(c.colonna);
        EXPECT_NO_THROW(schema::colonna(QStringLiteral("TApparecchi"), c.colonna)) << c.colonna.toStdString();
    }
    // The count is fixed on purpose of the check: adding or removing a column in the table makes
    // this fail until the number is changed with it. isRiparato must stay out of the table,
    // because load and save both work from it.
    EXPECT_EQ(viste.size(), 65);
    EXPECT_FALSE(viste.contains(QStringLiteral("isRiparato")));
}

TEST_P(JobCardCore, NewCardDefaults)
{
    // Seven days from 10/03/2026 give the 17/03/2026 expected below, and state 2 must arrive in
    // the tag of the state list, not in its text.
    db().execute("Update TImpostazioni Set GiorniConsegnaPrevista = 7, ID_StatoRipPredefinito = 2");
    DatiScheda d = nuova();
    EXPECT_EQ(d.testo("txtNumScheda"), "1");
    // The number is kept twice, as text and as tag. The text is what the user may change, and the
    // tag still tells the number the card came with.
    EXPECT_EQ(d.tagDi("txtNumScheda"), "1");
    EXPECT_EQ(d.testo("txtDataIngresso"), "10/03/2026");
    EXPECT_EQ(d.testo("txtDataPrevRip"), "17/03/2026");
    EXPECT_EQ(d.testo("txtDataPreventivo"), "01/01/2000");
    EXPECT_EQ(d.testo("txtCostoPreventivo"), "0,00");
    EXPECT_EQ(d.testo("optTipoDocumento"), "N");
    EXPECT_EQ(d.tagDi("cboStatoRip"), "2");
    EXPECT_EQ(d.tagDi("txtCodBarre"), "0");
    // The next number follows the highest stored one, not the count of cards: a single card
    // numbered 41 leads to 42.
    db().execute("Insert Into TApparecchi (NumeroScheda) Values (41)");
    // Null days are read as 0, and 0 means no expected delivery at all, so the box stays empty
    // instead of showing today.
    db().execute("Update TImpostazioni Set GiorniConsegnaPrevista = Null");
    d = nuova();
    EXPECT_EQ(d.testo("txtNumScheda"), "42");
    EXPECT_EQ(d.testo("txtDataPrevRip"), "");
}

TEST_P(JobCardCore, EveryColumnRoundTripsAndApostrophesBecomeBackquotes)
{
    // The location box shows the name from this register while its tag holds the code. The tag is
    // set to 153 further down so that the loaded text can be checked against 'Scaffale'.
    db().execute("Insert Into TUbicazioni (Codice, Ubicazione) Values (153, 'Scaffale')");
    DatiScheda d = nuova();
    int i = 0;
    // Each value goes into the map its column is read from, text or tag. The columns that need a
    // particular value for the load to give it back are then overwritten one by one.
    for (const ColonnaScheda& c : colonne()) (c.sorgente == Sorgente::Tag ? d.tag : d.testi)[c.controllo] = valoreDiProva(c, i++);
    for (const char* ddt : {"txtRifDDTEntrata", "txtRifDDTUscita", "txtRifDDTEntrataComm", "txtRifDDTUscitaComm"})
        d.tag[ddt] = "0"; // a document ID would show the document's reference instead of the text
    d.tag["txtUbicazione"] = "153";
    d.testi["txtCodBarre"] = "C'B";
    // The tag of the barcode box is the label counter belonging to the code. With 0 the save has
    // no higher counter to store.
    d.tag["txtCodBarre"] = "0";
    const auto esito = salva(d);
    ASSERT_TRUE(esito.riuscito) << esito.messaggio.toStdString();
    ASSERT_NE(d.idScheda, 0);
    // A new card is numbered by the save itself, so the test value put in the number box is
    // replaced by 1. The card in memory is updated too, which is why the comparison below can use
    // d for the number as well.
    EXPECT_EQ(d.testo("txtNumScheda"), "1");

    const DatiScheda letta = carica(d.idScheda);
    for (const ColonnaScheda& c : colonne()) {
        const auto& mappa = c.sorgente == Sorgente::Tag ? d.tag : d.testi;
        QString atteso = mappa.at(c.controllo);
        // Apostrophes are changed in text columns alone; the test values of the other kinds hold
        // none, so they must come back exactly as they were set.
        if (c.conversione == Conversione::Testo)
            atteso.replace('\'', '`');
        const QString ottenuto = c.sorgente == Sorgente::Tag ? letta.tagDi(c.controllo) : letta.testo(c.controllo);
        EXPECT_EQ(ottenuto, atteso) << c.colonna.toStdString();
    }
    EXPECT_EQ(letta.testo("txtUbicazione"), "Scaffale");
    // Read straight from the row, so that a load which converted the text could not hide what was
    // stored. Modello stands at index 20 of the table, hence the 20 in its text.
    EXPECT_EQ(db().scalar("Select Modello From TApparecchi").toString(), "L`Modello 20");
}

TEST_P(JobCardCore, NullColumnsLoadAsZeroOrEmpty)
{
    const long long id = db().insertGetId("Insert Into TApparecchi (Modello) Values (Null)");
    // The Nulls are set by an Update after the insert because a column left out of an insert may
    // take a default instead of Null.
    db().execute("Update TApparecchi Set NumeroScheda = Null, ID_Cliente = Null, Cod_Ubicazione = Null, Cod_Marca = Null, "
                 "Cod_TipoApparecchio = Null, ID_StatoRip = Null, ID_UltDDTEntrata = Null, ID_UltDDTUscita = Null, "
                 "ID_UltDDTEntrataComm = Null, ID_UltDDTUscitaComm = Null, CostoAddebitato = Null Where ID = "
        + QString::number(id));
    // Declared outside the macro so that the loaded card is still there for the checks after it.
    DatiScheda d;
    ASSERT_NO_THROW(d = carica(id));
    EXPECT_EQ(d.testo("txtNumScheda"), "0");
    EXPECT_EQ(d.tagDi("txtCliente_NomeCognome"), "0");
    EXPECT_EQ(d.tagDi("txtRifDDTEntrata"), "0");
    // A Null amount shows as an empty box, unlike the Null number and IDs, which show as 0. A new
    // card differs again: its estimate reads 0,00.
    EXPECT_EQ(d.testo("txtCostoAddebitato"), "");
    EXPECT_EQ(d.testo("txtModello"), "");
    EXPECT_EQ(d.testo("optTipoDocumento"), "N");
}

TEST_P(JobCardCore, DisplayFormsOfAStoredCard)
{
    const long long doc = db().insertGetId("Insert Into TDocTrasporto (Sigla, Num, DataDoc) Values ('A', '125', #2011-02-03#)");
    db().execute("Insert Into TClienti (NomeCognome, NumeroTelefono) Values ('Anna Neri', '333')");
    const long long cliente = db().scalar("Select Max(ID) From TClienti").toInt();
    // The stored reference text 'vecchio' and the document ID disagree on purpose. The document
    // wins: its mark A, number 125 and date give the text shown.
    const long long id = db().insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, CostoAddebitato, DataIngresso, "
                                                         "ID_UltDDTEntrata, RifDDTEntrata, ID_Cliente, TipoDocAcquisto) Values "
                                                         "(7, 1234.5, #2011-02-03#, %1, 'vecchio', %2, 's')")
                                              .arg(doc)
                                              .arg(cliente));
    const DatiScheda d = carica(id);
    EXPECT_EQ(d.testo("txtCostoAddebitato"), "1.234,50");
    EXPECT_EQ(d.testo("txtDataIngresso"), "03/02/2011");
    EXPECT_EQ(d.testo("txtRifDDTEntrata"), "A125 del 03/02/2011");
    EXPECT_EQ(d.tagDi("txtRifDDTEntrata"), QString::number(doc));
    EXPECT_EQ(d.testo("txtCliente_NomeCognome"), "Anna Neri");
    EXPECT_EQ(d.testo("txtCliente_NumeroTelefono"), "333");
    // The stored 's' is in lower case and is not taken as one of the document types, so the card
    // falls back to N.
    EXPECT_EQ(d.testo("optTipoDocumento"), "N");
    EXPECT_EQ(d.tagDi("txtNumScheda"), "7");
    // With the ID still in the row but its document deleted, the box is emptied rather than
    // falling back to the stored 'vecchio'. The opener's recall behaves differently and keeps the
    // text on screen.
    db().execute("Delete From TDocTrasporto");
    EXPECT_EQ(carica(id).testo("txtRifDDTEntrata"), "");
}

TEST_P(JobCardCore, LogHoldsOneMaskedLinePerSave)
{
    DatiScheda d = nuova();
    d.testi["txtCodicePIN"] = "1234";
    d.testi["txtCodiceSblocco"] = "segno";
    d.testi["txtNoteInterne"] = "riservato";
    ASSERT_TRUE(salva(d).riuscito);
    // The first save put the new row's ID into d, so this one takes the path of an existing card.
    // It must log an entry of its own but add no row.
    ASSERT_TRUE(salva(d).riuscito);
    const QStringList righe = righeLog();
    ASSERT_EQ(righe.size(), 2);
    QFile f(log_.path() + "/logcmd.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Checked on the raw file because righeLog cuts this part away: the operator stands between
    // the bar and the statement.
    EXPECT_TRUE(f.readAll().contains(" | Mario - Update TApparecchi Set "));
    for (const QString& r : righe) {
        // The entry begins with the first two columns of the table, so the order of the UPDATE is
        // fixed here along with the date and text forms of the log.
        EXPECT_TRUE(r.startsWith("DataIngresso = #2026-03-10#, TipoDocAcquisto = 'N'")) << r.toStdString();
        EXPECT_TRUE(r.contains("CodicePIN = '***'"));
        // Searches the whole entry for the secret texts, so they may not turn up under any other
        // column either.
        EXPECT_FALSE(r.contains("1234"));
        EXPECT_FALSE(r.contains("segno"));
        EXPECT_FALSE(r.contains("riservato"));
    }
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 1); // the second save updated the same row
    // Stored sealed, read back as typed.
    const QString pin = db().scalar("Select CodicePIN From TApparecchi").toString();
    EXPECT_TRUE(os::SecretStore::isSealed(pin)) << pin.toStdString();
    EXPECT_FALSE(pin.contains("1234"));
    // The sealed text can be opened with the installation's own store. Together with the check on
    // the loaded card it shows that the load does this opening itself.
    EXPECT_EQ(os::SecretStore::forInstallation().open(pin), "1234");
    const long long id = db().scalar("Select ID From TApparecchi").toInt();
    EXPECT_EQ(carica(id).testo("txtCodicePIN"), "1234");
    EXPECT_EQ(carica(id).testo("txtCodiceSblocco"), "segno");
}

TEST_P(JobCardCore, AClearCodeOfAnEarlierVersionReadsAndIsSealedAtTheSave)
{
    DatiScheda d = nuova();
    ASSERT_TRUE(salva(d).riuscito);
    // Written directly to the row, past the save, so that one code is stored in clear and the
    // other is empty.
    db().execute("Update TApparecchi Set CodicePIN = '0000', CodiceSblocco = ''");
    const long long id = db().scalar("Select ID From TApparecchi").toInt();
    DatiScheda letta = carica(id);
    // A value that is not sealed is shown as it stands; the load must not treat it as an error. It
    // is the next save that seals it, even though the user changed nothing.
    EXPECT_EQ(letta.testo("txtCodicePIN"), "0000");
    ASSERT_TRUE(salva(letta).riuscito);
    EXPECT_TRUE(os::SecretStore::isSealed(db().scalar("Select CodicePIN From TApparecchi").toString()));
    EXPECT_EQ(db().scalar("Select CodiceSblocco From TApparecchi").toString(), ""); // nothing to seal
}

TEST_P(JobCardCore, UpperCaseLeavesTheCodesAsTyped)
{
    ImpostazioniScheda imp;
    // Passed to the save and not stored in the database: upper case is applied while the values
    // are converted for writing, so the text in d may stay as typed.
    imp.tutteMaiuscole = true;
    DatiScheda d = nuova();
    d.testi["txtModello"] = "Galaxy s3";
    d.testi["txtCodicePIN"] = "ab12";
    d.testi["txtCodiceSblocco"] = "xY";
    const auto esito = salva(d, imp);
    ASSERT_TRUE(esito.riuscito) << esito.messaggio.toStdString();
    EXPECT_EQ(db().scalar("Select Modello From TApparecchi").toString(), "GALAXY S3");
    // Changing the case of a code would make it a different code, so both are opened and compared
    // with what was typed. Comparing the sealed text would say nothing about case.
    EXPECT_EQ(os::SecretStore::forInstallation().open(db().scalar("Select CodicePIN From TApparecchi").toString()), "ab12");
    EXPECT_EQ(os::SecretStore::forInstallation().open(db().scalar("Select CodiceSblocco From TApparecchi").toString()), "xY");
}

// Capitals a character at a time: "ß" and the ligatures have no one capital and stay, so a model
// at its column's full size still fits it (the whole-word rule writes "SS" and makes it 51).
TEST_P(JobCardCore, UpperCaseKeepsAFullSizeTextWithinItsColumn)
{
    ImpostazioniScheda imp;
    imp.tutteMaiuscole = true;
    DatiScheda d = nuova();
    // Six characters and 44 more make exactly 50. If the one letter without a single capital grew
    // to two, the text would be 51 long and the save would refuse it as past its column.
    const QString modello = QStringLiteral("Straße") + QString(44, u'a');
    ASSERT_EQ(modello.size(), 50);
    d.testi["txtModello"] = modello;
    const auto esito = salva(d, imp);
    ASSERT_TRUE(esito.riuscito) << esito.messaggio.toStdString();
    EXPECT_EQ(db().scalar("Select Modello From TApparecchi").toString(), QStringLiteral("STRAßE") + QString(44, u'A'));
}

TEST_P(JobCardCore, BadValuesStopTheSaveBeforeAnyWrite)
{
    // One empty amount, one amount that is not a number and one card number that is not a number.
    // An amount may not be empty here, although an empty date is accepted further down.
    for (const auto& [box, testo] :
        {std::pair{"txtCostoSubito", ""}, std::pair{"txtCostoPreventivo", "abc"}, std::pair{"txtNumScheda", "x1"}}) {
        DatiScheda d = nuova();
        d.testi[box] = testo;
        const auto esito = salva(d);
        EXPECT_FALSE(esito.riuscito) << box;
        EXPECT_EQ(esito.messaggio, "Errore 13 Tipo non corrispondente a riga 0") << box;
    }
    DatiScheda d = nuova();
    // Two date cases that do not stop the save: the empty purchase document date becomes today,
    // while 31/02/2026, a day that does not exist, is stored as Null in the return date.
    d.testi["txtDataDocAcquisto"] = "";
    d.testi["txtDataRiconsegna"] = "31/02/2026";
    ASSERT_TRUE(salva(d).riuscito);
    // One card in all, the one just saved: the three refused saves before it left no row.
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 1);
    EXPECT_EQ(carica(d.idScheda).testo("txtDataDocAcquisto"), "10/03/2026");
    EXPECT_TRUE(db().scalar("Select DataRiconsegna From TApparecchi").isNull());
}

// A failure at each write step leaves the database as it was, and the card can be saved again.
TEST_P(JobCardCore, FailureAtEachStepLeavesNothingBehind)
{
    // Starts above 0 so that a counter left raised by a failed save could be told from one put
    // back: the card below carries 9, and after each failure 5 must still be there.
    db().execute("Update TImpostEtichette Set ContatoreBarCode = 5");
    // Rinumero, Ricambi and CodiciRicambi are left out because this card does not call for them:
    // it is new, has no spare-part lines, and its profile holds no spare-part codes. A fault
    // planted there would not be met and the save would succeed.
    for (Passo guasto : {Passo::Numero, Passo::Riga, Passo::Aggiornamento, Passo::Allegati, Passo::ControlloQualita,
             Passo::CodiceBarre, Passo::Commit}) {
        // The card is given something for each listed step to write: a quality check row, an
        // attachment, and a barcode with its counter.
        DatiScheda d = nuova();
        d.testi["chkAttivaCQ"] = "1";
        d.righeCQ = {{1, "TASTO", true}};
        d.allegati[2] = "foto.jpg";
        d.testi["txtCodBarre"] = "0000000000093";
        d.tag["txtCodBarre"] = "9";
        // The hook runs before the named step, so what earlier steps wrote is already in the
        // transaction when the error is thrown.
        const auto esito = salva(d, {}, [&](Passo p) {
            if (p == guasto)
                throw db::DbError(3022, "guasto");
        });
        EXPECT_FALSE(esito.riuscito);
        EXPECT_EQ(esito.messaggio, "Errore 3022 guasto a riga 0");
        // The ID must return to 0 with the rollback. If it kept the value of the row that was
        // undone, the next save would try to update a card that is not there.
        EXPECT_EQ(d.idScheda, 0);
        EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 0);
        EXPECT_EQ(conta("Select Count(*) From TAllegati"), 0);
        EXPECT_EQ(conta("Select Count(*) From TTestCQSchede"), 0);
        EXPECT_EQ(conta("Select ContatoreBarCode From TImpostEtichette"), 5);
        // Holds for the failure before the commit too, so the log entry must come after the commit
        // and not along with the UPDATE.
        EXPECT_TRUE(righeLog().isEmpty());
    }
    DatiScheda d = nuova();
    d.testi["chkAttivaCQ"] = "1";
    d.righeCQ = {{1, "TASTO", true}, {2, "VOLUME", false}};
    d.allegati[2] = "foto.jpg";
    d.tag["txtCodBarre"] = "9";
    d.testi["txtCodBarre"] = "x";
    ASSERT_TRUE(salva(d).riuscito);
    // The quality check rows carry the card's number, not its ID. That the number is 1 also shows
    // that the seven failed saves used up none.
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where NumScheda = 1"), 2);
    // The position in the array is the stored attachment number, with no shift: place 2 is saved
    // as 2 and loaded back into place 2.
    EXPECT_EQ(conta("Select Count(*) From TAllegati Where NumAllegato = 2"), 1);
    EXPECT_EQ(conta("Select ContatoreBarCode From TImpostEtichette"), 9);
    const DatiScheda letta = carica(d.idScheda);
    EXPECT_EQ(letta.allegati[2], "foto.jpg");
    // Fatal, because the two lines after it read the rows by position. The rows must come back in
    // the order in which they were given.
    ASSERT_EQ(letta.righeCQ.size(), 2u);
    EXPECT_TRUE(letta.righeCQ[0].esito);
    EXPECT_FALSE(letta.righeCQ[1].esito);
}

TEST_P(JobCardCore, FailureOnAnExistingCardKeepsItsRow)
{
    DatiScheda d = nuova();
    d.testi["txtModello"] = "primo";
    ASSERT_TRUE(salva(d).riuscito);
    d.testi["txtModello"] = "secondo";
    // The attachments come after the UPDATE of the row, so the new model has already been written
    // when this throws. Finding "primo" afterwards therefore proves the rollback, not merely that
    // nothing was tried.
    const auto esito = salva(d, {}, [](Passo p) {
        if (p == Passo::Allegati)
            throw db::DbError(3260, "occupato");
    });
    EXPECT_FALSE(esito.riuscito);
    EXPECT_EQ(db().scalar("Select Modello From TApparecchi").toString(), "primo");
    // Unlike a new card, one that was already stored keeps its ID after a failed save, so that it
    // can be saved again as an update.
    EXPECT_NE(d.idScheda, 0);
}

TEST_P(JobCardCore, BarcodeGeneration)
{
    EsitoCodice e = generaCodiceBarre(db(), 0);
    ASSERT_TRUE(e.codice);
    // Seven digits of prefix and a counter filled to five make the twelve digits; the thirteenth
    // is calculated from them. With no code given out yet the counter offered is 1.
    EXPECT_EQ(e.codice->codice, "000000000001" + QString::number(rules::ean13CheckDigit("000000000001")));
    EXPECT_EQ(e.codice->contatore, 1);
    // Codes of counters 1 to 3 held by other cards: 4 is offered.
    for (int n = 1; n <= 3; ++n) {
        const QString corpo = QStringLiteral("0000000%1").arg(n, 5, 10, QLatin1Char('0'));
        db().execute("Insert Into TApparecchi (CodiceBarreEtich) Values ('" + corpo
            + QString::number(rules::ean13CheckDigit(corpo)) + "')");
    }
    // The stored counter has not moved, so the search begins at 1 again and passes over the three
    // codes found on cards.
    e = generaCodiceBarre(db(), 0);
    ASSERT_TRUE(e.codice);
    EXPECT_EQ(e.codice->contatore, 4);
    // The card's own code does not count as taken.
    const long long prima = db().scalar("Select Min(ID) From TApparecchi").toInt();
    // The card kept is the one holding the code of counter 1. Asking on its behalf offers 1 again,
    // whereas for any other card that code would be taken.
    db().execute("Delete From TApparecchi Where ID <> " + QString::number(prima));
    EXPECT_EQ(generaCodiceBarre(db(), prima).codice->contatore, 1);

    // Generating a code stores nothing. Here 1 is held by the card left above, so the code is that
    // of counter 2, and it is the save that moves the stored counter, from the tag.
    DatiScheda d = nuova();
    d.testi["txtCodBarre"] = generaCodiceBarre(db(), 0).codice->codice;
    d.tag["txtCodBarre"] = "2";
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(conta("Select ContatoreBarCode From TImpostEtichette"), 2);
    EXPECT_EQ(generaCodiceBarre(db(), 0).codice->contatore, 3);
    // The counter never goes back.
    db().execute("Update TImpostEtichette Set ContatoreBarCode = 50");
    d.tag["txtCodBarre"] = "2";
    ASSERT_TRUE(salva(d).riuscito);
    // The card still carries 2 while the settings have moved on to 50. Writing 2 would make later
    // searches start again among codes already passed.
    EXPECT_EQ(conta("Select ContatoreBarCode From TImpostEtichette"), 50);
}

TEST_P(JobCardCore, BarcodeThatCannotHaveTwelveDigitsWarns)
{
    // The next counter is what counts. Prefix 00000 with counter 1 gives five and five digits, ten
    // in all; prefix 0000000 with 99999 goes on to 100000 and gives thirteen. Neither is twelve,
    // so no code is built.
    for (const auto& [prefisso, contatore] : {std::pair{"00000", 0}, std::pair{"0000000", 99999}}) {
        db().execute(QStringLiteral("Update TImpostEtichette Set MatriceBarCode = '%1', ContatoreBarCode = %2")
                         .arg(prefisso)
                         .arg(contatore));
        const EsitoCodice e = generaCodiceBarre(db(), 0);
        EXPECT_FALSE(e.codice) << prefisso;
        EXPECT_EQ(e.avviso, "Impossibile assegnare il codice a barre in automatico");
    }
    db().execute("Update TImpostEtichette Set MatriceBarCode = ''");
    const EsitoCodice vuoto = generaCodiceBarre(db(), 0);
    EXPECT_FALSE(vuoto.codice);
    EXPECT_TRUE(vuoto.avviso.isEmpty());
}

TEST_P(JobCardCore, TypedBarcodeChecks)
{
    db().execute("Insert Into TApparecchi (NumeroScheda, CodiceBarreEtich) Values (1, 'ABC')");
    EXPECT_TRUE(codiceBarreUsato(db(), "ABC", 0));
    // The card's own ID leaves it out of the search, so that an unchanged barcode does not count
    // as a duplicate when the card is checked again.
    EXPECT_FALSE(codiceBarreUsato(db(), "ABC", db().scalar("Select ID From TApparecchi").toInt()));
    EXPECT_TRUE(codiceBarreErrato("4006381333932"));
    // For the first twelve digits the weighted sum is 20 + 3 x 23 = 89, so the check digit is 1:
    // the code ending in 1 passes and the one ending in 2 does not. The twelve-digit text after it
    // has no check digit and is not refused.
    EXPECT_FALSE(codiceBarreErrato("4006381333931"));
    EXPECT_FALSE(codiceBarreErrato("400638133393"));
    // A code another card holds is refused by the save itself (another workstation got there first).
    DatiScheda d = nuova();
    d.testi["txtCodBarre"] = "ABC";
    const auto esito = salva(d);
    EXPECT_FALSE(esito.riuscito);
    EXPECT_TRUE(esito.messaggio.contains("Il codice a barre indicato è già stato inserito."));
    // The one card is the one inserted at the start; the refused save left no row of its own.
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 1);
}

TEST_P(JobCardCore, SerialChecksListTheOtherCards)
{
    // The serial IMEI1 is in the first column of cards 7 and 30 and in the third column of card
    // 12, while card 31 has another. Both columns must be searched for the list to name three
    // cards.
    for (const auto& [numero, s1, s3] :
        {std::tuple{7, "IMEI1", ""}, std::tuple{12, "X", "IMEI1"}, std::tuple{30, "IMEI1", ""}, std::tuple{31, "IMEI2", ""}})
        db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, SerialNumber, SerialNumber3) Values (%1, '%2', '%3')")
                         .arg(numero)
                         .arg(s1)
                         .arg(s3));
    auto trovate = schedeStessoSeriale(db(), "IMEI1", 0);
    EXPECT_EQ(elencoSchede(trovate), "Il seriale è già presente nelle schede  7, 12, 30");
    // The cards come by ascending ID, so the last one found is number 30, inserted third.
    // Excluding it must take just that card off the list.
    const long long ultima = trovate.back().id;
    trovate = schedeStessoSeriale(db(), "IMEI1", ultima);
    EXPECT_EQ(elencoSchede(trovate), "Il seriale è già presente nelle schede  7, 12");
    // An apostrophe in a typed serial must be handled as data; it may not end the text inside the
    // query and cause an error.
    EXPECT_TRUE(schedeStessoSeriale(db(), "IM'EI", 0).empty());
}

TEST_P(JobCardCore, RenumberingToANumberInUseIsRefused)
{
    DatiScheda a = nuova();
    ASSERT_TRUE(salva(a).riuscito);
    DatiScheda b = nuova();
    b.testi["chkAttivaCQ"] = "1";
    b.righeCQ = {{1, "TASTO", true}};
    ASSERT_TRUE(salva(b).riuscito);
    // Card a has number 1 and card b number 2. For b, number 1 is taken, and the save below must
    // refuse it as well and not rely on the window having asked first.
    EXPECT_TRUE(numeroUsato(db(), 1, b.idScheda));
    b.testi["txtNumScheda"] = "1";
    EXPECT_FALSE(salva(b).riuscito);
    // Looked up by ID, which does not change, to see that the refused number did not reach the
    // row.
    EXPECT_EQ(conta("Select NumeroScheda From TApparecchi Where ID = " + QString::number(b.idScheda)), 2);
    b.testi["txtNumScheda"] = "9";
    ASSERT_TRUE(salva(b).riuscito);
    // The quality check rows are tied to the card by its number, so renumbering from 2 to 9 has to
    // move them. Left behind, they would belong to whichever card got number 2 next.
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where NumScheda = 9"), 1);
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where NumScheda = 2"), 0);
}

// A number inside the block an import is writing is refused as a number in use: the import is
// held with its rows written, and released as soon as the renumbering waits for it (SQLite has
// one writer: there the renumbering waits for the import's commit and finds its card).
TEST_P(JobCardCore, RenumberingIntoTheBlockOfAnImportIsRefused)
{
    DatiScheda d = nuova();
    ASSERT_TRUE(salva(d).riuscito);
    ASSERT_EQ(d.testo("txtNumScheda"), "1");
    // The import needs a connection of its own: on the test's connection it would share the
    // transaction and there would be nothing to wait for.
    auto importatore = database().openAnother();
    // Two signals order the threads. The import sets this one when its rows are written but not
    // committed; the other lets it go on to the commit.
    std::promise<void> scritte;
    std::promise<void> via;
    const std::shared_future<void> prosegui = via.get_future().share();
    std::mutex m;
    bool lasciata = false;
    const auto lascia = [&] {
        // Both the lock hook and the end of the test call this, and a promise that is set twice
        // throws. The flag makes the second call do nothing, and the mutex guards the flag.
        const std::lock_guard<std::mutex> l(m);
        if (!lasciata) {
            lasciata = true;
            via.set_value();
        }
    };
    std::string errore;
    // An exception leaving a thread would end the whole program, so a database error is kept as
    // text here. It is read after the join, when the thread can no longer write it.
    std::thread importazione([&] {
        try {
            // Card 1 exists, so the three numbers reserved are 2, 3 and 4. The renumbering to 3
            // further down aims at the middle of that block.
            db::writeWithReservedNumbers(*importatore, shared::ContatoreSchede, QStringLiteral("TApparecchi"),
                QStringLiteral("NumeroScheda"), 3, [&](long long primo) {
                    for (long long i = 0; i < 3; ++i)
                        importatore->execute(
                            "Insert Into TApparecchi (NumeroScheda, Modello) Values (?, 'importata')", {Value(primo + i)});
                    scritte.set_value();
                    prosegui.wait();
                    return db::TransactionEnd::Commit;
                });
        } catch (const db::DbError& e) {
            errore = e.description().toStdString();
        }
    });
    scritte.get_future().wait();
    // PostgreSQL lets this session read while the import is open. The imported rows are not
    // visible to it yet, so number 3 can be known as taken only through the reservation, and the
    // next free number is 5.
    if (GetParam() == db::Engine::PostgreSQL) {
        // What the number box checks before it asks for the save.
        EXPECT_TRUE(numeroUsato(db(), 3, d.idScheda));
        EXPECT_FALSE(numeroUsato(db(), 5, d.idScheda));
        EXPECT_EQ(prossimoNumero(db()), 5);
    }
    // Called when the save has to wait for a lock. Releasing the import at that moment shows that
    // the save really met it, and lets it finish instead of waiting for ever.
    db::setLockWaitHook([&](bool attesa) {
        if (attesa)
            lascia();
    });
    d.testi["txtNumScheda"] = "3";
    const EsitoSalvataggio esito = salva(d);
    // The hook refers to local variables of this test, so it is taken off before they go out of
    // scope.
    db::setLockWaitHook({});
    // If the save ended without waiting, the import is still held; without this call the join
    // would never return.
    lascia();
    importazione.join();
    EXPECT_EQ(errore, "");
    EXPECT_FALSE(esito.riuscito);
    EXPECT_TRUE(esito.messaggio.contains(QStringLiteral("Esiste già una scheda con il numero inserito")))
        << esito.messaggio.toStdString();
    EXPECT_EQ(conta("Select NumeroScheda From TApparecchi Where ID = " + QString::number(d.idScheda)), 1);
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where NumeroScheda = 3"), 1);
    // The card saved first, which keeps number 1, and the three imported ones.
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 4);
}

TEST_P(JobCardCore, FullRecallLeavesTheLabelDocumentsAndMoneyOfTheEarlierCard)
{
    db().execute("Insert Into TApparecchi (NumeroScheda, Modello, SerialNumber, ID_Cliente, CodiceBarreEtich, RifDDTEntrata, "
                 "AccontoRiparazione, DaFatturare, DataRiparazione, DifettoSegnalato, DataIngresso) Values "
                 "(5, 'M1', 'S1', 4, 'BAR', 'DDT', 10, True, #2011-02-03#, 'schermo', #2011-01-02#)");
    DatiScheda d = nuova();
    // Recall changes the card in memory and leaves saving to the caller. The empty settings mean
    // there is no default state to apply.
    richiamaScheda(db(), d, db().scalar("Select ID From TApparecchi").toInt(), {}, Oggi);
    EXPECT_EQ(d.testo("txtModello"), "M1");
    EXPECT_EQ(d.tagDi("txtCliente_NomeCognome"), "4");
    EXPECT_EQ(d.testo("txtCodBarre"), "");
    EXPECT_EQ(d.testo("txtRifDDTEntrata"), "");
    EXPECT_EQ(d.testo("txtAccontoRiparazione"), "0,00");
    EXPECT_EQ(d.testo("chkDaFatturare"), "0");
    EXPECT_EQ(d.testo("txtDataRiparazione"), "");
    // The number is the new card's own, the highest stored plus one, and not the 5 of the card
    // recalled.
    EXPECT_EQ(d.testo("txtNumScheda"), "6");
    EXPECT_EQ(d.testo("txtDataIngresso"), "10/03/2026");
    // The earlier fault is added below the new card's text as a dated block, using that card's
    // entry date. The recalled card has no repair description, so the last label stands alone.
    EXPECT_EQ(d.testo("txtDifettoSegnalato"), "\r\n\r\n02/01/2011\r\nDifetto: schermo\r\nRiparazione: ");
}

// What a full recall leaves in a box: the earlier card's value, the card's own, or a new one.
enum Da { Precedente, Propria, Azzerata };
// The origin does not take part in the comparison. It is printed as a number when a line fails, 0
// for the earlier card, 1 for the card's own and 2 for a value started again.
struct Atteso {
    const char* controllo;
    const char* valore;
    Da da;
};
// The boxes' texts (DatiScheda::testo) or tags (DatiScheda::tagDi) against the table.
void controlla(const DatiScheda& d, QString (DatiScheda::*leggi)(const QString&) const, std::span<const Atteso> attesi)
{
    // The member pointer decides whether texts or tags are read, so one loop serves both tables.
    // The checks are not fatal, so one run reports all the lines that differ.
    for (const Atteso& a : attesi)
        EXPECT_EQ((d.*leggi)(QString::fromLatin1(a.controllo)), QString::fromUtf8(a.valore))
            << a.controllo << " (" << a.da << ")";
}

TEST_P(JobCardCore, FullRecallTakesTheEarlierCardAndStartsTheRepairAgain)
{
    // The earlier card has values that a new card would not have, in the fields to be copied as
    // well as in those to be left or cleared, so a field treated the wrong way shows.
    const long long r = db().insertGetId(
        "Insert Into TApparecchi (NumeroScheda, Modello, SerialNumber, SerialNumber2, Gruppo, ID_Cliente, Cod_Committente, "
        "NumeroDocAcquisto, DataDocAcquisto, isInGaranzia, NoteSullaRiparazione, CodiceBarreEtich, RifDDTEntrata, "
        "ID_UltDDTEntrata, "
        "AccontoRiparazione, DaFatturare, FatturaEseguita, DataPreventivo, CostoPreventivo, CostoAddebitato, CostoSubito, "
        "DataRiparazione, DataRiconsegna, DataOrdine, NumOrdine, DescrizioneRiparazione, NoteStampa, NoteInterne, "
        "isRiconsegnato, "
        "ID_StatoRip, DifettoSegnalato, DataIngresso) Values (5, 'M1', 'S1', 'S2', 'G1', 4, 3, 'SC9', #2010-12-24#, True, "
        "'saldatura', 'BAR', 'DDT 8', 8, 10, True, True, #2011-01-03#, 50, 40, 5, #2011-02-03#, #2011-02-04#, #2011-01-10#, "
        "'ORD1', 'display', 'fragile', 'interna', True, 3, 'schermo', #2011-01-02#)");
    DatiScheda d = nuova();
    // Barcode, counter, deposit and attachment are set on the open card first. Since the earlier
    // card has its own barcode and deposit, these tell a value that was kept from one that was
    // copied.
    d.testi["txtCodBarre"] = "4006381333931";
    d.tag["txtCodBarre"] = "7";
    d.testi["txtAccontoRiparazione"] = "20,00";
    d.allegati[0] = "foto.jpg";
    ImpostazioniScheda imp;
    imp.statoPredefinito = 2;
    richiamaScheda(db(), d, r, imp, Oggi);

    // Note the amounts: costs that start again read "0", while the deposit keeps the form in which
    // it was typed, "20,00".
    const Atteso testi[] = {
        {"txtModello", "M1", Precedente},
        {"txtSerialNumber", "S1", Precedente},
        {"txtSerialNumber2", "S2", Precedente},
        {"txtGruppo", "G1", Precedente},
        {"txtNumeroDocumento", "SC9", Precedente},
        {"txtDataDocAcquisto", "24/12/2010", Precedente},
        {"chkInGaranzia", "1", Precedente},
        {"txtNoteSullaRiparazione", "saldatura", Precedente},
        {"txtNumScheda", "6", Propria},
        {"txtCodBarre", "4006381333931", Propria},
        {"txtRifDDTEntrata", "", Propria},
        {"txtAccontoRiparazione", "20,00", Propria},
        {"chkDaFatturare", "0", Propria},
        {"chkFatturaEseguita", "0", Propria},
        {"txtDataPreventivo", "01/01/2000", Propria},
        {"txtDataIngresso", "10/03/2026", Azzerata},
        {"txtDataRiparazione", "", Azzerata},
        {"txtDataRiconsegna", "", Azzerata},
        {"txtDataOrdine", "", Azzerata},
        {"txtNumOrdine", "", Azzerata},
        {"txtDescrizioneRiparazione", "", Azzerata},
        {"txtNoteStampa", "", Azzerata},
        {"txtNoteInterne", "", Azzerata},
        {"txtCostoPreventivo", "0", Azzerata},
        {"txtCostoAddebitato", "0", Azzerata},
        {"txtCostoSubito", "0", Azzerata},
        {"chkRiconsegnato", "0", Azzerata},
    };
    controlla(d, &DatiScheda::testo, testi);
    const Atteso tag[] = {
        {"txtCliente_NomeCognome", "4", Precedente},
        {"txtCommittente", "3", Precedente},
        {"txtNumScheda", "6", Propria},
        {"txtCodBarre", "7", Propria},
        {"txtRifDDTEntrata", "0", Propria},
        {"cboStatoRip", "2", Azzerata},
    };
    controlla(d, &DatiScheda::tagDi, tag);
    // The earlier card's ID must not come along, or the save below would overwrite that card
    // instead of adding one.
    EXPECT_EQ(d.idScheda, 0);
    EXPECT_EQ(d.allegati[0], "foto.jpg");
    // This time the earlier card has a repair description, and it ends up after the last label;
    // the box it came from is cleared.
    EXPECT_EQ(d.testo("txtDifettoSegnalato"), "\r\n\r\n02/01/2011\r\nDifetto: schermo\r\nRiparazione: display");

    // The recalled card saves as a card of its own, the earlier one untouched.
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(
        conta("Select Count(*) From TApparecchi Where Modello = 'M1' and CodiceBarreEtich = 'BAR' and DaFatturare = True"), 1);
    // The new row has number 6 and its own deposit of 20, not the 10 of the card it was copied
    // from.
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where Modello = 'M1' and NumeroScheda = 6 and AccontoRiparazione = 20"), 1);
}

TEST_P(JobCardCore, TheOpenersFullRecallCopiesTheEarlierCardAndClearsOnlyTheRepair)
{
    // The profile is used for the new card, the recall and the save alike. It sets which columns
    // take part, so mixing profiles would leave out columns or write others.
    const ProfiloScheda vista = ProfiloScheda::vistaPratica();
    const long long r = db().insertGetId(
        "Insert Into TApparecchi (NumeroScheda, Modello, SerialNumber, ID_Cliente, Cod_Committente, CodiceBarreEtich, "
        "RifDDTEntrata, ID_UltDDTEntrata, AccontoRiparazione, DataPreventivo, DataPrevRip, CostoPreventivo, CostoAddebitato, "
        "CostoSubito, DataRiparazione, DataRiconsegna, DescrizioneRiparazione, NoteStampa, NoteInterne, isRiconsegnato, "
        "isInGaranzia, ID_StatoRip, DifettoSegnalato, DataIngresso) Values (5, 'M1', 'S1', 4, 3, 'BAR', 'DDT 8', 0, 10, "
        "#2011-01-03#, #2011-01-20#, 50, 40, 5, #2011-02-03#, #2011-02-04#, 'display', 'fragile', 'interna', True, True, 3, "
        "'schermo', #2011-01-02#)");
    // Attachment 1 of the earlier card meets an own attachment in the same place, while place 0
    // has just the card's own. The two checks below tell replacing from keeping.
    db().execute("Insert Into TAllegati (ID_Scheda, NumAllegato, FileAllegato) Values (" + QString::number(r) + ", 1, 'r.jpg')");
    db().execute("Insert Into TRicambiScheda (ID_Scheda, CodiceRicambio) Values (" + QString::number(r) + ", 'LCD7')");
    DatiScheda d = nuovaScheda(db(), leggiImpostazioni(db()), QString(), Oggi, vista);
    d.testi["txtCodBarre"] = "4006381333931";
    d.allegati[0] = "propria.jpg";
    d.allegati[1] = "vecchia.jpg";
    ImpostazioniScheda imp;
    imp.statoPredefinito = 2;
    richiamaScheda(db(), d, r, imp, Oggi, vista);

    // Compared with the main profile, costs, notes, deposit and estimate date are copied here, and
    // the fault text comes over as it is, without a dated block. The reference 'DDT 8' survives
    // because its document ID is 0, so there is no document to take the text from.
    const Atteso testi[] = {
        {"txtModello", "M1", Precedente},
        {"txtDifettoSegnalato", "schermo", Precedente},
        {"txtNoteStampa", "fragile", Precedente},
        {"txtNoteInterne", "interna", Precedente},
        {"txtCostoPreventivo", "50,00", Precedente},
        {"txtCostoAddebitato", "40,00", Precedente},
        {"txtCostoSubito", "5,00", Precedente},
        {"txtAccontoRiparazione", "10,00", Precedente},
        {"txtRifDDTEntrata", "DDT 8", Precedente},
        {"txtDataPreventivo", "03/01/2011", Precedente},
        {"txtDataPrevRip", "20/01/2011", Precedente},
        {"chkInGaranzia", "1", Precedente},
        {"txtNumScheda", "6", Propria},
        {"txtCodBarre", "4006381333931", Propria},
        {"txtDataIngresso", "10/03/2026", Azzerata},
        {"txtDataRiparazione", "", Azzerata},
        {"txtDataRiconsegna", "", Azzerata},
        {"txtDescrizioneRiparazione", "", Azzerata},
        {"chkRiconsegnato", "0", Azzerata},
    };
    controlla(d, &DatiScheda::testo, testi);
    EXPECT_EQ(d.tagDi("txtNumScheda"), "6");
    EXPECT_EQ(d.tagDi("txtCliente_NomeCognome"), "4");
    EXPECT_EQ(d.tagDi("txtCommittente"), "3");
    EXPECT_EQ(d.tagDi("cboStatoRip"), "2");
    EXPECT_EQ(d.idScheda, 0);
    // Card r's attachment where it has one; the card's own where r leaves the box free.
    EXPECT_EQ(d.allegati[0], "propria.jpg");
    EXPECT_EQ(d.allegati[1], "r.jpg");
    EXPECT_EQ(d.codiciRicambi, std::vector<QString>{"LCD7"});

    // The copy saves as a card of its own, the earlier one untouched.
    SalvataggioScheda s(db(), imp, QString(), vista);
    ASSERT_TRUE(s.salva(d, false, Oggi).riuscito);
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where Modello = 'M1'"), 2);
    // The copy has the earlier costs and printed note, an empty repair description and the barcode
    // of the open card.
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where NumeroScheda = 6 and NoteStampa = 'fragile' and CostoPreventivo = 50 "
                    "and DescrizioneRiparazione = '' and CodiceBarreEtich = '4006381333931'"),
        1);
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where NumeroScheda = 5 and DescrizioneRiparazione = 'display' "
                    "and CodiceBarreEtich = 'BAR'"),
        1);
}

// The opener's recall loads the earlier card into the card on screen: what that card gives no
// value for stays as the screen had it, whichever principal the earlier card names.
TEST_P(JobCardCore, TheOpenersFullRecallKeepsWhatTheEarlierCardLacks)
{
    const ProfiloScheda vista = ProfiloScheda::vistaPratica();
    // The open card names principal 9. The three cases have the earlier card name none, code 44,
    // which is not registered here, and code 12, which is; only the last may replace the principal
    // on screen.
    db().execute("Insert Into TCommittenti (Codice, Committente) Values (9, 'Ditta Bianchi')");
    db().execute("Insert Into TCommittenti (Codice, Committente) Values (12, 'Ditta Neri')");
    const long long documento
        = db().insertGetId("Insert Into TDocTrasporto (Sigla, Num, DataDoc) Values ('A', '12', #2025-03-05#)");
    const struct {
        const char* caso;
        int committente;
        const char* testoAtteso;
        const char* tagAtteso;
    } casi[] = {
        {"none", 0, "Ditta Bianchi", "9"},
        {"gone from the register", 44, "Ditta Bianchi", "9"},
        {"in the register", 12, "Ditta Neri", "12"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        // The earlier card ticks only the repair on site and names a document since deleted.
        const long long r = db().insertGetId(
            QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello, SerialNumber, Cod_Committente, "
                           "isRiparazioneInSede, isRiconsegnato, ID_UltDDTEntrata, RifDDTEntrata, ID_UltDDTUscita, "
                           "RifDDTUscita, DataIngresso) Values (5, 'M1', 'S1', %1, True, True, %2, 'vecchio', 99, "
                           "'sparito', #2011-01-02#)")
                .arg(caso.committente)
                .arg(documento));
        DatiScheda d = nuovaScheda(db(), leggiImpostazioni(db()), QString(), Oggi, vista);
        // The earlier card has the first three boxes unticked, and an unticked box there does not
        // clear a ticked one here. The fourth is ticked on both cards and still must end unticked,
        // because the recall clears the returned flag.
        for (const char* flag : {"chkInGaranzia", "chkRipaPagamento", "chkEsameTecnico", "chkRiconsegnato"}) d.testi[flag] = "1";
        d.testi["txtCommittente"] = "Ditta Bianchi";
        d.tag["txtCommittente"] = "9";
        d.testi["txtRifDDTUscita"] = "B7 del 01/02/2026";
        d.testi["txtTestoLiberoSuEtich"] = "Fragile";
        const QString numero = d.testo("txtNumScheda");
        ImpostazioniScheda imp;
        imp.statoPredefinito = 2;
        richiamaScheda(db(), d, r, imp, Oggi, vista);

        // The two references differ: the incoming document exists, so its mark, number and date
        // replace 'vecchio'; the outgoing one does not, so the text on screen stays although its
        // tag takes the earlier card's 99.
        const Atteso testi[] = {
            {"txtModello", "M1", Precedente},
            {"chkRiparazioneInSede", "1", Precedente},
            {"txtRifDDTEntrata", "A12 del 05/03/2025", Precedente},
            {"txtCommittente", caso.testoAtteso, Propria},
            {"chkInGaranzia", "1", Propria},
            {"chkRipaPagamento", "1", Propria},
            {"chkEsameTecnico", "1", Propria},
            {"chkArchivioFoto", "0", Propria},
            {"txtRifDDTUscita", "B7 del 01/02/2026", Propria},
            {"txtTestoLiberoSuEtich", "Fragile", Propria},
            {"chkRiconsegnato", "0", Azzerata},
            {"txtDataIngresso", "10/03/2026", Azzerata},
        };
        controlla(d, &DatiScheda::testo, testi);
        const Atteso tag[] = {
            {"txtCommittente", caso.tagAtteso, Propria},
            {"txtRifDDTUscita", "99", Precedente},
        };
        controlla(d, &DatiScheda::tagDi, tag);
        EXPECT_EQ(d.testo("txtNumScheda"), numero);
        EXPECT_EQ(d.tagDi("txtNumScheda"), numero);

        // The copy saves with what it kept.
        SalvataggioScheda s(db(), imp, QString(), vista);
        ASSERT_TRUE(s.salva(d, false, Oggi).riuscito);
        // The kept text and the copied document ID 99 are stored side by side, just as the card
        // held them after the recall.
        EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TApparecchi Where ID = %1 and Cod_Committente = %2 and "
                                       "isInGaranzia = True and RipaPagamento = True and isEsameTecnico = True and "
                                       "isRiparazioneInSede = True and isRiconsegnato = False and isArchivioFoto = False and "
                                       "RifDDTUscita = 'B7 del 01/02/2026' and ID_UltDDTUscita = 99")
                            .arg(d.idScheda)
                            .arg(caso.tagAtteso)),
            1);
        // Each case inserts its earlier card with number 5 anew, so the cards of the case before
        // are removed first.
        db().execute("Delete From TApparecchi");
    }
}

// A recall that fails (the earlier card is gone) leaves the card on screen as it was.
TEST_P(JobCardCore, TheOpenersFullRecallOfAMissingCardChangesNothing)
{
    const ProfiloScheda vista = ProfiloScheda::vistaPratica();
    DatiScheda d = nuovaScheda(db(), leggiImpostazioni(db()), QString(), Oggi, vista);
    d.testi["txtModello"] = "A52";
    d.testi["chkInGaranzia"] = "1";
    // A full copy taken before the call. The recall must find out that the card is missing before
    // it alters anything, or these comparisons of texts, tags and ID fail.
    const DatiScheda prima = d;
    EXPECT_THROW(richiamaScheda(db(), d, 424242, {}, Oggi, vista), db::DbError);
    EXPECT_EQ(d.testi, prima.testi);
    EXPECT_EQ(d.tag, prima.tag);
    EXPECT_EQ(d.idScheda, prima.idScheda);
}

TEST(JobCardRules, RepairReturnAndEstimateDates)
{
    DatiScheda d;
    // The three entries separate the conditions: no such word, the word in lower case, and the
    // word in capitals in the short text. Only the last one sets a date.
    statoScelto(d, "2 - IN LAV. - In lavorazione", Oggi);
    EXPECT_EQ(d.testo("txtDataRiparazione"), "");
    statoScelto(d, "3 - riparato - Riparato", Oggi);
    EXPECT_EQ(d.testo("txtDataRiparazione"), "");
    statoScelto(d, "3 - RIPARATO - Riparato, pronto per il ritiro", Oggi);
    EXPECT_EQ(d.testo("txtDataRiparazione"), "10/03/2026");
    // Choosing the state again a day later moves the repair date, whereas the return date below
    // keeps the first day it was given.
    statoScelto(d, "3 - RIPARATO - Riparato", Oggi.addDays(1));
    EXPECT_EQ(d.testo("txtDataRiparazione"), "11/03/2026");

    riconsegnaCambiata(d, Oggi);
    riconsegnaCambiata(d, Oggi.addDays(1));
    EXPECT_EQ(d.testo("txtDataRiconsegna"), "10/03/2026");

    // 01/01/2000 stands for an estimate not yet dated. Entering a cost replaces it with today, and
    // clearing the cost brings it back.
    d.testi["txtDataPreventivo"] = "01/01/2000";
    d.testi["txtCostoPreventivo"] = "50,00";
    preventivoCambiato(d, Oggi);
    EXPECT_EQ(d.testo("txtDataPreventivo"), "10/03/2026");
    d.testi["txtCostoPreventivo"] = "";
    preventivoCambiato(d, Oggi);
    EXPECT_EQ(d.testo("txtDataPreventivo"), "01/01/2000");
    EXPECT_EQ(dataConsegnaPrevista(0, Oggi), "");
    EXPECT_EQ(dataConsegnaPrevista(7, Oggi), "17/03/2026");
}

// The connection as the save sees it: the text of every statement it runs, in order.
class IstruzioniDiProva final : public db::Connection {
public:
    // Holds a reference and not a copy, so the wrapped connection must outlive this object.
    explicit IstruzioniDiProva(db::Connection& c) : c_(c) { }

    QStringList istruzioni;

    db::Engine engine() const override { return c_.engine(); }
    const QString& connectionString() const override { return c_.connectionString(); }
    bool isOpen() const override { return c_.isOpen(); }
    void close() override { c_.close(); }
    // The text is recorded before the call is passed on, so a statement that fails is listed too.
    // The parameters are not recorded, since the comparison is about statement texts.
    long long execute(const QString& sql, const Params& params) override
    {
        istruzioni << sql;
        return c_.execute(sql, params);
    }
    std::unique_ptr<db::Recordset> openRecordset(const QString& sql, db::CursorType cursor, const Params& params) override
    {
        istruzioni << sql;
        return c_.openRecordset(sql, cursor, params);
    }
    long long insertGetId(const QString& sql, const Params& params) override
    {
        istruzioni << sql;
        return c_.insertGetId(sql, params);
    }
    // Transactions, savepoints and counter locks are passed on without being recorded; the list
    // holds what goes through execute, openRecordset and insertGetId.
    void beginTrans() override { c_.beginTrans(); }
    void beginWriteTrans() override { c_.beginWriteTrans(); }
    bool tryBeginWriteTrans() override { return c_.tryBeginWriteTrans(); }
    void commitTrans() override { c_.commitTrans(); }
    void rollbackTrans() override { c_.rollbackTrans(); }
    bool inTransaction() const override { return c_.inTransaction(); }
    void savepoint(const QString& name) override { c_.savepoint(name); }
    void releaseSavepoint(const QString& name) override { c_.releaseSavepoint(name); }
    void rollbackToSavepoint(const QString& name) override { c_.rollbackToSavepoint(name); }
    bool undoSavepoint(const QString& name) override { return c_.undoSavepoint(name); }
    void lockCounter(const QString& counter) override { c_.lockCounter(counter); }
    bool lockCounterWithin(const QString& counter, int waitMs) override { return c_.lockCounterWithin(counter, waitMs); }
    db::NumberReservations* numberReservations() override { return c_.numberReservations(); }
    db::Catalog& catalog() override { return c_.catalog(); }
    void copyTo(const QString& path) override { c_.copyTo(path); }
    void compact() override { c_.compact(); }
    void rebuildIndexes() override { c_.rebuildIndexes(); }
    bool integrityCheck() override { return c_.integrityCheck(); }
    QString translate(const QString& sql) const override { return c_.translate(sql); }

private:
    db::Connection& c_;
};

// The statements run, one a line.
std::string elenco(const QStringList& istruzioni)
{
    return istruzioni.join('\n').toStdString();
}

// A session prepares a statement once: the saves of other cards with other values, new or
// existing, renumbered or not, run only statements the first saves ran, their values bound.
TEST_P(JobCardCore, EverySaveRunsTheStatementTextsOfTheFirstWithItsValuesBound)
{
    db().execute("Update TImpostEtichette Set ContatoreBarCode = 5");
    // The profiles write different sets of columns, so each has its own UPDATE text and is
    // compared only with itself. The cards are deleted at the start of each round, which makes the
    // numbers begin at 1 again.
    for (const ProfiloScheda& profilo : {ProfiloScheda::principale(), ProfiloScheda::vistaPratica()}) {
        SCOPED_TRACE(profilo.codiciRicambi ? "opener" : "main program");
        db().execute("Delete From TApparecchi");
        db().execute("Delete From TTestCQSchede");
        // Only the save gets this wrapper. Building and loading cards uses the plain connection,
        // so their queries stay out of the lists.
        IstruzioniDiProva osservata(db());
        SalvataggioScheda s(osservata, {}, QStringLiteral("Mario"), profilo);
        const auto salvaCon = [&](DatiScheda& d, int n) {
            // Every value depends on n, and the model ends in an apostrophe. A value written into
            // the statement instead of bound would make the texts of two saves differ.
            d.testi["txtModello"] = QStringLiteral("Nokia %1'").arg(n);
            d.testi["txtDataRiparazione"] = QStringLiteral("%1/03/2026").arg(n + 10);
            d.testi["txtCostoPreventivo"] = QStringLiteral("%1,50").arg(n);
            d.testi["chkInGaranzia"] = n % 2 ? "1" : "0";
            d.tag["cboMarca"] = QString::number(n);
            d.testi["chkAttivaCQ"] = "1";
            d.righeCQ = {{n, "TASTO", n % 2 == 0}};
            // For n from 1 to 5 each save fills another place, so saves of the same card leave a
            // growing number of attachments. The statement texts may not depend on that number.
            d.allegati[size_t(n % 6)] = QStringLiteral("foto%1.jpg").arg(n);
            d.codiciRicambi = {QStringLiteral("ART%1").arg(n)};
            // A code of its own for each n, as the save refuses one held by another card.
            d.testi["txtCodBarre"] = QStringLiteral("00000000000%1").arg(n, 2, 10, QLatin1Char('0'));
            d.tag["txtCodBarre"] = QString::number(n + 5);
            // Emptied right before the save, so the list returned belongs to this save alone.
            osservata.istruzioni.clear();
            const EsitoSalvataggio e = s.salva(d, false, Oggi);
            EXPECT_TRUE(e.riuscito) << e.messaggio.toStdString();
            return std::pair{osservata.istruzioni, e};
        };
        const auto nuovaDelProfilo = [&] { return nuovaScheda(db(), leggiImpostazioni(db()), "Mario", Oggi, profilo); };
        // The statements of `dopo` that none of `prima` ran.
        const auto nuove = [](const QStringList& prima, const QStringList& dopo) {
            QStringList n;
            for (const QString& sql : dopo)
                if (!prima.contains(sql))
                    n << sql;
            return elenco(n);
        };
        DatiScheda a = nuovaDelProfilo();
        const auto [primaNuova, esitoA] = salvaCon(a, 1);
        DatiScheda b = nuovaDelProfilo();
        const auto [secondaNuova, esitoB] = salvaCon(b, 2);
        EXPECT_EQ(nuove(primaNuova, secondaNuova), "");
        // Card a is stored by now, so this save updates it. It may run fewer statements than the
        // first save, but none that is new.
        const auto [esistente, esitoA2] = salvaCon(a, 3);
        EXPECT_EQ(nuove(primaNuova, esistente), "");
        b.testi["txtNumScheda"] = "7";
        // The first renumbering, from 2 to 7, may bring statements of its own, so it is not
        // compared. It joins the known ones, and the second, from 7 to 8, must add nothing.
        const auto [primoRinumero, esitoB2] = salvaCon(b, 4);
        b.testi["txtNumScheda"] = "8";
        const auto [secondoRinumero, esitoB3] = salvaCon(b, 5);
        EXPECT_EQ(nuove(primaNuova + primoRinumero, secondoRinumero), "");

        // The values as stored and as the command log reads them.
        const DatiScheda letta = caricaScheda(db(), b.idScheda, leggiImpostazioni(db()), QString(), Oggi, profilo);
        EXPECT_EQ(letta.testo("txtNumScheda"), "8");
        EXPECT_EQ(letta.testo("txtModello"), "Nokia 5`");
        EXPECT_EQ(letta.testo("txtDataRiparazione"), "15/03/2026");
        EXPECT_EQ(letta.testo("txtCostoPreventivo"), "5,50");
        EXPECT_EQ(letta.testo("chkInGaranzia"), "1");
        EXPECT_EQ(letta.tagDi("cboMarca"), "5");
        EXPECT_EQ(letta.allegati[5], "foto5.jpg");
        // The highest n is 5 and its tag is n + 5, which gives 10. In the second round the counter
        // is already there and must not fall when smaller tags are saved.
        EXPECT_EQ(conta("Select ContatoreBarCode From TImpostEtichette"), 10);
        if (profilo.codiciRicambi) {
            EXPECT_EQ(elenco(QStringList(letta.codiciRicambi.begin(), letta.codiciRicambi.end())), "ART5");
        }
        if (profilo.controlloQualita) {
            // The last save of card b gave test 5 alone. One row under number 8 means the rows of
            // its earlier saves were replaced, not added to.
            EXPECT_EQ(conta("Select ID_TestCQ From TTestCQSchede Where NumScheda = 8"), 5);
            EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where NumScheda = 8"), 1);
            EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where NumScheda = 7"), 0);
        }
        // Although the values are bound, the log entry shows them written out: 5,50 becomes 5.5, a
        // ticked box True, and an empty date Null.
        const QString riga = esitoB3.rigaLog;
        for (const char* atteso : {"Mario", "Update TApparecchi Set DataIngresso = #2026-03-10#, ",
                 "DataRiparazione = #2026-03-15#", "isInGaranzia = True", "Cod_Marca = 5", "Modello = 'Nokia 5`'",
                 "NumeroScheda = 8", "CostoPreventivo = 5.5", "DataRiconsegna = Null"})
            EXPECT_TRUE(riga.contains(QString::fromUtf8(atteso))) << atteso << " in " << riga.toStdString();
        EXPECT_TRUE(riga.endsWith(" Where ID = " + QString::number(b.idScheda))) << riga.toStdString();
    }
    EXPECT_EQ(righeLog().size(), 5); // the main program's, " - " between the operator and the statement
}

// A text past its column: the save says which column and writes nothing, on a new card and on
// one already stored; at its full size it is stored whole.
TEST_P(JobCardCore, AValuePastItsColumnIsRefusedNamingItAndNothingIsWritten)
{
    // The column holds 50 characters, so 51 is the first length refused. The message is checked
    // for the column's name, which tells the user which box to shorten.
    DatiScheda d = nuova();
    d.testi["txtModello"] = QString(51, 'M');
    EsitoSalvataggio e = salva(d);
    EXPECT_FALSE(e.riuscito);
    EXPECT_TRUE(e.messaggio.contains("\"Modello\"")) << e.messaggio.toStdString();
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 0);
    EXPECT_EQ(d.idScheda, 0);
    d.testi["txtModello"] = QString(50, 'M');
    ASSERT_TRUE(salva(d).riuscito);
    EXPECT_EQ(db().scalar("Select Modello From TApparecchi").toString(), QString(50, 'M'));
    d.testi["txtModello"] = QString(51, 'N');
    // A valid change beside the one that is too long. It must not be stored either: the save takes
    // the whole card or nothing.
    d.testi["txtSerialNumber"] = "nuovo";
    e = salva(d);
    EXPECT_FALSE(e.riuscito);
    EXPECT_TRUE(e.messaggio.contains("\"Modello\"")) << e.messaggio.toStdString();
    EXPECT_EQ(db().scalar("Select Modello From TApparecchi").toString(), QString(50, 'M'));
    EXPECT_EQ(db().scalar("Select SerialNumber From TApparecchi").toString(), "");
    EXPECT_EQ(righeLog().size(), 1);
}

TEST_P(JobCardCore, TwoWorkstationsSavingAtOnceNeverShareANumber)
{
    std::vector<std::unique_ptr<QProcess>> postazioni;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        // Separate processes, each with its own connection, stand for the workstations. They get
        // the connection string, the number of cards to save and the log folder, which is shared
        // so that their entries end up in one log.
        p->start(test::buildPath(JOBCARD_TEST_WORKER), {database().connectionString(), QStringLiteral("200"), log_.path()});
        ASSERT_TRUE(p->waitForStarted(10000));
        postazioni.push_back(std::move(p));
    }
    for (auto& p : postazioni) {
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 400);
    // 400 rows with 400 different numbers rule out a shared one. With 400 as the highest, the
    // numbering also has no gaps.
    EXPECT_EQ(conta("Select Count(*) From (Select Distinct NumeroScheda From TApparecchi) t"), 400);
    EXPECT_EQ(conta("Select Max(NumeroScheda) From TApparecchi"), 400);
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where NomeOperatore = '___'"), 0);
    // Counts entries written by two processes to the same file, so an entry lost or broken by the
    // other writer would show here.
    EXPECT_EQ(righeLog().size(), 400);
}

// Eight workstations saving at once on a machine that is busy beside them: while one writes the
// others wait their turns, and every card goes in with a number of its own.
TEST_P(JobCardCore, EightWorkstationsOnABusyMachineStoreEveryCard)
{
    constexpr int Schede = 250;
    // Not used again by name: the object is there for the load it puts on the machine and must
    // last until the workers have finished.
    const test::CaricoCpu carico;
    std::vector<std::unique_ptr<QProcess>> postazioni;
    for (int i = 0; i < 8; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(test::buildPath(JOBCARD_TEST_WORKER), {database().connectionString(), QString::number(Schede), log_.path()});
        ASSERT_TRUE(p->waitForStarted(10000));
        postazioni.push_back(std::move(p));
    }
    for (auto& p : postazioni) {
        ASSERT_TRUE(p->waitForFinished(900000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 8 * Schede);
    EXPECT_EQ(conta("Select Count(*) From (Select Distinct NumeroScheda From TApparecchi) t"), 8 * Schede);
    EXPECT_EQ(conta("Select Max(NumeroScheda) From TApparecchi"), 8 * Schede);
}

// Without this line the parameterised tests above would have no engine to run on. The name
// generator puts the engine in each test's name.
INSTANTIATE_TEST_SUITE_P(
    Engines, JobCardCore, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

TEST(JobCardAttachments, TheFolderAndTheCopiesAreForTheOwnerOnly)
{
    QTemporaryDir programma;
    QTemporaryDir fuori;
    QFile f(fuori.filePath("foto.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("jpg");
    f.close();
    // The source is made readable by group and others first, because a plain file copy takes over
    // the permissions of its source. The copy must come out restricted all the same.
    f.setPermissions(f.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    // Returns the name under which the copy is stored, without the folder, which is why the path
    // is put together again below. An empty name means that nothing was copied.
    const QString nome = copiaAllegato(programma.path(), f.fileName(), 7, NomeAllegatoOccupato::IdPrimaDelNome);
    ASSERT_FALSE(nome.isEmpty());
    const QString cartella = cartellaAllegati(programma.path());
    EXPECT_EQ(QFile::permissions(cartella) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    const QString copia = QDir(cartella).filePath(nome);
    EXPECT_EQ(QFile::permissions(copia) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // The owner must still be able to read the copy; taking away all permissions would pass the
    // check before this one.
    EXPECT_TRUE(QFile::permissions(copia) & QFileDevice::ReadOwner);
}

} // namespace
