// The opener's commands around the card: attachments under a free name, the quick e-mail,
// the command log rotated as the main program's, the serials' recall and print-notes line.
#include "card_opener/VistaDiProva.h"

#include "main/jobcard/Allegati.h"
#include "platform/os/Desktop.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace fx;
using namespace fx::jobcard;

namespace {

class OpenerCommands : public vista::prova::Vista {
protected:
    void SetUp() override
    {
        Vista::SetUp();
        if (HasFatalFailure())
            return;
        // Returning true reports the link as opened. The callback holds this fixture's address, so
        // it must be removed before the fixture is destroyed.
        os::setDesktopOpener([this](const QUrl& u) {
            aperti_.push_back(u);
            return true;
        });
        id_ = inserisci("Insert Into TApparecchi (NumeroScheda, Modello) Values (57, 'Lumia')");
    }
    void TearDown() override
    {
        // Removed first, while the fixture the callback points to is still whole.
        os::setDesktopOpener({});
        Vista::TearDown();
    }
    // Creates the file or replaces its contents. The data reaches the disk when f is destroyed on
    // return, so callers can use the file at once.
    static void scrivi(const QString& percorso, const QByteArray& testo)
    {
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
    }

    // The card's key in TApparecchi, not its number: NumeroScheda is 57 whatever ID the engine
    // assigns.
    long long id_ = 0;
    std::vector<QUrl> aperti_;
};

// For card 57 a taken name becomes "foto-57.jpg"; the file already there stays as it was.
TEST_P(OpenerCommands, AnAttachmentIsCopiedUnderAFreeName)
{
    QTemporaryDir fuori;
    scrivi(fuori.filePath("foto.jpg"), "nuova");
    const QString allegati = cartellaAllegati(cartella());
    QDir().mkpath(allegati);
    // Same name but other contents, so that an overwrite would show when the file is read back.
    scrivi(allegati + "/foto.jpg", "altra scheda");
    auto f = apri(id_);
    ASSERT_TRUE(f);
    // Queued before the click, which opens the file chooser and takes this path as its answer.
    dialoghi_.answerText(fuori.filePath("foto.jpg"));
    c<QPushButton>(*f, "cmdSfogliaAttachment_0")->click();
    // The suffix is the card's ID, not its number: with an ID of 1 the copy is called foto-1.jpg.
    EXPECT_EQ(c<QLineEdit>(*f, "txtAttachment_0")->text(), QStringLiteral("foto-%1.jpg").arg(id_));
    EXPECT_TRUE(f->blnModificato);
    QFile vecchia(allegati + "/foto.jpg");
    ASSERT_TRUE(vecchia.open(QIODevice::ReadOnly));
    EXPECT_EQ(vecchia.readAll(), "altra scheda");
    c<QPushButton>(*f, "cmdSalva")->click();
    // Choosing the file just fills the box and marks the card modified; the row is looked for
    // after "Salva". Box 0 is stored as NumAllegato 0.
    EXPECT_EQ(db().scalar(QStringLiteral("Select FileAllegato From TAllegati Where ID_Scheda = %1 and NumAllegato = 0").arg(id_))
                  .toString(),
        QStringLiteral("foto-%1.jpg").arg(id_));

    // Deleting one whose file is gone removes its row without asking.
    QFile::remove(allegati + QStringLiteral("/foto-%1.jpg").arg(id_));
    // Drops the requests made so far, so the check below counts those of the deletion alone.
    dialoghi_.clear();
    c<QPushButton>(*f, "cmdEliminaAttachment_0")->click();
    EXPECT_TRUE(dialoghi_.requests().empty());
    // The row is gone without a second "Salva": deleting an attachment acts on the database at
    // once.
    EXPECT_EQ(conta("Select Count(*) From TAllegati"), 0);
    EXPECT_EQ(c<QLineEdit>(*f, "txtAttachment_0")->text(), "");
}

// The opener knows six placeholders: "[CostoPreventivo]" stays as written; the link is
// percent-encoded, so an "&" in the text cannot cut the body short.
TEST_P(OpenerCommands, TheQuickEmailKeepsTheEstimateTokenAndEncodesTheLink)
{
    const long long cliente = inserisci("Insert Into TClienti (NomeCognome, Email) Values ('Anna', 'anna@example.com')");
    // The card has an estimate of 25, so a token left as written is a choice and not the result of
    // a missing value.
    database().exec(
        QStringLiteral("Update TApparecchi Set ID_Cliente = %1, CostoPreventivo = 25 Where ID = %2").arg(cliente).arg(id_));
    database().exec("Update TImpostazioni Set DefaultEmailCliente = 'Scheda [NumScheda] & modello [Modello]: [CostoPreventivo]'");
    auto f = apri(id_);
    ASSERT_TRUE(f);
    c<QPushButton>(*f, "cmdEmailCliente")->click();
    ASSERT_EQ(aperti_.size(), 1u);
    const QUrl& u = aperti_[0];
    EXPECT_EQ(u.scheme(), "mailto");
    EXPECT_EQ(u.path(), "anna@example.com");
    // Read in encoded form because the decoded text would show a plain "&" either way.
    const QString grezzo = u.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(grezzo.contains("%26")) << grezzo.toStdString();
    // QUrlQuery splits at every bare "&". Had the link carried one, the body would end at "Scheda
    // 57 ".
    const QUrlQuery q(u);
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), "Scheda 57 & modello Lumia: [CostoPreventivo]");
}

// A log past the limit is moved aside before the save's line, as the main program does.
TEST_P(OpenerCommands, TheCommandLogIsRotatedPastItsLimit)
{
    const QString log = cartella() + QStringLiteral("/logcmd.txt");
    // Ten bytes past the limit, enough to make the next write rotate the file.
    scrivi(log, QByteArray(shared::DimensioneMassimaLog + 10, 'x'));
    auto f = apri(id_);
    ASSERT_TRUE(f);
    c<QLineEdit>(*f, "txtModello")->setText("Lumia 800");
    f->SegnaModificato();
    c<QPushButton>(*f, "cmdSalva")->click();
    // The rotated file takes the current date in its name, day first.
    const QString ruotato = cartella() + QStringLiteral("/log.%1.txt").arg(QDate::currentDate().toString("dd-MM-yyyy"));
    ASSERT_TRUE(QFileInfo::exists(ruotato));
    // An unchanged size shows that the old log was moved whole, before the new line was written
    // and not after.
    EXPECT_EQ(QFileInfo(ruotato).size(), shared::DimensioneMassimaLog + 10);
    const QString righe = logComandi();
    // One line break means that the fresh log holds the save's line and nothing carried over.
    EXPECT_EQ(righe.count('\n'), 1);
    EXPECT_TRUE(righe.contains("Update TApparecchi Set"));
}

// The editors start from SP below the main program folder, the opener's own folder, with the
// connection string as their first field.
TEST_P(OpenerCommands, TheEditorsStartFromTheOpenersFolder)
{
    std::vector<std::pair<QString, QStringList>> avviati;
    // Records each start and launches nothing; true reports success. It refers to the local
    // avviati, so it must be taken out before this test ends.
    frame::Finestre::impostaAvviatore([&](const QString& programma, const QStringList& campi, QString*) {
        avviati.emplace_back(programma, campi);
        return true;
    });
    auto f = apri(id_);
    ASSERT_TRUE(f);
    // Clicked while the program's file does not exist: the card names the missing program. The
    // count of two starts at the end proves that this click launched nothing.
    c<QPushButton>(*f, "cmdGestioneCentriAss")->click();
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "Programma non trovato: PuntiRiparazione");
    // Empty files marked executable are enough, since the launcher is replaced. The SP folder must
    // already be there, because QFile creates no folders.
    for (const char* programma : {"Committenti", "PuntiRiparazione"}) {
        QFile file(cartella() + "/SP/" + programma);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    c<QPushButton>(*f, "cmdGestioneCommittenti")->click();
    c<QPushButton>(*f, "cmdGestioneCentriAss")->click();
    frame::Finestre::impostaAvviatore({});
    ASSERT_EQ(avviati.size(), 2u);
    EXPECT_EQ(avviati[0].first, QDir(cartella()).filePath("SP/Committenti"));
    EXPECT_EQ(avviati[1].first, QDir(cartella()).filePath("SP/PuntiRiparazione"));
    for (const auto& [programma, campi] : avviati) {
        // Guards the access to campi[0] below, which is not valid on an empty list.
        ASSERT_FALSE(campi.isEmpty());
        EXPECT_EQ(campi[0], database().connectionString()) << programma.toStdString();
    }
}

// The recall copies the last card of the serial into card 57: only the repair starts again.
TEST_P(OpenerCommands, TheFullRecallCopiesTheLastCardOfTheSerial)
{
    // With this setting on, a serial already known leads to the offer to load the earlier card's
    // data.
    database().exec("Update TImpostazioni Set CaricaTuttiDatiSchedaPrec = True");
    // Card 60 is already repaired and returned, so each field that must not be carried over has a
    // value that would show if it were.
    inserisci("Insert Into TApparecchi (NumeroScheda, Modello, SerialNumber, NoteStampa, CostoPreventivo, DifettoSegnalato, "
              "DescrizioneRiparazione, DataRiparazione, DataIngresso, isRiconsegnato) Values (60, 'Nokix', 'IMEI1', 'fragile', "
              "50, 'Vetro', 'display', #2026-01-06#, #2026-01-05#, True)");
    auto f = apri(id_);
    ASSERT_TRUE(f);
    // One answer for each dialog in the order they appear: the notice of the earlier card, the
    // question whether to load it, the closing warning. All three open while the serial is being
    // left, so they are queued first.
    dialoghi_.answer(ui::MsgBoxResult::Ok).answer(ui::MsgBoxResult::Yes).answer(ui::MsgBoxResult::Ok);
    prova::digitaEEsci(*f, "txtSerialNumber", "IMEI1");
    ASSERT_EQ(dialoghi_.messages().size(), 3u);
    EXPECT_EQ(dialoghi_.messages()[0], "Il seriale è già presente nelle schede  60");
    EXPECT_EQ(dialoghi_.requests()[1].title, "Carica Dati Ultima Scheda");
    EXPECT_EQ(dialoghi_.messages()[2], "Attenzione: modificare opportunamente i campi precompilati.");
    const auto note = [&](const char* nome) { return c<QPlainTextEdit>(*f, nome)->toPlainText(); };
    EXPECT_EQ(c<QLineEdit>(*f, "txtModello")->text(), "Nokix");
    EXPECT_EQ(note("txtDifettoSegnalato"), "Vetro");
    EXPECT_EQ(note("txtNoteStampa"), "fragile");
    // The stored 50 is shown with a decimal comma and two places.
    EXPECT_EQ(c<QLineEdit>(*f, "txtCostoPreventivo")->text(), "50,00");
    EXPECT_EQ(c<QLineEdit>(*f, "txtNumScheda")->text(), "57");
    // The entry date becomes today's, not card 60's 5 January, and the number above stays 57.
    EXPECT_EQ(c<QLineEdit>(*f, "txtDataIngresso")->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(c<QLineEdit>(*f, "txtDataRiparazione")->text(), "");
    EXPECT_EQ(note("txtDescrizioneRiparazione"), "");
    EXPECT_FALSE(c<QCheckBox>(*f, "chkRiconsegnato")->isChecked());
    EXPECT_TRUE(f->blnModificato);
    c<QPushButton>(*f, "cmdSalva")->click();
    // Matching on ID and number together proves that the save updated card 57 itself. The repair
    // text must be stored as an empty string, since a Null would not satisfy = ''.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TApparecchi Where ID = %1 and NumeroScheda = 57 and Modello = 'Nokix' "
                                   "and NoteStampa = 'fragile' and CostoPreventivo = 50 and DescrizioneRiparazione = ''")
                        .arg(id_)),
        1);
}

// The recall copies card 60's attachment name into card 57: both name one file, which goes
// only with the last card that lets it go.
TEST_P(OpenerCommands, ARecalledAttachmentStaysUntilTheLastCardLetsItGo)
{
    database().exec("Update TImpostazioni Set CaricaTuttiDatiSchedaPrec = True");
    const long long r = inserisci("Insert Into TApparecchi (NumeroScheda, SerialNumber) Values (60, 'IMEI1')");
    db().execute(
        QStringLiteral("Insert Into TAllegati (ID_Scheda, NumAllegato, FileAllegato) Values (%1, 2, 'foto.jpg')").arg(r));
    const QString file = cartellaAllegati(cartella()) + "/foto.jpg";
    QDir().mkpath(cartellaAllegati(cartella()));
    scrivi(file, "jpg");
    // Packs two counts into one number, card 57's rows in the tens and card 60's in the units: 11
    // is one row each, 1 is card 60's alone, 0 is none.
    const auto righe = [&] {
        return conta("Select Count(*) From TAllegati Where ID_Scheda = " + QString::number(id_)) * 10
            + conta("Select Count(*) From TAllegati Where ID_Scheda = " + QString::number(r));
    };
    auto f = apri(id_);
    ASSERT_TRUE(f);
    dialoghi_.answer(ui::MsgBoxResult::Ok).answer(ui::MsgBoxResult::Yes).answer(ui::MsgBoxResult::Ok);
    prova::digitaEEsci(*f, "txtSerialNumber", "IMEI1");
    ASSERT_EQ(c<QLineEdit>(*f, "txtAttachment_2")->text(), "foto.jpg");
    c<QPushButton>(*f, "cmdSalva")->click();
    ASSERT_EQ(righe(), 11);

    dialoghi_.clear();
    dialoghi_.answer(ui::MsgBoxResult::Yes);
    c<QPushButton>(*f, "cmdEliminaAttachment_2")->click();
    // The file exists here, so the deletion asks first, unlike the deletion of an attachment whose
    // file is gone.
    ASSERT_EQ(dialoghi_.requests().size(), 1u);
    EXPECT_EQ(dialoghi_.requests()[0].title, "Attenzione eliminazione file");
    EXPECT_EQ(c<QLineEdit>(*f, "txtAttachment_2")->text(), "");
    EXPECT_EQ(righe(), 1);
    // Card 60 still has a row with this name, so card 57's deletion removes its own row and leaves
    // the file.
    EXPECT_TRUE(QFile::exists(file));
    f.reset();

    auto precedente = apri(r);
    ASSERT_TRUE(precedente);
    ASSERT_EQ(c<QLineEdit>(*precedente, "txtAttachment_2")->text(), "foto.jpg");
    dialoghi_.clear();
    dialoghi_.answer(ui::MsgBoxResult::Yes);
    c<QPushButton>(*precedente, "cmdEliminaAttachment_2")->click();
    EXPECT_EQ(righe(), 0);
    // The last row naming the file has gone, and the file with it.
    EXPECT_FALSE(QFile::exists(file));
}

// The recall keeps what the earlier card lacks: the card's principal, its ticked boxes, the text of a
// reference whose document is gone, the label text typed; the save stores them.
TEST_P(OpenerCommands, TheFullRecallKeepsWhatTheEarlierCardLacks)
{
    database().exec("Update TImpostazioni Set CaricaTuttiDatiSchedaPrec = True");
    database().exec("Insert Into TCommittenti (Codice, Committente) Values (9, 'Ditta Bianchi')");
    database().exec(QStringLiteral("Update TApparecchi Set Cod_Committente = 9, isInGaranzia = True, "
                                   "RifDDTUscita = 'B7 del 01/02/2026' Where ID = %1")
                        .arg(id_));
    // Principal 0 and the flags left out are what this card lacks. It has one tick of its own, and
    // its document 99 does not exist, so its text "sparito" must not replace the reference of card
    // 57.
    inserisci("Insert Into TApparecchi (NumeroScheda, Modello, SerialNumber, Cod_Committente, isRiparazioneInSede, "
              "ID_UltDDTUscita, RifDDTUscita, DataIngresso) Values (60, 'Nokix', 'IMEI1', 0, True, 99, 'sparito', "
              "#2026-01-05#)");
    auto f = apri(id_);
    ASSERT_TRUE(f);
    // Ticked in the window and not yet saved, so the recall has to keep what is on screen and not
    // just what the database holds.
    c<QCheckBox>(*f, "chkRipaPagamento")->click();
    auto* etichetta = c<QLineEdit>(*f, "txtTestoLiberoSuEtich");
    etichetta->clear();
    // Typed key by key because setText does not emit textEdited, the signal by which QLineEdit
    // reports typing by the user.
    QTest::keyClicks(etichetta, "Fragile");
    dialoghi_.answer(ui::MsgBoxResult::Ok).answer(ui::MsgBoxResult::Yes).answer(ui::MsgBoxResult::Ok);
    prova::digitaEEsci(*f, "txtSerialNumber", "IMEI1");
    ASSERT_EQ(dialoghi_.messages().size(), 3u);
    EXPECT_EQ(dialoghi_.messages()[2], "Attenzione: modificare opportunamente i campi precompilati.");
    EXPECT_EQ(c<QLineEdit>(*f, "txtModello")->text(), "Nokix");
    // Each tick has a different source: the first was stored with card 57, the second clicked just
    // now, the third comes from card 60. The recall adds ticks and clears none.
    for (const char* flag : {"chkInGaranzia", "chkRipaPagamento", "chkRiparazioneInSede"})
        EXPECT_TRUE(c<QCheckBox>(*f, flag)->isChecked()) << flag;
    EXPECT_FALSE(c<QCheckBox>(*f, "chkArchivioFoto")->isChecked());
    EXPECT_EQ(c<QLineEdit>(*f, "txtCommittente")->text(), "Ditta Bianchi");
    EXPECT_EQ(c<QLineEdit>(*f, "txtRifDDTUscita")->text(), "B7 del 01/02/2026");
    EXPECT_EQ(etichetta->text(), "Fragile");
    c<QPushButton>(*f, "cmdSalva")->click();
    EXPECT_FALSE(f->blnModificato);
    // The reference ends up mixed: the text is card 57's own, while the document ID 99 is the one
    // copied from card 60.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TApparecchi Where ID = %1 and Modello = 'Nokix' and Cod_Committente = 9 "
                                   "and isInGaranzia = True and RipaPagamento = True and isRiparazioneInSede = True "
                                   "and isArchivioFoto = False and RifDDTUscita = 'B7 del 01/02/2026' and ID_UltDDTUscita = 99")
                        .arg(id_)),
        1);
}

// Yes puts the second serial on a line of its own, also below empty notes; "serie" in small letters.
TEST_P(OpenerCommands, TheSecondSerialGoesOnALineOfItsOwnInThePrintNotes)
{
    auto f = apri(id_);
    ASSERT_TRUE(f);
    auto* note = c<QPlainTextEdit>(*f, "txtNoteStampa");
    note->setPlainText(QString());
    // One Yes for each of the two serials typed below; each entry asks its question once.
    dialoghi_.answer(ui::MsgBoxResult::Yes).answer(ui::MsgBoxResult::Yes);
    prova::digitaEEsci(*f, "txtSerialNumber2", "B2");
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "Inserire il secondo numero di serie nelle note per la stampa?");
    // The line break is put in even when the notes are empty, so the text starts with a blank
    // line.
    EXPECT_EQ(note->toPlainText(), "\n2° Numero di serie: B2");
    note->setPlainText("a");
    prova::digitaEEsci(*f, "txtSerialNumber2", "C3");
    EXPECT_EQ(note->toPlainText(), "a\n2° Numero di serie: C3");
}

// Each test runs once for every engine the test database offers, with the engine in the test's
// name.
INSTANTIATE_TEST_SUITE_P(
    Engines, OpenerCommands, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
