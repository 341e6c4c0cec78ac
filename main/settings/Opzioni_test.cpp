/*
 * Checks that the settings survive the trip from database to window values and back, and that a
 * refused or failed save leaves the stored rows as they were. A typical case loads with carica,
 * edits the returned values, passes them to salva and then reads the tables directly, so the save
 * is not judged by its own report alone. The database cases run once per engine, over the rows and
 * folder the inherited fixture prepares. The last cases need no database: they cover receipt
 * module lists, small text rules and the credit captions, the latter against a local HTTP server.
 */
#include "main/settings/Opzioni.h"
#include "main/settings/OpzioniDiProva.h"

#include "main/frame/Operatori.h"
#include "main/frame/PasswordOperatore.h"
#include "main/jobcard/SchedaCore.h"
#include "main/joblist/ElencoSchede.h"
#include "main/notices/sms/InternetSms.h"
#include "shared/AvvisiDiProva.h"
#include "shared/LogComandi.h"
#include "testsupport/ServerHttpDiProva.h"

#include "platform/db/Connection.h"
#include "platform/types/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::settings;

namespace {

// Gives the settings object a connection of its own, while the cases prepare and read the tables
// through the inherited database() and db(). What a case finds after a save has therefore gone
// through the database and was not merely left in the object's memory.
class SettingsCore : public test::OpzioniDiProva {
protected:
    void SetUp() override
    {
        // The inherited part must run first: the connection string, the key store and the folder
        // used below come from it.
        OpzioniDiProva::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failure in the inherited
        // SetUp would otherwise carry on here with a half-prepared fixture.
        if (HasFatalFailure())
            return;
        connessione = std::make_unique<db::ConnectionOwner>(database().connectionString());
        opzioni = std::make_unique<Opzioni>(*connessione, *segreti, cartella);
    }
    // The rows of the four stores, to tell that nothing was written.
    std::vector<std::vector<Value>> archivi()
    {
        std::vector<std::vector<Value>> tutto;
        // The column and named settings tables hold many rows and are sorted by ID, so that two
        // snapshots compare equal whenever the contents do. Whole rows are taken, so a write to a
        // column the case has nothing to do with shows up too.
        for (const char* sql : {"Select * From TImpostazioni", "Select * From TImpostEtichette",
                 "Select * From TColonneElenco Order By ID", "Select * From TConfig Order By ID"})
            for (auto& riga : database().rows(QString::fromLatin1(sql))) tutto.push_back(riga);
        return tutto;
    }
    // A value typed into one box is refused by the save: the message names the box, nothing
    // is written. The message is returned for what a case checks beyond that.
    QString rifiutato(const ValoriOpzioni& caricati, const char* controllo, const char* testo, const char* etichetta)
    {
        const auto prima = archivi();
        // Works on a copy, so one loaded set can serve a whole table of wrong values without an
        // earlier one lingering in it.
        ValoriOpzioni v = caricati;
        v.testi[QString::fromLatin1(controllo)] = QString::fromLatin1(testo);
        // A valid change next to the wrong one: if the save wrote the good fields before refusing
        // the bad one, the snapshots would differ.
        v.testi[QStringLiteral("txtSiglaDDT")] = QStringLiteral("Z");
        const auto esito = opzioni->salva(v);
        // The ASSERT macros return without a value and do not compile in a function that returns a
        // QString, hence EXPECT throughout.
        EXPECT_FALSE(esito.riuscito) << controllo << " " << testo;
        EXPECT_TRUE(esito.messaggio.contains(QString::fromUtf8(etichetta))) << esito.messaggio.toStdString();
        // Compares with the snapshot taken before the save, so the refusal has to leave all four
        // tables untouched, not just the field at fault.
        EXPECT_EQ(archivi(), prima) << controllo << " " << testo;
        return esito.messaggio;
    }
    std::unique_ptr<db::ConnectionOwner> connessione; // the window's
    // Declared after the connection, so it is destroyed before the connection it was built on.
    // Keep this order.
    std::unique_ptr<Opzioni> opzioni;
};

// Loads, compares every listed control with the text it should show, then saves the same values
// unedited. A conversion that loses something on the way in or out shows up as a difference in the
// tables.
TEST_P(SettingsCore, EveryControlShowsItsStoredValueAndTheSaveWritesItBackUnchanged)
{
    const ValoriOpzioni v = opzioni->carica();
    for (const test::CasoControllo& c : test::CasiControlli()) {
        const QString nome = QString::fromLatin1(c.controllo);
        const Campo* campo = CampoDi(nome);
        // Both kinds of on/off field live in the spunte map and all other kinds in testi. The at()
        // calls throw if carica left a control out, so a missing entry fails the case instead of
        // passing as empty.
        if (campo->genere == Genere::Spunta || campo->genere == Genere::Interruttore)
            EXPECT_EQ(v.spunte.at(nome) ? "1" : "0", std::string(c.mostrato)) << c.controllo;
        else
            EXPECT_EQ(v.testi.at(nome), test::Mostrato(c)) << c.controllo;
    }
    EXPECT_EQ(v.tipoRicevuta, 1);
    // A state is shown as number, short name and description joined by dashes. The save gets the
    // number back from this text, which is why the column is expected to hold 2 further down.
    EXPECT_EQ(v.statoRipPredefinito, QStringLiteral("2 - IN LAV. - In lavorazione"));
    EXPECT_EQ(v.idStatoPerRiconsegna, QStringLiteral("4"));
    EXPECT_FALSE(v.statoPerRiconsegna.isEmpty());
    EXPECT_EQ(v.colore1, 1193046u);
    EXPECT_EQ(v.colore2, 6636321u);
    EXPECT_EQ(v.fileLogo, QStringLiteral("logo.png"));
    EXPECT_EQ(v.orientamento, QStringLiteral("Orizzontale"));
    EXPECT_EQ(v.stampante, QStringLiteral("Zebra ZD420"));
    EXPECT_EQ(v.moduloAccettazione, QStringLiteral("Modulo_Accettazione1"));
    EXPECT_TRUE(v.etichette);
    ASSERT_EQ(v.colonne.size(), 15u);
    EXPECT_EQ(v.colonne[0].fieldName, QStringLiteral("TApparecchi.NumeroScheda"));

    // Nothing was edited, so the rows read below must equal what was there at the start, except
    // the header file, whose picture does not exist.
    const auto esito = opzioni->salva(v);
    ASSERT_TRUE(esito.riuscito) << esito.messaggio.toStdString();
    controllaMemorizzati();
    const auto riga = database().rows(
        QStringLiteral("Select TipoRicevuta, ID_StatoRipPredefinito, ID_StatoPerRiconsegna, "
                       "EvidEntrataColor1, EvidEntrataColor2, FileLogo, FileIntestazioneDDT From TImpostazioni"));
    ASSERT_EQ(riga.size(), 1u);
    EXPECT_EQ(riga[0][0].toInt(), 1);
    EXPECT_EQ(riga[0][1].toInt(), 2);
    EXPECT_EQ(riga[0][2].toInt(), 4);
    EXPECT_EQ(riga[0][3].toInt(), 1193046);
    EXPECT_EQ(riga[0][4].toInt(), 6636321);
    EXPECT_EQ(riga[0][5].toString(), QStringLiteral("logo.png"));
    // A header whose file is gone stores no header.
    EXPECT_EQ(riga[0][6].toString(), QString());
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select StampantePredef From TImpostEtichette")).toString(), QStringLiteral("Zebra ZD420"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select OrientamentoCarta From TImpostEtichette")).toString(), QStringLiteral("Orizzontale"));
    EXPECT_EQ(shared::LeggiSetting(QStringLiteral("ModuloRicevutaRiconsegna"), db()), QStringLiteral("Modulo_Riconsegna1"));
}

TEST_P(SettingsCore, NullNumbersLoadEmptyAndAreRefusedInsteadOfSaved)
{
    db().execute(QStringLiteral("Update TImpostazioni Set UltNumDDT = Null, TipoRicevuta = Null, ID_StatoPerRiconsegna = Null"));
    ValoriOpzioni v = opzioni->carica();
    EXPECT_EQ(v.testi.at(QStringLiteral("txtUltNumDDT")), QString());
    EXPECT_EQ(v.tipoRicevuta, -1);
    EXPECT_EQ(v.idStatoPerRiconsegna, QStringLiteral("0"));
    const auto prima = archivi();
    const auto esito = opzioni->salva(v);
    EXPECT_FALSE(esito.riuscito);
    EXPECT_TRUE(esito.messaggio.contains(QStringLiteral("Ultimo numero DDT emesso"))) << esito.messaggio.toStdString();
    EXPECT_EQ(archivi(), prima);

    // Typed in, it is stored; neither receipt option keeps the stored Null.
    v.testi[QStringLiteral("txtUltNumDDT")] = QStringLiteral("12");
    // The same values pass once the counter is filled in, which shows that the -1 and the "0" were
    // not part of the refusal.
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_EQ(db().scalar(QStringLiteral("Select UltNumDDT From TImpostazioni")).toInt(), 12);
    EXPECT_TRUE(db().scalar(QStringLiteral("Select TipoRicevuta From TImpostazioni")).isNull());
}

TEST_P(SettingsCore, AWrongNumberNamesItsValueAndNothingIsStored)
{
    // Each row fails in its own way: 40000 is above the 32767 its column takes, "grande" is no
    // number, the label width is empty, 99999999999 is past 32 bits, and "4a" starts with a digit
    // but does not end as a number. The label is the part of the message that tells the user which
    // box to correct.
    const struct {
        const char* controllo;
        const char* testo;
        const char* etichetta;
    } casi[] = {
        {"txtEvidEntrataGG1", "40000", "primo numero di giorni"},
        {"txtDimFontElencoSchede", "grande", "Dimensione font colonne"},
        {"txtEtichLarghezza", "", "Larghezza etichetta"},
        {"txtOnLineIntervalloMinuti", "99999999999", "minuti"},
        {"txtContatoreBarCode", "4a", "Contatore codice a barre"},
    };
    const ValoriOpzioni caricati = opzioni->carica();
    for (const auto& c : casi) rifiutato(caricati, c.controllo, c.testo, c.etichetta);
    // Decimals in a whole number go to the nearest one, halves to even.
    ValoriOpzioni v = caricati;
    // 12,5 lies halfway between 12 and 13 and goes to the even 12. Rounding halves upwards would
    // store 13 and fail the check below.
    v.testi[QStringLiteral("txtEvidEntrataGG1")] = QStringLiteral("12,5");
    // The font size is not a whole number field, so its 10,5 must come through unrounded as 10.5.
    v.testi[QStringLiteral("txtDimFontElencoSchede")] = QStringLiteral("10,5");
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_EQ(db().scalar(QStringLiteral("Select EvidEntrataGG1 From TImpostazioni")).toInt(), 12);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("Select DimFontElencoSchede From TImpostazioni")).toDouble(), 10.5);
}

// A whole number past its column says which end it passed and the largest, or smallest, the
// field takes, written as an Italian writes it.
TEST_P(SettingsCore, AWholeNumberPastItsColumnSaysTheLimitItPassed)
{
    // A row with a message checks the whole sentence; one with nullptr checks only the limit. The
    // number is quoted as typed, so 1e10 appears as such although it is read as ten thousand
    // million. 32767,5 is within the range until it is rounded: 32767 is odd, so the half goes to
    // 32768, one too many.
    const struct {
        const char* controllo;
        const char* testo;
        const char* messaggio;
    } casi[] = {
        {"txtUltNumDDT", "2147483648",
            "Il numero 2147483648 di \"Ultimo numero DDT emesso\" è troppo grande: al massimo 2.147.483.647."},
        {"txtUltNumDDT", "1e10", "Il numero 1e10 di \"Ultimo numero DDT emesso\" è troppo grande: al massimo 2.147.483.647."},
        {"txtContatoreBarCode", "-2147483649",
            "Il numero -2147483649 di \"Contatore codice a barre\" è troppo piccolo: al minimo -2.147.483.648."},
        {"txtEvidEntrataGG1", "32767,5", nullptr}, // to the even number above the range
        {"txtEvidEntrataGG1", "40000", nullptr},
        {"txtAliqIvaVenditaPredef", "3000000000", nullptr},
    };
    const ValoriOpzioni caricati = opzioni->carica();
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.controllo) + " " + c.testo);
        // Takes the label from the field table by control name, so these rows need not repeat it
        // and follow a change of wording there.
        const QString etichetta = [&] {
            for (const Campo& campo : Campi())
                if (campo.controllo == QLatin1String(c.controllo))
                    return campo.etichetta;
            return QString();
        }();
        // An unknown control name would give an empty label, and every message contains the empty
        // text, so the check in rifiutato would pass without proving anything.
        ASSERT_FALSE(etichetta.isEmpty());
        // The temporary UTF-8 bytes live until the end of this full statement, so the pointer
        // stays valid during the call. It must not be kept beyond it.
        const QString messaggio = rifiutato(caricati, c.controllo, c.testo, etichetta.toUtf8().constData());
        if (c.messaggio)
            EXPECT_EQ(messaggio, QString::fromUtf8(c.messaggio));
        else
            EXPECT_TRUE(messaggio.contains(QStringLiteral("è troppo grande: al massimo ")
                + (QLatin1String(c.controllo) == QLatin1String("txtEvidEntrataGG1") ? QStringLiteral("32.767.")
                                                                                    : QStringLiteral("2.147.483.647."))))
                << messaggio.toStdString();
    }
}

// The rate columns hold whole numbers: a rate with decimals is refused, never rounded.
TEST_P(SettingsCore, ADefaultVatRateWithDecimalsIsRefusedNamingItsBox)
{
    // 4,01 is there because it is so close to 4: the refusal must not have a tolerance that lets
    // small fractions through.
    const struct {
        const char* controllo;
        const char* testo;
        const char* etichetta;
    } casi[] = {
        {"txtAliqIvaVenditaPredef", "22,5", "Aliquota Iva Predefinita Vendite"},
        {"txtAliqIvaAcquistoPredef", "10,6", "Aliquota Iva Predefinita Acquisti"},
        {"txtAliqIvaAcquistoPredef", "4,01", "Aliquota Iva Predefinita Acquisti"},
    };
    const ValoriOpzioni caricati = opzioni->carica();
    for (const auto& c : casi) {
        const QString messaggio = rifiutato(caricati, c.controllo, c.testo, c.etichetta);
        // The message must also quote the rate as typed, with its comma, so the user recognises
        // it.
        EXPECT_TRUE(messaggio.contains(QString::fromLatin1(c.testo))) << messaggio.toStdString();
    }
    // A whole rate, also written with a zero decimal, is stored as the whole number.
    ValoriOpzioni v = caricati;
    v.testi[QStringLiteral("txtAliqIvaVenditaPredef")] = QStringLiteral("22");
    // A zero decimal loses nothing, so 5,0 is taken as 5. What counts is the value, not the
    // presence of a comma.
    v.testi[QStringLiteral("txtAliqIvaAcquistoPredef")] = QStringLiteral("5,0");
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_EQ(db().scalar(QStringLiteral("Select AliqIvaVenditaPredef From TImpostazioni")).toInt(), 22);
    EXPECT_EQ(db().scalar(QStringLiteral("Select AliqIvaAcquistoPredef From TImpostazioni")).toInt(), 5);
}

// Makes the save fail at its last step, after the other tables have had their changes, to prove
// that all of them are undone together.
TEST_P(SettingsCore, AFailureWhileWritingStoresNothing)
{
    ValoriOpzioni v = opzioni->carica();
    // One change for each of the three tables written before the named settings, so that each can
    // show whether it was rolled back.
    v.testi[QStringLiteral("txtSiglaDDT")] = QStringLiteral("Q");
    v.testi[QStringLiteral("txtEtichTestoPredefinito")] = QStringLiteral("altro");
    v.colonne[0].nameInGrid = QStringLiteral("Numero");
    // The named settings, written last, are gone.
    db().catalog().dropTable(QStringLiteral("TConfig"));
    const auto esito = opzioni->salva(v);
    EXPECT_FALSE(esito.riuscito);
    EXPECT_FALSE(esito.messaggio.isEmpty());
    // The tables are read one by one because archivi() also selects from TConfig, which no longer
    // exists here.
    EXPECT_EQ(db().scalar(QStringLiteral("Select SiglaDDT From TImpostazioni")).toString(), QStringLiteral("B"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select TestoPredefinito From TImpostEtichette")).toString(), QStringLiteral("Lab d'Angelo"));
    // Order numbers start at 3, so the column at position 0 of the list, the one renamed above, is
    // the row with 3.
    EXPECT_EQ(db().scalar(QStringLiteral("Select NameInGrid From TColonneElenco Where OrderInGrid = 3")).toString(),
        QStringLiteral("Num"));
}

// The window's values are a snapshot that grows old while the window is open. An unchanged counter
// must not be written back from it, or numbers already issued elsewhere would be issued again.
TEST_P(SettingsCore, AJobCardSavedMeanwhileKeepsTheBarcodeCounterItAdvanced)
{
    ValoriOpzioni v = opzioni->carica();
    // The starting point of the race: the settings hold 41 while the other workstation is about to
    // take the stored counter to 42.
    ASSERT_EQ(v.testi.at(QStringLiteral("txtContatoreBarCode")), QStringLiteral("41"));

    // Another workstation saves a card with a new barcode while the settings are open.
    QTemporaryDir log;
    shared::impostaCartellaProgramma(log.path());
    // A separate connection plays the other workstation, so its writes reach the settings object
    // only through the database.
    auto altra = database().openAnother();
    const auto imp = jobcard::leggiImpostazioni(*altra);
    jobcard::DatiScheda d = jobcard::nuovaScheda(*altra, imp, QStringLiteral("Mario"), QDate(2026, 3, 10));
    const auto codice = jobcard::generaCodiceBarre(*altra, 0);
    ASSERT_TRUE(codice.codice);
    d.testi[QStringLiteral("txtCodBarre")] = codice.codice->codice;
    // The card carries both the printed code and the counter value it came from. The counter
    // travels as text in the tag of the same control.
    d.tag[QStringLiteral("txtCodBarre")] = QString::number(codice.codice->contatore);
    jobcard::SalvataggioScheda s(*altra, {}, QStringLiteral("Mario"));
    ASSERT_TRUE(s.salva(d, false, QDate(2026, 3, 10)).riuscito);
    const long long avanzato = altra->scalar(QStringLiteral("Select ContatoreBarCode From TImpostEtichette")).toInt();
    // Makes sure the counter really moved; otherwise the comparison after the save could succeed
    // without a race having taken place.
    ASSERT_EQ(avanzato, 42);
    // The transport documents issue one too.
    altra->execute(QStringLiteral("Update TImpostazioni Set UltNumDDT = 124"));

    v.testi[QStringLiteral("txtSiglaDDT")] = QStringLiteral("C");
    // The values still contain 41 and the transport number as loaded. Writing them back would turn
    // 42 into 41 and undo the 124.
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_EQ(db().scalar(QStringLiteral("Select ContatoreBarCode From TImpostEtichette")).toInt(), avanzato);
    EXPECT_EQ(db().scalar(QStringLiteral("Select UltNumDDT From TImpostazioni")).toInt(), 124);
    EXPECT_EQ(db().scalar(QStringLiteral("Select SiglaDDT From TImpostazioni")).toString(), QStringLiteral("C"));
}

// A counter edited here is written only if the stored one is still as loaded. Otherwise the save
// is refused as a whole, and the message gives the number now stored so that the user can decide
// again.
TEST_P(SettingsCore, ACounterChangedHereIsWrittenOnlyWhileNobodyMovedIt)
{
    ValoriOpzioni v = opzioni->carica();
    v.testi[QStringLiteral("txtUltNumDDT")] = QStringLiteral("500");
    v.testi[QStringLiteral("txtSiglaDDT")] = QStringLiteral("D");
    auto altra = database().openAnother();
    altra->execute(QStringLiteral("Update TImpostazioni Set UltNumDDT = 124"));
    // Taken after the other workstation's update, so that its 124 counts as the starting state and
    // only writes by the refused save would show.
    const auto prima = archivi();
    const auto esito = opzioni->salva(v);
    EXPECT_FALSE(esito.riuscito);
    EXPECT_TRUE(esito.messaggio.contains(QStringLiteral("Ultimo numero DDT emesso"))) << esito.messaggio.toStdString();
    EXPECT_TRUE(esito.messaggio.contains(QStringLiteral("124"))) << esito.messaggio.toStdString();
    EXPECT_EQ(archivi(), prima);

    // Reloaded, the change goes through.
    v = opzioni->carica();
    EXPECT_EQ(v.testi.at(QStringLiteral("txtUltNumDDT")), QStringLiteral("124"));
    v.testi[QStringLiteral("txtUltNumDDT")] = QStringLiteral("500");
    v.testi[QStringLiteral("txtContatoreBarCode")] = QStringLiteral("900");
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_EQ(db().scalar(QStringLiteral("Select UltNumDDT From TImpostazioni")).toInt(), 500);
    EXPECT_EQ(db().scalar(QStringLiteral("Select ContatoreBarCode From TImpostEtichette")).toInt(), 900);

    // The label counter the same way.
    v = opzioni->carica();
    v.testi[QStringLiteral("txtContatoreBarCode")] = QStringLiteral("901");
    altra->execute(QStringLiteral("Update TImpostEtichette Set ContatoreBarCode = 950"));
    const auto esitoEtichette = opzioni->salva(v);
    EXPECT_FALSE(esitoEtichette.riuscito);
    EXPECT_TRUE(esitoEtichette.messaggio.contains(QStringLiteral("Contatore codice a barre")));
    EXPECT_EQ(db().scalar(QStringLiteral("Select ContatoreBarCode From TImpostEtichette")).toInt(), 950);
}

// A database an older release wrote on SQLite may hold a transport number past the 32 bits
// of UltNumDDT; PostgreSQL never stores one.
TEST_P(SettingsCore, ACounterPastThirtyTwoBitsNeitherLocksTheSaveNorIsTouchedUnlessChanged)
{
    const QString oltre = QStringLiteral("Update TImpostazioni Set UltNumDDT = 99999999999");
    // Here the engine itself refuses the value, so there is nothing to load. The case checks just
    // that and ends.
    if (GetParam() != db::Engine::SQLite) {
        EXPECT_ANY_THROW(db().execute(oltre));
        return;
    }
    // Such a value went in before the engine checked the limits: the check is set aside for it.
    for (const auto& r : database().rows(QStringLiteral(
             "Select name From sqlite_master Where type = 'trigger' And tbl_name = 'TImpostazioni' And name Like 'limiti%'")))
        db().execute(QStringLiteral("Drop Trigger ") + r[0].toString());
    db().execute(oltre);
    ValoriOpzioni v = opzioni->carica();
    // The number must load in full. If it were cut to 32 bits, the box would show a different
    // number and an untouched counter would look changed.
    ASSERT_EQ(v.testi.at(QStringLiteral("txtUltNumDDT")), QStringLiteral("99999999999"));

    // Untouched: every other setting is saved and the counter stays as stored.
    v.testi[QStringLiteral("txtSiglaDDT")] = QStringLiteral("C");
    // The range is checked only for a counter that was edited; otherwise this one old number would
    // block the saving of every other setting.
    const auto intatto = opzioni->salva(v);
    ASSERT_TRUE(intatto.riuscito) << intatto.messaggio.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("Select SiglaDDT From TImpostazioni")).toString(), QStringLiteral("C"));
    EXPECT_EQ(db().scalar(QStringLiteral("Select UltNumDDT From TImpostazioni")).toInt(), 99999999999LL);

    // Typed back into range, it is written over the value as stored.
    v.testi[QStringLiteral("txtUltNumDDT")] = QStringLiteral("15");
    // The comparison with the stored counter has to work on the full 99999999999. With a shortened
    // value the save would believe that somebody else had moved it, and refuse.
    const auto cambiato = opzioni->salva(v);
    ASSERT_TRUE(cambiato.riuscito) << cambiato.messaggio.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("Select UltNumDDT From TImpostazioni")).toInt(), 15);

    // A number past the range typed in is refused, nothing written.
    rifiutato(opzioni->carica(), "txtUltNumDDT", "2147483648", "Ultimo numero DDT emesso");
}

// Follows a new column order from the settings to the job list: first the stored rows, then the
// select list built from them, and finally the query that uses it.
TEST_P(SettingsCore, TheJobListShowsTheColumnsInTheOrderAndWithTheHeadingsStored)
{
    ValoriOpzioni v = opzioni->carica();
    // The swaps below reach position 2, so fewer than three columns must stop the case here.
    ASSERT_GE(v.colonne.size(), 3u);
    // The third column first, renamed with an apostrophe; the first one hidden.
    std::swap(v.colonne[2], v.colonne[1]);
    std::swap(v.colonne[1], v.colonne[0]);
    // The apostrophe would end an SQL text literal if the heading were pasted into a statement.
    // The space matters as well: in the select list it turns into an underscore, giving
    // Data_d'uscita.
    v.colonne[0].nameInGrid = QStringLiteral("Data d'uscita");
    v.colonne[0].visible = true;
    v.colonne[1].visible = false;
    ASSERT_TRUE(opzioni->salva(v).riuscito);

    const auto righe
        = database().rows(QStringLiteral("Select FieldName, NameInGrid, OrderInGrid From TColonneElenco Order By OrderInGrid"));
    ASSERT_EQ(righe.size(), v.colonne.size());
    for (std::size_t i = 0; i < righe.size(); ++i) {
        EXPECT_EQ(righe[i][0].toString(), v.colonne[i].fieldName);
        // The position in the list decides the stored order, beginning with 3: the return date at
        // position 0 gets 3, the job number 4 and the entry date 5.
        EXPECT_EQ(righe[i][2].toInt(), (long long)i + 3);
    }
    EXPECT_EQ(righe[0][1].toString(), QStringLiteral("Data d'uscita"));

    const joblist::ColonneElenco c = joblist::leggiColonneElenco(db());
    EXPECT_TRUE(
        c.strCampiElenco.startsWith(QStringLiteral(",TApparecchi.DataRiconsegna as [Data_d'uscita],"
                                                   "TApparecchi.NumeroScheda as [Num],TApparecchi.DataIngresso as [Ingresso]")))
        << c.strCampiElenco.toStdString();
    // The list's column numbers are those same order values, so the job number is now 4. It is
    // also the column hidden above, hence the 4 at the head of the hidden ones.
    EXPECT_EQ(c.ColNumeroScheda, 4);
    EXPECT_EQ(c.ColDataIngresso, 5);
    EXPECT_EQ(c.nascoste().front(), 4);
    // The list's own query runs with them.
    joblist::FiltriElenco filtri;
    filtri.dataIngressoDal = filtri.dataRiconsegnaDal = filtri.dataRipDal = QStringLiteral("01/01/2020");
    filtri.dataIngressoAl = filtri.dataRiconsegnaAl = filtri.dataRipAl = QStringLiteral("31/12/2030");
    joblist::ContestoElenco contesto;
    // A fixed moment keeps the query independent of the day the test runs.
    contesto.adesso = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    const joblist::QueryElenco q = joblist::QueryElencoSchede(filtri, contesto).componi(c.strCampiElenco);
    auto rs = db().openRecordset(q.sql(), db::CursorType::Static, q.valori());
    ASSERT_GE(rs->fieldCount(), 5);
    // Recordset fields count from 0 and the first configurable column is field 2, one less than
    // its order number 3. The engine must return the heading with its apostrophe unchanged.
    EXPECT_EQ(rs->fieldInfo(2).name, QStringLiteral("Data_d'uscita"));
    EXPECT_EQ(rs->fieldInfo(3).name, QStringLiteral("Num"));
}

// Goes through what can happen to a chosen file: one that is no picture, a name already taken by
// other data, a copy that succeeds, a file already in the program folder, and no file at all.
TEST_P(SettingsCore, APictureFromAnotherFolderIsCopiedOnlyWhenItIsOne)
{
    QTemporaryDir altrove;
    const QString nuovo = altrove.filePath(QStringLiteral("nuovo.png"));
    ASSERT_TRUE(immagine(nuovo, Qt::blue));
    // Has the extension of a picture but holds plain text, so a check of the name alone would let
    // it through.
    const QString testo = altrove.filePath(QStringLiteral("nota.png"));
    {
        // The inner block closes the file, and so flushes it, before the save reads it.
        QFile f(testo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("non sono una figura");
    }
    ValoriOpzioni v = opzioni->carica();
    const auto prima = archivi();

    v.fileLogo = testo;
    auto esito = opzioni->salva(v);
    EXPECT_FALSE(esito.riuscito);
    EXPECT_TRUE(esito.messaggio.contains(QStringLiteral("non è un'immagine"))) << esito.messaggio.toStdString();
    // The refusal must come before the copy: nothing may be left in the program folder either.
    EXPECT_FALSE(QFile::exists(cartella + QStringLiteral("/nota.png")));
    EXPECT_EQ(archivi(), prima);

    // A picture never replaces a file of the program folder that is not one.
    database().install().writeFile(QStringLiteral("nuovo.png"), "dati del programma");
    v.fileLogo = nuovo;
    esito = opzioni->salva(v);
    EXPECT_FALSE(esito.riuscito);
    QFile esistente(cartella + QStringLiteral("/nuovo.png"));
    ASSERT_TRUE(esistente.open(QIODevice::ReadOnly));
    EXPECT_EQ(esistente.readAll(), "dati del programma");
    // Windows does not remove a file that is still open, so it is closed before the removal below.
    esistente.close();
    EXPECT_EQ(archivi(), prima);

    ASSERT_TRUE(QFile::remove(cartella + QStringLiteral("/nuovo.png")));
    // The logo still points to the same picture, so one save gets the same source twice. The copy
    // made for one must not stop the other as a name already taken.
    v.fileIntestazioneDDT = nuovo;
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_TRUE(eImmagine(cartella + QStringLiteral("/nuovo.png")));
    EXPECT_EQ(db().scalar(QStringLiteral("Select FileLogo From TImpostazioni")).toString(), QStringLiteral("nuovo.png"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select FileIntestazioneDDT From TImpostazioni")).toString(), QStringLiteral("nuovo.png"));

    // The program folder's own file is stored by name; an empty text stores no picture.
    v = opzioni->carica();
    EXPECT_EQ(v.fileLogo, QStringLiteral("nuovo.png"));
    // A full path into the program folder is cut down to the bare name, so the database does not
    // depend on where the program is installed.
    v.fileLogo = cartella + QStringLiteral("/logo.png");
    v.fileIntestazioneDDT.clear();
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_EQ(db().scalar(QStringLiteral("Select FileLogo From TImpostazioni")).toString(), QStringLiteral("logo.png"));
    EXPECT_EQ(db().scalar(QStringLiteral("Select FileIntestazioneDDT From TImpostazioni")).toString(), QString());
}

// Covers state numbers that match no entry in the list, on loading and on saving. The two fields
// differ: the default state falls back to the first entry, while the return state keeps its number
// and shows no description.
TEST_P(SettingsCore, DefaultStateAndTheReturnStateFromTheLists)
{
    db().execute(QStringLiteral("Update TImpostazioni Set ID_StatoRipPredefinito = 0, ID_StatoPerRiconsegna = 99"));
    ValoriOpzioni v = opzioni->carica();
    ASSERT_FALSE(v.stati.empty());
    EXPECT_EQ(v.statoRipPredefinito, v.stati.front().voce());
    EXPECT_EQ(v.idStatoPerRiconsegna, QStringLiteral("99"));
    EXPECT_EQ(v.statoPerRiconsegna, QString());

    // A text that does not start with a number stands for no state and is stored as 0. It is not
    // treated as an error.
    v.statoRipPredefinito = QStringLiteral("senza numero");
    v.idStatoPerRiconsegna = QStringLiteral("0");
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_EQ(db().scalar(QStringLiteral("Select ID_StatoRipPredefinito From TImpostazioni")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("Select ID_StatoPerRiconsegna From TImpostazioni")).toInt(), 0);
    // The last entry of the list differs from the fallback to the first, so a save that ignored
    // the choice would be noticed.
    v.statoRipPredefinito = v.stati.back().voce();
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_EQ(db().scalar(QStringLiteral("Select ID_StatoRipPredefinito From TImpostazioni")).toInt(), v.stati.back().id);
}

// An empty label width is refused when the label row exists. Without the row those boxes have
// nowhere to be stored, so the save must skip them, neither refusing them nor adding a row.
TEST_P(SettingsCore, WithoutALabelRowTheLabelSettingsStayEmptyAndTheRestIsSaved)
{
    db().execute(QStringLiteral("Delete From TImpostEtichette"));
    // A named setting with an empty value counts as off. The save then writes it out as "0", which
    // the last check expects.
    shared::ScriviSetting(QStringLiteral("SincroOrdiniWeb"), QString(), db());
    ValoriOpzioni v = opzioni->carica();
    EXPECT_FALSE(v.etichette);
    EXPECT_EQ(v.testi.at(QStringLiteral("txtContatoreBarCode")), QString());
    EXPECT_EQ(v.testi.at(QStringLiteral("txtEtichLarghezza")), QString());
    EXPECT_FALSE(v.spunte.at(QStringLiteral("chkSincroOrdiniWeb")));
    v.testi[QStringLiteral("txtSiglaDDT")] = QStringLiteral("E");
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TImpostEtichette")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("Select SiglaDDT From TImpostazioni")).toString(), QStringLiteral("E"));
    EXPECT_EQ(shared::LeggiSetting(QStringLiteral("SincroOrdiniWeb"), db()), QStringLiteral("0"));
}

// A sealed text from another key cannot be shown, so its box is empty just as if no password were
// stored. An empty box must then leave the column alone, or any save would destroy a secret that
// the right key can still open.
TEST_P(SettingsCore, ASecretThatDoesNotOpenStaysAsStoredWhileItsBoxIsEmpty)
{
    // A second store with its own key file produces a sealed text that the fixture's store cannot
    // open.
    const os::SecretStore altra(cartella + QStringLiteral("/altra.key"));
    const QString sigillata = altra.seal(QStringLiteral("di un'altra chiave"));
    db().execute(QStringLiteral("Update TImpostazioni Set smsPassword = ?"), {Value(sigillata)});
    ValoriOpzioni v = opzioni->carica();
    EXPECT_EQ(v.testi.at(QStringLiteral("txtsmsPassword")), QString());
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    // Compared byte for byte with the sealed text: sealing an empty password again would also give
    // an empty box, but another column value.
    EXPECT_EQ(db().scalar(QStringLiteral("Select smsPassword From TImpostazioni")).toString(), sigillata);
    v.testi[QStringLiteral("txtsmsPassword")] = QStringLiteral("nuova");
    ASSERT_TRUE(opzioni->salva(v).riuscito);
    // The typed password must have been sealed with the program's own key, so it is opened with
    // the fixture's store and not compared as stored text.
    EXPECT_EQ(
        segreti->open(db().scalar(QStringLiteral("Select smsPassword From TImpostazioni")).toString()), QStringLiteral("nuova"));
}

// CambiaPasswordMaster checks the old password against the stored form its caller passes in. The
// caller must therefore take over the memorizzata returned by a successful change, or the next one
// would still be checked against the old password.
TEST_P(SettingsCore, TheMasterPasswordChangesInTheLoginsFormAndAsksForTheNewOneNext)
{
    frame::ImpostaPasswordMaster(db(), QStringLiteral("Vecchia1"));
    const QString memorizzata = opzioni->carica().passwordMaster;

    // Only the case of the first letter is wrong, and the new password and its confirmation agree,
    // so the refusal can come only from the comparison with the old one.
    auto e = CambiaPasswordMaster(db(), memorizzata, QStringLiteral("vecchia1"), QStringLiteral("N"), QStringLiteral("N"));
    EXPECT_FALSE(e.cambiata);
    EXPECT_EQ(e.messaggio, QStringLiteral("La vecchia password indicata non corrisponde"));
    EXPECT_EQ(e.titolo, QStringLiteral("Attenzione"));
    e = CambiaPasswordMaster(db(), memorizzata, QStringLiteral("Vecchia1"), QStringLiteral("N"), QStringLiteral("M"));
    EXPECT_EQ(e.messaggio, QStringLiteral("La nuova password non coincide con quella di conferma."));
    // After two refusals the old password must still be valid, so neither attempt may have written
    // anything.
    EXPECT_TRUE(frame::VerificaPasswordMaster(db(), QStringLiteral("Vecchia1")));

    // The apostrophe checks that the new password reaches the database intact, as with the column
    // heading above.
    e = CambiaPasswordMaster(db(), memorizzata, QStringLiteral("Vecchia1"), QStringLiteral("Nuova'2"), QStringLiteral("Nuova'2"));
    ASSERT_TRUE(e.cambiata);
    EXPECT_EQ(e.messaggio, QStringLiteral("Password cambiata"));
    EXPECT_EQ(e.titolo, QStringLiteral("Fine"));
    EXPECT_TRUE(frame::isPasswordHash(e.memorizzata));
    EXPECT_TRUE(frame::VerificaPasswordMaster(db(), QStringLiteral("Nuova'2")));
    EXPECT_FALSE(frame::VerificaPasswordMaster(db(), QStringLiteral("Vecchia1")));
    // The next change asks for the password just set.
    EXPECT_FALSE(CambiaPasswordMaster(db(), e.memorizzata, QStringLiteral("Vecchia1"), QString(), QString()).cambiata);
    // An empty new password is allowed. What is stored then is an empty text and not a hash of
    // one, and the check accepts an empty password afterwards.
    const auto vuota = CambiaPasswordMaster(db(), e.memorizzata, QStringLiteral("Nuova'2"), QString(), QString());
    ASSERT_TRUE(vuota.cambiata);
    EXPECT_EQ(vuota.memorizzata, QString());
    EXPECT_TRUE(frame::VerificaPasswordMaster(db(), QString()));
    // The settings' save leaves it alone.
    frame::ImpostaPasswordMaster(db(), QStringLiteral("Terza"));
    ASSERT_TRUE(opzioni->salva(opzioni->carica()).riuscito);
    EXPECT_TRUE(frame::VerificaPasswordMaster(db(), QStringLiteral("Terza")));
}

// GoogleTest runs each TEST_P of the fixture once for every engine in this list, with the engine
// in the test's name. Without this line none of them would run.
INSTANTIATE_TEST_SUITE_P(Engines, SettingsCore, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// A file is offered by the keyword in its name, whatever its case, under the part before its first
// point: ACCETTAZIONE.Grande.exe becomes ACCETTAZIONE. A name with both keywords appears in both
// lists, and altro.txt in neither.
TEST(SettingsModules, ListsOfferTheFilesByKeywordUpToTheirFirstPoint)
{
    test::TempInstall install;
    for (const char* f :
        {"Modulo_Accettazione1", "ACCETTAZIONE.Grande.exe", "Accettazione_E_Riconsegna.bin", "Modulo_Riconsegna1", "altro.txt"})
        install.writeFile(QStringLiteral("SP/ModuliStampaRicevute/") + QString::fromLatin1(f), "x");
    const ModuliRicevute m = CaricaModuliRicevute(install.root());
    // Sorted copies, so the case does not depend on the order in which the folder is read. The
    // sort is case sensitive and puts ACCETTAZIONE before Accettazione_E_Riconsegna.
    QStringList accettazione = m.accettazione, riconsegna = m.riconsegna;
    accettazione.sort();
    riconsegna.sort();
    EXPECT_EQ(accettazione,
        (QStringList{QStringLiteral("ACCETTAZIONE"), QStringLiteral("Accettazione_E_Riconsegna"),
            QStringLiteral("Modulo_Accettazione1")}));
    EXPECT_EQ(riconsegna, (QStringList{QStringLiteral("Accettazione_E_Riconsegna"), QStringLiteral("Modulo_Riconsegna1")}));
    // A missing folder gives an empty list and no error.
    const ModuliRicevute nessuno = CaricaModuliRicevute(install.path(QStringLiteral("manca")));
    EXPECT_TRUE(nessuno.accettazione.isEmpty());
}

TEST(SettingsRules, NoticeAndEmptyHeading)
{
    EXPECT_EQ(AvvisoControlloOnLine(true, QString()), QStringLiteral("Controlla lo Stato di Riparazione su "));
    EXPECT_EQ(AvvisoControlloOnLine(true, QStringLiteral("https://x.example")),
        QStringLiteral("Controlla lo Stato di Riparazione su https://x.example"));
    EXPECT_EQ(AvvisoControlloOnLine(false, QStringLiteral("https://x.example")), QString());
    // The name given to an empty heading ends in the seconds since midnight: 12 x 3600 + 34 x 60 +
    // 56 = 45296. The next line shows that fractions are rounded and not cut, as 1.6 seconds give
    // 2.
    EXPECT_EQ(NomeColonnaVuota(QTime(12, 34, 56)), QStringLiteral("Nome_45296"));
    EXPECT_EQ(NomeColonnaVuota(QTime(0, 0, 1, 600)), QStringLiteral("Nome_2"));
}

// Points both SMS gateways to one local server, so each test sets the reply and can look at the
// request that was sent. No outside service is contacted.
class SettingsCredits : public ::testing::Test {
protected:
    sms::ConfigurazioneGateway verso() const
    {
        sms::ConfigurazioneGateway c;
        c.indirizzoClickatell = g.indirizzo();
        c.indirizzoInfoBip = g.indirizzo();
        // Limits the wait to 5 seconds for connecting and 10 in all, so a gateway that does not
        // answer fails the test instead of hanging it.
        c.http.timeoutConnessioneMs = 5000;
        c.http.timeoutTotaleMs = 10000;
        return c;
    }
    fx::test::ServerHttpDiProva g;
    test::AvvisiDiProva avvisi;
};

TEST_F(SettingsCredits, CaptionsFromTheGatewaysAnswers)
{
    const sms::InternetSms gateway(verso(), avvisi);
    // The replies use a decimal point and the captions a comma. An ERR reply is shown as zero
    // credit and is not thrown as an error.
    const std::pair<const char*, const char*> clickatell[] = {
        {"Credit: 12.5", "Crediti: 12,5 (8 sms circa)"},
        {"Credit: 0", "Crediti: 0 (0 sms circa)"},
        {"ERR: 001, Authentication failed", "Crediti: 0 (0 sms circa)"},
        {"Credit: 2.25", "Crediti: 2,25 (2 sms circa)"},
    };
    for (const auto& [risposta, didascalia] : clickatell) {
        g.rispondi("/http/getbalance", {200, risposta});
        EXPECT_EQ(CreditiClickatell(gateway, QStringLiteral("77"), QStringLiteral("mario"), QStringLiteral("se'greto")),
            QString::fromUtf8(didascalia))
            << risposta;
    }
    // The body is form encoded, so the apostrophe in the password must arrive as %27. Characters
    // such as & would otherwise break up the fields.
    EXPECT_EQ(g.richieste().back().corpo, "api_id=77&user=mario&password=se%27greto");

    // A zero balance gives -1, so the caption is not held at zero. A balance with decimals still
    // ends in a whole number of messages: 73.5 gives 10.
    const std::pair<const char*, const char*> infobip[] = {
        {R"({"balance": 70})", "SMS Disponibili: 9"},
        {R"({"balance": 0})", "SMS Disponibili: -1"},
        {R"({"balance": 73.5})", "SMS Disponibili: 10"},
    };
    for (const auto& [risposta, didascalia] : infobip) {
        g.rispondi("/account/1/balance", {200, risposta});
        EXPECT_EQ(CreditiInfoBip(gateway, QStringLiteral("user"), QStringLiteral("pass")), QString::fromUtf8(didascalia))
            << risposta;
    }
    // HTTP Basic authentication sends the user name and password joined by a colon in Base64, so
    // the header is checked in that form.
    EXPECT_EQ(g.richieste().back().intestazione("Authorization"), "Basic dXNlcjpwYXNz");
    // The result is handed back as a caption alone; none of the calls above may raise a notice of
    // its own, not even the one answered with ERR.
    EXPECT_TRUE(avvisi.messaggi.empty());
}

// Separates failures from a zero balance: text where the amount should be, or no connection, must
// throw, so the caller cannot mistake either for a credit of 0.
TEST_F(SettingsCredits, ACreditThatIsNoNumberOrAGatewayOutOfReachThrows)
{
    const sms::InternetSms gateway(verso(), avvisi);
    g.rispondi("/http/getbalance", {200, "Credit: molto"});
    EXPECT_THROW(CreditiClickatell(gateway, QStringLiteral("1"), QStringLiteral("u"), QStringLiteral("p")), Error);

    sms::ConfigurazioneGateway spento = verso();
    {
        // The server lives only inside this block. Once it is destroyed its address is a real
        // local one with nobody listening, which makes the connection fail without relying on an
        // outside host.
        fx::test::ServerHttpDiProva chiuso;
        spento.indirizzoClickatell = chiuso.indirizzo();
        spento.indirizzoInfoBip = chiuso.indirizzo();
    }
    const sms::InternetSms irraggiungibile(spento, avvisi);
    EXPECT_THROW(CreditiClickatell(irraggiungibile, QStringLiteral("1"), QStringLiteral("u"), QStringLiteral("p")), Error);
    EXPECT_THROW(CreditiInfoBip(irraggiungibile, QStringLiteral("u"), QStringLiteral("p")), Error);
}

} // namespace
