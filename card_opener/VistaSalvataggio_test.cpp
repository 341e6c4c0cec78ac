// The opener's save: exactly its columns, the spare-part codes in list order, the command
// log, a new card's key from its insert, values as typed, and nothing left half-written.
#include "card_opener/VistaDiProva.h"

#include "main/jobcard/Allegati.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "testsupport/ValoriVecchi.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace fx;
using namespace fx::jobcard;

namespace {

// Saves go through the form's own button, and the results are mostly read back with SQL instead of
// from the form, so a test sees what was really stored. dialoghi_ supplies the typed answers and
// records the messages the save raises.
class OpenerSave : public vista::prova::Vista {
protected:
    // A stored card with a value in every column, the main program's own ones included.
    long long schedaPiena()
    {
        return inserisci(
            "Insert Into TApparecchi (NumeroScheda, Modello, SerialNumber, DataOrdine, AttivaCQ, NoteSullaRiparazione, "
            "NumOrdine, "
            "DaFatturare, FatturaEseguita, CodicePIN, CodiceSblocco, RiparazioneRichiesta, DataUltCambiaStato, FileAllegato1, "
            "Cod_CentroEsterno, ID_StatoRip, DataIngresso) Values (57, 'Lumia', 'SN1', #2020-02-03#, True, 'da fare', 'ORD7', "
            "True, "
            "True, '1234', 'SBL', 'schermo', #2020-01-01#, 'vecchio.jpg', 5, 1, #2020-02-01#)");
    }
    void salva(frmScheda& f)
    {
        c<QPushButton>(f, "cmdSalva")->click();
        QCoreApplication::processEvents();
    }
    std::vector<QString> codiciSalvati(long long id)
    {
        // Ordering by ID gives the order in which the codes were written, so the result can be
        // compared with the list in the window.
        std::vector<QString> v;
        for (const auto& r :
            database().rows(QStringLiteral("Select CodiceRicambio From TRicambiScheda Where ID_Scheda = %1 Order By ID").arg(id)))
            v.push_back(r[0].toString());
        return v;
    }
    void aggiungiCodice(frmScheda& f, const QString& codice)
    {
        // The answer must be in the script before the click, because the command asks for the code
        // while the click is being handled.
        dialoghi_.answerText(codice);
        c<QPushButton>(f, "cmdAggiungiCodiceRicambio")->click();
    }
};

// Every text the operator types reaches its column as typed; the columns outside the
// opener's set, and the checklist's results, keep what they held.
TEST_P(OpenerSave, ASaveChangesExactlyTheOpenersColumns)
{
    const long long id = schedaPiena();
    database().exec("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (57, 1, True)");
    auto f = apri(id);
    ASSERT_TRUE(f);
    std::map<QString, QString> digitati;
    int i = 0;
    for (const ColonnaScheda& col : colonne()) {
        ++i;
        // Only texts typed straight into a control qualify: keys held in tags, dates, amounts and
        // flags are left out, and so are the columns the opener does not keep.
        if (!col.in(InsiemeColonne::Vista) || col.sorgente == Sorgente::Tag || col.conversione != Conversione::Testo)
            continue;
        QWidget* w = f->findChild<QWidget*>(col.controllo);
        // Each value holds a backslash and a number from the column's position, so a lost
        // backslash or a text stored in the wrong column would show. At position 17 a text is
        // a\b17, and Gruppo, with two characters, is \7.
        const QString valore = col.colonna == "Gruppo" ? QStringLiteral("\\%1").arg(i % 10) : QStringLiteral("a\\b%1").arg(i);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(valore);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setPlainText(valore);
        else
            continue;
        digitati[col.colonna] = valore;
    }
    // Without a minimum, a loop that typed nothing would let the comparisons below pass.
    ASSERT_GE(digitati.size(), 20u);
    auto* stati = c<QComboBox>(*f, "cboStatoRip");
    stati->setCurrentIndex(stati->count() - 1);
    // The card is marked as changed explicitly, so the save does not depend on whether setting a
    // text from code does it.
    f->SegnaModificato();
    salva(*f);
    // The text after << is evaluated only when the assertion fails, so front() is not called when
    // the save raised no dialog.
    ASSERT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_FALSE(f->blnModificato);

    const auto riga = database().rows(QStringLiteral("Select * From TApparecchi Where ID = %1").arg(id));
    ASSERT_EQ(riga.size(), 1u);
    for (const auto& [colonna, valore] : digitati)
        EXPECT_EQ(db().scalar(QStringLiteral("Select %1 From TApparecchi Where ID = %2").arg(colonna).arg(id)).toString(), valore)
            << colonna.toStdString();
    const std::pair<const char*, const char*> invariati[]
        = {{"NoteSullaRiparazione", "da fare"}, {"NumOrdine", "ORD7"}, {"CodicePIN", "1234"}, {"CodiceSblocco", "SBL"},
            {"RiparazioneRichiesta", "schermo"}, {"FileAllegato1", "vecchio.jpg"}, {"Cod_CentroEsterno", "5"}};
    for (const auto& [colonna, valore] : invariati)
        EXPECT_EQ(db().scalar(QStringLiteral("Select %1 From TApparecchi Where ID = %2").arg(colonna).arg(id)).toString(), valore)
            << colonna;
    for (const char* flag : {"AttivaCQ", "DaFatturare", "FatturaEseguita"})
        EXPECT_TRUE(db().scalar(QStringLiteral("Select %1 From TApparecchi Where ID = %2").arg(flag).arg(id)).toBool()) << flag;
    EXPECT_EQ(db().scalar(QStringLiteral("Select DataOrdine From TApparecchi Where ID = %1").arg(id)).toDateTime().date(),
        QDate(2020, 2, 3));
    // The save has just written a status as well, yet this date stays at 1 January 2020, because
    // the column is not one the opener writes.
    EXPECT_EQ(db().scalar(QStringLiteral("Select DataUltCambiaStato From TApparecchi Where ID = %1").arg(id)).toDateTime().date(),
        QDate(2020, 1, 1));
    // The key is the part of the entry's text before " - ": an entry that begins "3 - " must have
    // stored 3.
    EXPECT_EQ(conta(QStringLiteral("Select ID_StatoRip From TApparecchi Where ID = %1").arg(id)),
        stati->currentText().section(" - ", 0, 0).toLongLong());
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where NumScheda = 57"), 1);
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim"), 0);

    // One line of the command log, without operator; the internal notes never reach it.
    const QString log = logComandi();
    EXPECT_EQ(log.count(QStringLiteral("Update TApparecchi Set")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral(" |  Update TApparecchi Set "))) << log.toStdString();
    EXPECT_FALSE(log.contains(digitati["NoteInterne"]));
}

// A serial typed with a backslash is stored as it is and found again.
TEST_P(OpenerSave, ABackslashSerialIsStoredAndFoundAgain)
{
    auto f = apri(0);
    ASSERT_TRUE(f);
    // The literal stands for AB\12'3. The backslash is stored as it is, while the apostrophe
    // becomes a backtick; the search is given the typed form and has to find the card all the
    // same.
    c<QLineEdit>(*f, "txtSerialNumber")->setText(QStringLiteral("AB\\12'3"));
    f->SegnaModificato();
    salva(*f);
    ASSERT_NE(f->IDScheda, 0);
    EXPECT_EQ(db().scalar("Select SerialNumber From TApparecchi").toString(), "AB\\12`3");
    const auto trovate = schedeStessoSeriale(db(), QStringLiteral("AB\\12'3"), 0);
    ASSERT_EQ(trovate.size(), 1u);
    EXPECT_EQ(trovate[0].id, f->IDScheda);
}

// Two fields typed in lower case must be stored in capitals. The setting is written before the
// card is opened, so both the load and the save run with it.
TEST_P(OpenerSave, UpperCaseSettingTurnsEveryTextToCapitals)
{
    database().exec("Update TImpostazioni Set TutteDescrMaiusc = True");
    auto f = apri(0);
    ASSERT_TRUE(f);
    c<QLineEdit>(*f, "txtSerialNumber")->setText("abc");
    c<QLineEdit>(*f, "txtModello")->setText("lumia");
    f->SegnaModificato();
    salva(*f);
    EXPECT_EQ(db().scalar("Select SerialNumber From TApparecchi").toString(), "ABC");
    EXPECT_EQ(db().scalar("Select Modello From TApparecchi").toString(), "LUMIA");
}

// A new card takes the next number and its key from its own insert: no marker row.
TEST_P(OpenerSave, ANewCardTakesTheNextNumberAndItsOwnKey)
{
    // This row makes 10 the next number. Its operator '___' is there to show that the save neither
    // takes the row for its own nor leaves another like it.
    inserisci("Insert Into TApparecchi (NumeroScheda, NomeOperatore) Values (9, '___')");
    auto f = apri(0);
    ASSERT_TRUE(f);
    c<QLineEdit>(*f, "txtModello")->setText("Nuovo");
    f->SegnaModificato();
    salva(*f);
    ASSERT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    // The row is looked up by its model and not by the form's key, so the comparison below checks
    // that key independently.
    const long long id = conta("Select ID From TApparecchi Where Modello = 'Nuovo'");
    EXPECT_EQ(f->IDScheda, id);
    EXPECT_EQ(conta(QStringLiteral("Select NumeroScheda From TApparecchi Where ID = %1").arg(id)), 10);
    EXPECT_EQ(c<QLineEdit>(*f, "txtNumScheda")->text(), "10");
    EXPECT_EQ(db().scalar(QStringLiteral("Select NomeOperatore From TApparecchi Where ID = %1").arg(id)).toString(), "");
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where NomeOperatore = '___'"), 1); // only the older one
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 2);
}

// The codes are rewritten whole in the list's order; a long code keeps its first 30 characters.
TEST_P(OpenerSave, TheSparePartCodesAreRewrittenInListOrder)
{
    const long long id = schedaPiena();
    database().exec(QStringLiteral("Insert Into TRicambiScheda (ID_Scheda, CodiceRicambio) Values (%1, 'VECCHIO')").arg(id));
    auto f = apri(id);
    ASSERT_TRUE(f);
    auto* lista = c<QComboBox>(*f, "lstCodiciRicambi");
    lista->setCurrentIndex(0);
    c<QPushButton>(*f, "cmdEliminaCodiceRicambio")->click();
    const QString lungo = QString(40, QLatin1Char('X'));
    for (const QString& codice : {QStringLiteral("Z-9"), lungo, QStringLiteral("A-1")}) aggiungiCodice(*f, codice);
    EXPECT_TRUE(f->blnModificato);
    salva(*f);
    const std::vector<QString> attesi = {"Z-9", QString(30, QLatin1Char('X')), "A-1"};
    EXPECT_EQ(codiciSalvati(id), attesi);
    // Saved again unchanged: the same rows, written anew.
    f->SegnaModificato();
    // If the old rows were not removed before the rewrite, this second save would leave six rows
    // instead of three.
    salva(*f);
    EXPECT_EQ(codiciSalvati(id), attesi);
}

// A failure at any write step leaves the card, its attachments and its codes as they were,
// and logs nothing.
TEST_P(OpenerSave, AnInjectedFailureLeavesTheCardAsItWas)
{
    const long long id = schedaPiena();
    database().exec(QStringLiteral("Insert Into TRicambiScheda (ID_Scheda, CodiceRicambio) Values (%1, 'PRIMA')").arg(id));
    // Each pass opens the same card again, so it also shows that the failure before it left
    // nothing behind.
    for (Passo guasto : {Passo::Aggiornamento, Passo::Allegati, Passo::CodiciRicambi, Passo::CodiceBarre, Passo::Commit}) {
        auto f = apri(id);
        ASSERT_TRUE(f);
        c<QLineEdit>(*f, "txtModello")->setText("Cambiato");
        c<QLineEdit>(*f, "txtAttachment_1")->setText("nuovo.pdf");
        aggiungiCodice(*f, "DOPO");
        // The save reports its steps to this hook, which throws at the chosen one, so the save
        // meets a database error exactly there, with the earlier steps already done.
        f->setPassoSalvataggio([guasto](Passo p) {
            if (p == guasto)
                throw db::DbError(3022, "guasto");
        });
        // aggiungiCodice has used the dialog script too; clearing it leaves only the save's own
        // message to be counted.
        dialoghi_.clear();
        salva(*f);
        ASSERT_EQ(dialoghi_.messages().size(), 1u);
        EXPECT_EQ(dialoghi_.messages()[0], "Errore 3022 guasto a riga 0");
        EXPECT_TRUE(f->blnModificato);
        EXPECT_EQ(db().scalar(QStringLiteral("Select Modello From TApparecchi Where ID = %1").arg(id)).toString(), "Lumia");
        EXPECT_EQ(conta("Select Count(*) From TAllegati"), 0);
        EXPECT_EQ(codiciSalvati(id), std::vector<QString>{"PRIMA"});
        // Even a failure at Commit must leave the log empty, so a statement may be logged only
        // once the whole save has gone through.
        EXPECT_TRUE(logComandi().isEmpty());
    }
}

// The steps here include Numero and Riga, which the test of a stored card does not use. After a
// failure at any of them IDScheda must be 0: if the form kept the key of a row that was undone, a
// further save would address a card that does not exist.
TEST_P(OpenerSave, ANewCardThatFailsLeavesNoRow)
{
    for (Passo guasto : {Passo::Numero, Passo::Riga, Passo::Aggiornamento, Passo::CodiciRicambi, Passo::Commit}) {
        auto f = apri(0);
        ASSERT_TRUE(f);
        c<QLineEdit>(*f, "txtModello")->setText("Nuovo");
        f->SegnaModificato();
        f->setPassoSalvataggio([guasto](Passo p) {
            if (p == guasto)
                throw db::DbError(3022, "guasto");
        });
        salva(*f);
        EXPECT_EQ(f->IDScheda, 0);
        EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 0);
        EXPECT_EQ(conta("Select Count(*) From TRicambiScheda"), 0);
    }
}

// A taken name gets the card's ID before its extension; no copy ever replaces a file.
TEST(OpenerAttachments, ATakenNameGetsTheCardIdBeforeTheExtension)
{
    QTemporaryDir programma, fuori;
    QDir().mkpath(programma.filePath("Archivi/Allegati"));
    // ASSERT_TRUE returns from the function it stands in, which must return void. Here that is the
    // lambda, so a file that cannot be opened is reported but the test goes on.
    const auto scrivi = [](const QString& percorso, const QByteArray& testo) {
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
    };
    const auto leggi = [](const QString& percorso) {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString allegati = programma.filePath("Archivi/Allegati/");
    scrivi(allegati + "foto.jpg", "esistente");
    scrivi(fuori.filePath("foto.jpg"), "nuova");
    const auto regola = NomeAllegatoOccupato::IdDopoIlNome;
    // foto.jpg is taken by the file written above, so the copy becomes foto-57.jpg. The second
    // copy finds that name taken as well and gets a counter: foto-57 (2).jpg. The two reads then
    // show that the old file kept its content and the first copy has the new one.
    EXPECT_EQ(copiaAllegato(programma.path(), fuori.filePath("foto.jpg"), 57, regola), "foto-57.jpg");
    EXPECT_EQ(copiaAllegato(programma.path(), fuori.filePath("foto.jpg"), 57, regola), "foto-57 (2).jpg");
    EXPECT_EQ(leggi(allegati + "foto.jpg"), "esistente");
    EXPECT_EQ(leggi(allegati + "foto-57.jpg"), "nuova");
    scrivi(fuori.filePath("LEGGIMI"), "x");
    scrivi(allegati + "LEGGIMI", "y");
    EXPECT_EQ(copiaAllegato(programma.path(), fuori.filePath("LEGGIMI"), 3, regola), "LEGGIMI-3");
    scrivi(fuori.filePath("l'elenco.txt"), "z");
    // This name is free, so no ID is added; only the apostrophe becomes a backtick, as in a saved
    // serial.
    EXPECT_EQ(copiaAllegato(programma.path(), fuori.filePath("l'elenco.txt"), 3, regola), "l`elenco.txt");
    // A file already in the folder is named as it is, not copied.
    EXPECT_EQ(copiaAllegato(programma.path(), allegati + "foto.jpg", 57, regola), "foto.jpg");
}

INSTANTIATE_TEST_SUITE_P(
    Engines, OpenerSave, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// On SQLite, where another program can leave in a column what its kind does not hold.
class OpenerSaveSqlite : public OpenerSave { };

// An older release's text or blob in a number column, which the card shows as 0, is written back
// as it was by a save of another field; a value typed in place of one is written.
TEST_P(OpenerSaveSqlite, AnOlderTextOrBlobInANumberColumnSurvivesASaveOfAnotherField)
{
    const long long id = schedaPiena();
    {
        // 'abc' and 'xyz' are texts and X'01' is a one-byte blob. The exit code is checked at
        // once, because if the update had failed the rest would run on ordinary values.
        const auto [codice, uscita] = test::scriviComeVersioneVecchia(database().connectionString(),
            QStringLiteral("UPDATE TApparecchi SET CostoSubito = 'abc', CostoPreventivo = X'01', Cod_Ubicazione = 'xyz' "
                           "WHERE ID = %1;")
                .arg(id));
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    const QString file = db::ConnectionString::parse(database().connectionString()).dataSource;
    // quote() writes a text in quotes, a blob as X'..' and a number bare, so the result shows the
    // stored type and not only the content. The lambda reads the file again at each call.
    const auto salvati = [&] {
        return test::sqlite3Tool(file,
            QStringLiteral("SELECT Modello, quote(CostoSubito), quote(CostoPreventivo), quote(Cod_Ubicazione) FROM TApparecchi "
                           "WHERE ID = %1;")
                .arg(id))
            .second.toStdString();
    };
    auto f = apri(id);
    ASSERT_TRUE(f);
    c<QLineEdit>(*f, "txtModello")->setText("Nuovo");
    f->SegnaModificato();
    salva(*f);
    EXPECT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_EQ(salvati(), "Nuovo|'abc'|X'01'|'xyz'");
    // The typed 7 replaces the text in CostoSubito. The other two values must also survive this
    // second save from the same window, so the first save must not have made the form forget them.
    c<QLineEdit>(*f, "txtCostoSubito")->setText("7");
    f->SegnaModificato();
    salva(*f);
    EXPECT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_EQ(salvati(), "Nuovo|7|X'01'|'xyz'");
}

// SQLite alone, since the test reads the file with the SQLite tool and needs columns that accept a
// value of another type.
INSTANTIATE_TEST_SUITE_P(Motori, OpenerSaveSqlite, ::testing::Values(db::Engine::SQLite), fx::test::EngineParamName());

} // namespace
