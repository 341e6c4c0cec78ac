// The transport documents' logic on both engines: the list, the delete, the numbering, the
// lines filled from job cards, the save with what it writes on the cards, and two
// workstations saving outgoing documents at once.
#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "testsupport/SchemaTest.h"
#include "transport_documents/Elenco.h"
#include "transport_documents/Riepilogo.h"
#include "transport_documents/Righe.h"
#include "transport_documents/Salvataggio.h"

#include <QDate>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace fx;
using namespace fx::bolle;

namespace {

// A card with every field a composed line draws on. The extra text is appended to the model, so a
// test sets the length of the whole description by the number of characters it passes. The repair
// description holds a line break on purpose, to show which way of filling a line flattens it.
DatiScheda scheda(const QString& descrizioneExtra = QString())
{
    DatiScheda s;
    s.id = 7;
    s.numeroScheda = QStringLiteral("12");
    s.modello = QStringLiteral("3310") + descrizioneExtra;
    s.serialNumber = QStringLiteral("SN1");
    s.serialNumber2 = QStringLiteral("SN2");
    s.rifDocRic = QStringLiteral("RIC9");
    s.marca = QStringLiteral("Nokia");
    s.tipoApparecchio = QStringLiteral("Cellulare");
    s.descrizioneRiparazione = QStringLiteral("Cambio\r\nvetro");
    s.difettoSegnalato = QStringLiteral("Schermo rotto");
    return s;
}

// --- Composing a line, without a database --------------------------------------------

TEST(ComposizioneRiga, TheDescriptionSplitsAtOneHundredCharacters)
{
    // "SN1 SN2 Nokia 3310 [12] " is 24 characters; the model pads it to the length wanted.
    const int base = 24;
    // One composition and what it must give. When ricorda is expected, the repair description and
    // the defect are checked as well; otherwise they are not looked at.
    struct Caso {
        const char* nome;
        int lunghezza; // the whole description
        OpzioniRiga opzioni;
        QString ricambi;
        QString descrizione;
        QString seguito;
        QString qta;
        bool ricorda;
    };
    // The closing " [12] " counts towards the length: 18 characters of serials, brand and model,
    // 76 of padding and 6 for the number make exactly 100.
    const QString cento = QStringLiteral("SN1 SN2 Nokia 3310") + QString(100 - base, u'x') + QStringLiteral(" [12] ");
    const QString duecentocinquanta = QStringLiteral("SN1 SN2 Nokia 3310") + QString(250 - base, u'y') + QStringLiteral(" [12] ");
    // At exactly 100 characters nothing is carried over; at 250 the first 100 stay and the other
    // 150 go whole into seguito, not cut again. The second option puts the appliance type before
    // the brand. The first replaces the line with serial, reference and spare parts, and the
    // quantity becomes the number of parts: 3 for "A1, B2, C3", 0 for none.
    const Caso casi[] = {
        {"corta", base, {}, {}, QStringLiteral("SN1 SN2 Nokia 3310 [12] "), {}, QStringLiteral("1"), true},
        {"cento", 100, {}, {}, cento, {}, QStringLiteral("1"), true},
        {"duecentocinquanta", 250, {}, {}, duecentocinquanta.left(100), duecentocinquanta.mid(100), QStringLiteral("1"), true},
        {"tipo", base, {false, true}, {}, QStringLiteral("SN1 SN2 Cellulare Nokia 3310 [12] "), {}, QStringLiteral("1"), true},
        {"ricambi", base, {true, false}, QStringLiteral("A1, B2, C3"), QStringLiteral("SN: SN1 - Rif: RIC9 - A1, B2, C3"), {},
            QStringLiteral("3"), false},
        {"senza ricambi", base, {true, false}, {}, QStringLiteral("SN: SN1 - Rif: RIC9 - "), {}, QStringLiteral("0"), false},
    };
    for (const Caso& c : casi) {
        // The padding repeats the letter used in the expected text: x for the 100 character case,
        // y for 250. With lunghezza equal to base it is empty, and the model stays "3310".
        const RigaCompilata r
            = compilaDaNumero(scheda(QString(c.lunghezza - base, c.lunghezza == 100 ? u'x' : u'y')), c.ricambi, {}, c.opzioni);
        EXPECT_EQ(r.numScheda, "12") << c.nome;
        EXPECT_EQ(r.matricola, "SN1") << c.nome;
        EXPECT_EQ(r.descrizione, c.descrizione) << c.nome;
        EXPECT_EQ(r.seguito, c.seguito) << c.nome;
        EXPECT_EQ(r.qta, c.qta) << c.nome;
        EXPECT_EQ(r.ricorda, c.ricorda) << c.nome;
        if (c.ricorda) {
            // Typed by number, the repair description becomes one line of text.
            EXPECT_EQ(r.descrRiparazione, "Cambio vetro") << c.nome;
            EXPECT_EQ(r.difettoSegnalato, "Schermo rotto") << c.nome;
        }
    }
}

// The other way of filling a line: the serial stays as typed, "sn1" and not the card's "SN1", the
// reference text is appended, and nothing is split off. The model padded by 106 makes 24 + 106 =
// 130 characters before the reference. The option that listed the spare parts in the test above
// changes nothing here, and the repair text keeps its line break.
TEST(ComposizioneRiga, TypedBySerialTheLineKeepsTheSerialAndTheWholeDescription)
{
    const RigaCompilata r = compilaDaSeriale(
        scheda(QString(106, u'z')), QStringLiteral("sn1"), QStringLiteral("rif. 4 del 01/02/2024"), {true, false});
    EXPECT_EQ(r.matricola, "sn1");
    EXPECT_EQ(r.descrizione.size(), 130 + QStringLiteral("rif. 4 del 01/02/2024").size());
    EXPECT_TRUE(r.descrizione.endsWith(QStringLiteral("[12] rif. 4 del 01/02/2024")));
    EXPECT_TRUE(r.seguito.isEmpty());
    EXPECT_EQ(r.qta, "1");
    EXPECT_EQ(r.descrRiparazione, "Cambio\r\nvetro");
}

// The number of rows is length / 100 + 1 in whole numbers: 0 and 3 characters give one row, 150
// give two, and exactly 100 also give two, the second one empty. An empty text therefore still
// yields a row.
TEST(ComposizioneRiga, RepairRowsAreLengthOverOneHundredPlusOne)
{
    EXPECT_EQ(righeRiparazione(QString()), QStringList({QString()}));
    EXPECT_EQ(righeRiparazione(QStringLiteral("abc")), QStringList({QStringLiteral("abc")}));
    EXPECT_EQ(righeRiparazione(QString(100, u'a')), QStringList({QString(100, u'a'), QString()}));
    EXPECT_EQ(righeRiparazione(QString(100, u'a') + QString(50, u'b')), QStringList({QString(100, u'a'), QString(50, u'b')}));
}

// With id 0, a document not stored yet, a number is proposed in both cases tried. A stored one, id
// 5, gets a new proposal just when its direction differs from the one before.
TEST(Numerazione, AStoredDocumentKeepsItsNumberUnlessTheDirectionChanges)
{
    const struct {
        long long id;
        const char* prima;
        const char* dopo;
        bool ripropone;
    } casi[] = {{0, "U", "U", true}, {0, "", "E", true}, {5, "U", "U", false}, {5, "U", "E", true}, {5, "E", "U", true},
        {5, "E", "E", false}};
    for (const auto& c : casi)
        EXPECT_EQ(riproponeNumero(c.id, QString::fromLatin1(c.prima), QString::fromLatin1(c.dopo)), c.ripropone)
            << c.id << c.prima << c.dopo;
}

// Dates are read day first, so 1/2/2024 is the first of February. Prefix and number travel as
// parameters, which is why O'1 needs no escaping, and a prefix of one blank is a condition like
// another, not an empty field. The centre's id is written into the SQL itself, so the parameters
// stay four.
TEST(Elenco, TheConditionsQuoteTheTypedTextsAsTyped)
{
    FiltroElenco f;
    f.dal = QStringLiteral("1/2/2024");
    f.al = QStringLiteral("31/12/2024");
    EXPECT_EQ(condizioniElenco(f).sql, "DataDoc >= ? and DataDoc <= ?");
    EXPECT_EQ(condizioniElenco(f).params, (Params{QDate(2024, 2, 1), QDate(2024, 12, 31)}));
    f.sigla = QStringLiteral(" ");
    f.num = QStringLiteral("O'1");
    f.idCentroAss = QStringLiteral("3");
    EXPECT_EQ(
        condizioniElenco(f).sql, "DataDoc >= ? and DataDoc <= ? and Sigla = ? and Num = ? and TDocTrasporto.ID_CentroAss = 3");
    EXPECT_EQ(condizioniElenco(f).params, (Params{QDate(2024, 2, 1), QDate(2024, 12, 31), " ", "O'1"}));
    EXPECT_TRUE(sqlElenco(f).sql.endsWith(QStringLiteral(" Order By DataDoc DESC, TDocTrasporto.ID DESC")));
    // February has no 31st: the date is refused with an exception, neither rolled over into March
    // nor left out of the conditions.
    f.al = QStringLiteral("31/02/2024");
    EXPECT_THROW(condizioniElenco(f), ComError);
}

// --- On the database -----------------------------------------------------------------

class Bolle : public test::SchemaTest {
protected:
    // Seeds what the cards and documents below refer to. A fatal failure in the base class returns
    // from its own SetUp without stopping this one, hence the check before the database is
    // touched.
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        // The codes 3 for the brand, 2 for the type and 1 for the principal are the ones card()
        // writes into every card; changing one here breaks the composed descriptions.
        db().execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (3, 'Nokia')"));
        db().execute(QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (2, 'Cellulare')"));
        alfa_ = db().insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (1, 'Alfa Srl')"));
        nord_ = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')"));
        sud_ = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Sud')"));
        // With the counter at 14 the next number is 15, the one testata() carries. State 4 differs
        // from the 1 a card starts with, so a test can tell whether the save changed it.
        db().execute(QStringLiteral("Update TImpostazioni Set SiglaDDT = 'R', UltNumDDT = 14, ID_StatoPerRiconsegna = 4"));
    }

    // Inserts a card and returns its ID, which is not the card number that lines and colonna()
    // use. The card starts not returned, in state 1 and with its four document references at 0, so
    // a reference other than 0 was written by the code under test.
    long long card(int numero, const QString& seriale, long long centro = 0, const QDate& ingresso = QDate::currentDate())
    {
        return db().insertGetId(
            QStringLiteral("Insert Into TApparecchi (NumeroScheda, SerialNumber, Modello, Cod_Marca, "
                           "Cod_TipoApparecchio, Cod_Committente, ID_CentroAss, DataIngresso, isRiconsegnato, "
                           "ID_UltDDTUscita, ID_UltDDTEntrata, ID_UltDDTUscitaComm, ID_UltDDTEntrataComm, "
                           "ID_StatoRip, DescrizioneRiparazione, DifettoSegnalato) "
                           "Values (?, ?, 'M', 3, 2, 1, ?, ?, False, 0, 0, 0, 0, 1, 'Cambio vetro', 'Rotto')"),
            {Value(numero), Value(seriale), Value(centro), Value(ingresso)});
    }

    // A header ready to be saved once it has a recipient: with both ids left at 0 the save answers
    // CampiMancanti. The reason follows the direction, 1 for outgoing and 2 for incoming. The
    // transport starts on 11/03, a day after the document's date, so a test can see which of the
    // two dates was used.
    TestataDDT testata(const char* tipo = "U", long long centro = 0, long long committente = 0)
    {
        TestataDDT t;
        t.dataDoc = QStringLiteral("10/03/2024");
        t.dataReg = QStringLiteral("10/03/2024");
        t.idCausale = QString::fromLatin1(QLatin1String(tipo) == QLatin1String("U") ? "1" : "2");
        t.tipoMovim = QString::fromLatin1(tipo);
        t.sigla = QStringLiteral("R");
        t.num = QStringLiteral("15");
        t.idCentroAss = QString::number(centro);
        t.idCommittente = QString::number(committente);
        t.numColli = QStringLiteral("1");
        t.dataOraInizio = QStringLiteral("11/03/2024 09.30");
        t.causaleTrasporto = QStringLiteral("Riparazione");
        return t;
    }

    // Reads one column of the card with that number. The column's name goes into the SQL as it is,
    // so it has to be a literal of the test, and a number must stand on a single card for the
    // answer to be certain.
    Value colonna(const char* col, int numero)
    {
        return db().scalar(
            QStringLiteral("Select %1 From TApparecchi Where NumeroScheda = ?").arg(QString::fromLatin1(col)), {Value(numero)});
    }
    long long conta(const QString& sql) { return db().scalar(sql).toInt(); }
    long long ultNum() { return conta(QStringLiteral("Select UltNumDDT From TImpostazioni")); }

    long long alfa_ = 0, nord_ = 0, sud_ = 0;
};

// The counter stands at 14 and the prefix is R, so an outgoing document is offered R and 15. An
// incoming one is offered two empty texts.
TEST_P(Bolle, TheProposalIsThePrefixAndTheNextNumberOfOutgoingDocumentsOnly)
{
    const NumeroProposto u = proponiNumero(db(), QStringLiteral("U"));
    EXPECT_EQ(u.sigla, "R");
    EXPECT_EQ(u.num, "15");
    const NumeroProposto e = proponiNumero(db(), QStringLiteral("E"));
    EXPECT_TRUE(e.sigla.isEmpty());
    EXPECT_TRUE(e.num.isEmpty());
}

// Refusals come back in two ways: a missing recipient or reason as a result with a message, a date
// that cannot be read as a ComError. The counts at the end cover all four attempts, so a write by
// one of them is seen there.
TEST_P(Bolle, ACheckRefusesWithoutWritingAnything)
{
    card(12, QStringLiteral("SN12"));
    const std::vector<RigaDDT> righe{
        {QStringLiteral("12"), QStringLiteral("SN12"), QStringLiteral("Nokia"), QStringLiteral("1")}};
    TestataDDT senzaDestinatario = testata();
    EXPECT_EQ(salvaDocumento(db(), senzaDestinatario, righe, 0).esito, Esito::CampiMancanti);
    TestataDDT senzaCausale = testata("U", nord_);
    senzaCausale.idCausale = QStringLiteral("0");
    const EsitoSalvataggio e = salvaDocumento(db(), senzaCausale, righe, 0);
    EXPECT_EQ(e.esito, Esito::CampiMancanti);
    EXPECT_EQ(e.messaggio(), "Compilare tutti i campi necessari.");
    TestataDDT dataErrata = testata("U", nord_);
    dataErrata.dataDoc = QStringLiteral("31/02/2024");
    EXPECT_THROW(salvaDocumento(db(), dataErrata, righe, 0), ComError);
    // The start of transport is free text until the cards are to be returned with the document;
    // then it becomes their return date, and "domani" cannot be one.
    TestataDDT inizioErrato = testata("U", nord_);
    inizioErrato.aggiornaSchedaXUscita = true;
    inizioErrato.dataOraInizio = QStringLiteral("domani");
    EXPECT_THROW(salvaDocumento(db(), inizioErrato, righe, 0), ComError);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 0);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasportoRighe")), 0);
    EXPECT_EQ(colonna("ID_UltDDTUscita", 12).toInt(), 0);
}

// A number is taken by an outgoing document within the year of its date. So 15 can be stored in
// 2023 and again in 2024, but not twice in 2024.
TEST_P(Bolle, AnOutgoingNumberIsUsedOncePerYear)
{
    // Saves a document without lines, so that nothing but date, direction and number can decide
    // the outcome. An id other than 0 saves that stored document again.
    auto salva = [&](const char* data, const char* tipo, const char* num, long long id = 0) {
        TestataDDT t = testata(tipo, nord_);
        t.dataDoc = QString::fromLatin1(data);
        t.num = QString::fromLatin1(num);
        return salvaDocumento(db(), t, {}, id);
    };
    EXPECT_EQ(salva("05/05/2023", "U", "15").esito, Esito::Salvato);
    const EsitoSalvataggio nel2024 = salva("10/03/2024", "U", "15");
    EXPECT_EQ(nel2024.esito, Esito::Salvato);
    const EsitoSalvataggio doppio = salva("12/12/2024", "U", "15");
    EXPECT_EQ(doppio.esito, Esito::NumeroUsato);
    EXPECT_EQ(doppio.messaggio(), "Il numero risulta già utilizzato");
    // An incoming document is checked against the outgoing ones too.
    EXPECT_EQ(salva("12/12/2024", "E", "15").esito, Esito::NumeroUsato);
    // The check looks at outgoing documents alone: an incoming 16 is stored, and it does not stop
    // the outgoing 16 that follows.
    EXPECT_EQ(salva("12/12/2024", "E", "16").esito, Esito::Salvato);
    EXPECT_EQ(salva("12/12/2024", "U", "16").esito, Esito::Salvato);
    // The document itself is not a duplicate of itself.
    EXPECT_EQ(salva("11/03/2024", "U", "15", nel2024.id).esito, Esito::Salvato);
    // The four are 15 of 2023, 15 of 2024, the incoming 16 and the outgoing 16; the two refusals
    // and the second save of a stored document added none.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 4);
}

// UltNumDDT follows a save when the document is new, outgoing, of the settings' prefix and
// numbered with a whole number. Each save in the middle of the test breaks one of these conditions
// and must leave the counter at 15.
TEST_P(Bolle, TheCounterMovesForANewOutgoingDocumentOfItsPrefixOnly)
{
    TestataDDT t = testata("U", nord_);
    const EsitoSalvataggio primo = salvaDocumento(db(), t, {}, 0);
    ASSERT_EQ(primo.esito, Esito::Salvato);
    EXPECT_EQ(ultNum(), 15);
    // Saved again (the reason chosen again): a stored document never moves it.
    t.num = QStringLiteral("40");
    ASSERT_EQ(salvaDocumento(db(), t, {}, primo.id).esito, Esito::Salvato);
    EXPECT_EQ(ultNum(), 15);
    // Another prefix, an incoming document, a number that is not a whole number.
    t.sigla = QStringLiteral("B");
    t.num = QStringLiteral("30");
    ASSERT_EQ(salvaDocumento(db(), t, {}, 0).esito, Esito::Salvato);
    TestataDDT e = testata("E", nord_);
    e.num = QStringLiteral("31");
    ASSERT_EQ(salvaDocumento(db(), e, {}, 0).esito, Esito::Salvato);
    // The number is stored as a text, so "15bis" is accepted; it just gives the counter nothing to
    // follow.
    TestataDDT x = testata("U", nord_);
    x.num = QStringLiteral("15bis");
    ASSERT_EQ(salvaDocumento(db(), x, {}, 0).esito, Esito::Salvato);
    EXPECT_EQ(ultNum(), 15);
    // A new year starts again from a lower number, and the counter follows it.
    TestataDDT nuovoAnno = testata("U", nord_);
    // The counter takes the number just saved, not the highest one: from 15 it goes down to 1.
    nuovoAnno.dataDoc = QStringLiteral("02/01/2025");
    nuovoAnno.num = QStringLiteral("1");
    ASSERT_EQ(salvaDocumento(db(), nuovoAnno, {}, 0).esito, Esito::Salvato);
    EXPECT_EQ(ultNum(), 1);
}

// Values one past either end of a 32-bit whole number are refused with FuoriLimite and a message,
// while the edges themselves are stored. The number matters because it would become the counter,
// the quantity because it is stored in a whole number column.
TEST_P(Bolle, ANumberOrQuantityPastALongIsRefusedBeforeAnythingIsWritten)
{
    card(12, QStringLiteral("SN12"));
    const auto riga = [](const char* qta) {
        return RigaDDT{QStringLiteral("12"), QStringLiteral("SN12"), QStringLiteral("Nokia"), QString::fromLatin1(qta)};
    };
    // Looks at each place a save writes to: header, lines, the card's reference and the counter.
    // Since a refusal leaves all of them as they were, the same check serves after every case of
    // both loops.
    const auto nienteScritto = [&](const char* caso) {
        EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 0) << caso;
        EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasportoRighe")), 0) << caso;
        EXPECT_EQ(colonna("ID_UltDDTUscita", 12).toInt(), 0) << caso;
        EXPECT_EQ(ultNum(), 14) << caso;
    };
    // The number a new outgoing document of the counter's prefix sets UltNumDDT to.
    for (const char* num : {"2147483648", "99999999999", "-2147483649"}) {
        // The prefix is the settings' R, which is what makes the number count as a value for
        // UltNumDDT; the last case of the test shows the same kind of number accepted under
        // another prefix.
        TestataDDT t = testata("U", nord_);
        t.num = QString::fromLatin1(num);
        const EsitoSalvataggio e = salvaDocumento(db(), t, {riga("1")}, 0);
        EXPECT_EQ(e.esito, Esito::FuoriLimite) << num;
        EXPECT_TRUE(e.messaggio().contains(QString::fromLatin1(num))) << e.messaggio().toStdString();
        EXPECT_TRUE(e.messaggio().contains(QStringLiteral("al massimo 2.147.483.647."))) << e.messaggio().toStdString();
        nienteScritto(num);
    }
    // A line's quantity.
    for (const char* qta : {"3000000000", "-2147483649"}) {
        // The header is a valid one here, so the line's quantity alone causes the refusal. The
        // message tells which line it is, counting from 1.
        const EsitoSalvataggio e = salvaDocumento(db(), testata("U", nord_), {riga(qta)}, 0);
        EXPECT_EQ(e.esito, Esito::FuoriLimite) << qta;
        EXPECT_TRUE(e.messaggio().contains(QStringLiteral("riga 1"))) << e.messaggio().toStdString();
        EXPECT_TRUE(e.messaggio().contains(QStringLiteral("al massimo 2.147.483.647, al minimo -2.147.483.648.")))
            << e.messaggio().toStdString();
        nienteScritto(qta);
    }
    // At the edges everything is stored whole and the counter follows.
    TestataDDT t = testata("U", nord_);
    // Number and quantities sit exactly on the limits, 2147483647 and -2147483648. The two lines
    // carry opposite edges, so Max and Min below each read one of them.
    t.num = QStringLiteral("2147483647");
    const EsitoSalvataggio e = salvaDocumento(db(), t, {riga("2147483647"), riga("-2147483648")}, 0);
    ASSERT_EQ(e.esito, Esito::Salvato);
    EXPECT_EQ(ultNum(), 2147483647);
    EXPECT_EQ(conta(QStringLiteral("Select Max(Qta) From TDocTrasportoRighe")), 2147483647);
    EXPECT_EQ(conta(QStringLiteral("Select Min(Qta) From TDocTrasportoRighe")), -2147483648LL);
    // Past the counter with another prefix, the number is only a text: the counter stays.
    TestataDDT altra = testata("U", nord_);
    altra.sigla = QStringLiteral("B");
    altra.num = QStringLiteral("99999999999");
    EXPECT_EQ(salvaDocumento(db(), altra, {}, 0).esito, Esito::Salvato);
    EXPECT_EQ(ultNum(), 2147483647);
}

// One save with four rows of different kinds, checked in the header, the lines and the cards. The
// annotation with an apostrophe has to come back unchanged.
TEST_P(Bolle, TheSaveWritesHeaderLinesAndTheCardsOfAServiceCentre)
{
    card(12, QStringLiteral("SN12"));
    card(13, QStringLiteral("SN13"));
    TestataDDT t = testata("U", sud_);
    // With this flag the save also moves the listed cards to the document's centre: card 12 starts
    // with no centre and ends at Centro Sud.
    t.aggiornaCentroAss = true;
    t.annotazioni = QStringLiteral("Fragile, dell'ufficio");
    const std::vector<RigaDDT> righe{
        {QStringLiteral("12"), QStringLiteral("SN12"), QString(130, u'd'), QStringLiteral("1")},
        {QString(), QString(), QStringLiteral("Solo descrizione"), QString()},
        // Without a description: not a line, its card untouched.
        {QStringLiteral("13"), QStringLiteral("SN13"), QString(), QStringLiteral("1")},
        {QStringLiteral("abc"), QString(), QStringLiteral("Numero non valido"), QStringLiteral("x")},
    };
    const EsitoSalvataggio e = salvaDocumento(db(), t, righe, 0);
    ASSERT_EQ(e.esito, Esito::Salvato);
    ASSERT_GT(e.id, 0);
    const auto testa
        = database().rows(QStringLiteral("Select DataDoc, TipoMovim, Sigla, Num, ID_CentroAss, ID_Committente, NumColli, "
                                         "Annotazioni, DataOraInizio From TDocTrasporto"));
    ASSERT_EQ(testa.size(), 1u);
    EXPECT_EQ(testa[0][0].toDateTime().date(), QDate(2024, 3, 10));
    EXPECT_EQ(testa[0][1].toString(), "U");
    EXPECT_EQ(testa[0][3].toString(), "15");
    EXPECT_EQ(testa[0][4].toInt(), sud_);
    EXPECT_EQ(testa[0][5].toInt(), 0);
    EXPECT_EQ(testa[0][7].toString(), "Fragile, dell'ufficio");
    EXPECT_EQ(testa[0][8].toString(), "11/03/2024 09.30");
    // Reading in ID order gives the lines back in the order they were passed, which lets the
    // checks below match them by position.
    const auto linee = database().rows(QStringLiteral("Select NumScheda, Descrizione, Qta, EU From TDocTrasportoRighe Where "
                                                      "ID_DocTrasporto = ? Order By ID"),
        {Value(e.id)});
    // Four rows went in and three are stored, the one without a description being skipped. What
    // remains shows the limits of a line: 130 characters are cut to 100, and an empty quantity or
    // the text "x" is stored as 0.
    ASSERT_EQ(linee.size(), 3u);
    EXPECT_EQ(linee[0][1].toString(), QString(100, u'd'));
    EXPECT_EQ(linee[0][2].toInt(), 1);
    EXPECT_EQ(linee[1][0].toString(), "");
    EXPECT_EQ(linee[1][2].toInt(), 0);
    EXPECT_EQ(linee[2][2].toInt(), 0);
    for (const auto& l : linee) EXPECT_EQ(l[3].toString(), "U");
    EXPECT_EQ(colonna("ID_UltDDTUscita", 12).toInt(), e.id);
    EXPECT_EQ(colonna("ID_CentroAss", 12).toInt(), sud_);
    // A document for a centre leaves the principal's reference alone, as it leaves card 13, whose
    // row was not a line.
    EXPECT_EQ(colonna("ID_UltDDTUscitaComm", 12).toInt(), 0);
    EXPECT_EQ(colonna("ID_UltDDTUscita", 13).toInt(), 0);
    EXPECT_EQ(colonna("ID_CentroAss", 13).toInt(), 0);
    // Not asked: the cards are not returned.
    EXPECT_FALSE(colonna("isRiconsegnato", 12).toBool());

    // Saved again, the lines are rewritten whole.
    ASSERT_EQ(salvaDocumento(db(), t, {righe[1]}, e.id).esito, Esito::Salvato);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasportoRighe")), 1);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 1);
}

// Direction and recipient together choose one of four reference columns on the card. Each case has
// a card of its own, so the check over all four columns finds the document's id in the expected
// one and 0 in the other three.
TEST_P(Bolle, EachDirectionAndRecipientWritesItsOwnColumn)
{
    const struct {
        const char* tipo;
        bool centro;
        const char* colonna;
    } casi[] = {{"U", true, "ID_UltDDTUscita"}, {"E", true, "ID_UltDDTEntrata"}, {"U", false, "ID_UltDDTUscitaComm"},
        {"E", false, "ID_UltDDTEntrataComm"}};
    int numero = 20;
    for (const auto& c : casi) {
        // The same number, 21 to 24, serves as card and as document number; a different one each
        // time keeps the check on used numbers out of this test.
        ++numero;
        card(numero, QStringLiteral("S%1").arg(numero));
        TestataDDT t = testata(c.tipo, c.centro ? nord_ : 0, c.centro ? 0 : alfa_);
        t.num = QString::number(numero);
        const EsitoSalvataggio e = salvaDocumento(
            db(), t, {{QString::number(numero), QString(), QStringLiteral("Apparecchio"), QStringLiteral("1")}}, 0);
        ASSERT_EQ(e.esito, Esito::Salvato) << c.colonna;
        for (const char* col : {"ID_UltDDTUscita", "ID_UltDDTEntrata", "ID_UltDDTUscitaComm", "ID_UltDDTEntrataComm"})
            EXPECT_EQ(colonna(col, numero).toInt(), qstrcmp(col, c.colonna) == 0 ? e.id : 0) << c.colonna << " " << col;
    }
}

// An outgoing document with aggiornaSchedaXUscita closes its cards: returned, repaired, dated, and
// moved to the state named in the settings. The three parts vary one thing at a time: a state of
// 4, no state, and an incoming document.
TEST_P(Bolle, ReturnedCardsTakeTheStartOfTransportAndTheState)
{
    card(12, QStringLiteral("SN12"));
    card(13, QStringLiteral("SN13"));
    card(14, QStringLiteral("SN14"));
    TestataDDT t = testata("U", 0, alfa_);
    t.aggiornaSchedaXUscita = true;
    ASSERT_EQ(
        salvaDocumento(db(), t, {{QStringLiteral("12"), {}, QStringLiteral("A"), QStringLiteral("1")}}, 0).esito, Esito::Salvato);
    // The date is the 11th, the start of transport, and not the 10th, the date of the document;
    // the flag itself is stored in the header too.
    EXPECT_EQ(colonna("DataRiconsegna", 12).toDateTime().date(), QDate(2024, 3, 11));
    EXPECT_TRUE(colonna("isRiparato", 12).toBool());
    EXPECT_TRUE(colonna("isRiconsegnato", 12).toBool());
    EXPECT_EQ(colonna("ID_StatoRip", 12).toInt(), 4);
    EXPECT_EQ(conta(QStringLiteral("Select AggiornaSchedaXUscita From TDocTrasporto")), 1);

    // Without a state in the settings the card keeps its own.
    db().execute(QStringLiteral("Update TImpostazioni Set ID_StatoPerRiconsegna = 0"));
    // Number 15 of 2024 has just been used by the first document, so a second new one needs
    // another number to be accepted.
    t.num = QStringLiteral("16");
    ASSERT_EQ(
        salvaDocumento(db(), t, {{QStringLiteral("13"), {}, QStringLiteral("B"), QStringLiteral("1")}}, 0).esito, Esito::Salvato);
    EXPECT_TRUE(colonna("isRiconsegnato", 13).toBool());
    // The state is still the 1 given by card(): a 0 in the settings means that no state is
    // written, not that the state becomes 0.
    EXPECT_EQ(colonna("ID_StatoRip", 13).toInt(), 1);

    // An incoming document marks nothing as returned but records itself.
    TestataDDT e = testata("E", nord_);
    e.aggiornaSchedaXUscita = true;
    e.num = QStringLiteral("3");
    const EsitoSalvataggio in
        = salvaDocumento(db(), e, {{QStringLiteral("14"), {}, QStringLiteral("C"), QStringLiteral("1")}}, 0);
    ASSERT_EQ(in.esito, Esito::Salvato);
    // The flag is set, yet the direction decides: the card is neither returned nor dated, while
    // its incoming reference is written all the same.
    EXPECT_FALSE(colonna("isRiconsegnato", 14).toBool());
    EXPECT_TRUE(colonna("DataRiconsegna", 14).isNull());
    EXPECT_EQ(colonna("ID_UltDDTEntrata", 14).toInt(), in.id);
}

// Header, lines, cards and counter are written as one transaction. An error in the last steps has
// to undo the earlier ones, and a further save must then work as if the failed one had never been
// tried.
TEST_P(Bolle, AnErrorStoresNothingAndTheNextSaveAddsOneHeader)
{
    card(12, QStringLiteral("SN12"));
    TestataDDT t = testata("U", 0, alfa_);
    const std::vector<RigaDDT> righe{
        {QStringLiteral("12"), QStringLiteral("SN12"), QStringLiteral("Nokia"), QStringLiteral("1")}};
    // The card update fails after the header and the line were written.
    db().catalog().dropColumn(QStringLiteral("TApparecchi"), QStringLiteral("ID_UltDDTUscitaComm"));
    EXPECT_THROW(salvaDocumento(db(), t, righe, 0), db::DbError);
    // The rollback must also close the transaction; left open, it would take in the statements
    // that follow on this connection.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 0);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasportoRighe")), 0);
    EXPECT_EQ(ultNum(), 14);

    // The column comes back as a whole number with default 0, so the card again has a reference to
    // no document and the same header and line can be saved.
    db().catalog().addColumn(
        QStringLiteral("TApparecchi"), {QStringLiteral("ID_UltDDTUscitaComm"), db::ColumnKind::Integer, 0, Value(0)});
    const EsitoSalvataggio e = salvaDocumento(db(), t, righe, 0);
    ASSERT_EQ(e.esito, Esito::Salvato);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 1);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasportoRighe")), 1);
    EXPECT_EQ(colonna("ID_UltDDTUscitaComm", 12).toInt(), e.id);
    EXPECT_EQ(ultNum(), 15);
}

// Two documents, one for a centre and one for a principal, are deleted to show the difference:
// lines go with both, but just the centre's reference on the card returns to 0.
TEST_P(Bolle, TheDeleteTakesTheLinesAndTheCentreReferencesTogether)
{
    card(12, QStringLiteral("SN12"));
    card(13, QStringLiteral("SN13"));
    const EsitoSalvataggio centro
        = salvaDocumento(db(), testata("U", nord_), {{QStringLiteral("12"), {}, QStringLiteral("A"), {}}}, 0);
    TestataDDT c = testata("U", 0, alfa_);
    c.num = QStringLiteral("16");
    const EsitoSalvataggio comm = salvaDocumento(db(), c, {{QStringLiteral("13"), {}, QStringLiteral("B"), {}}}, 0);
    ASSERT_EQ(centro.esito, Esito::Salvato);
    ASSERT_EQ(comm.esito, Esito::Salvato);
    eliminaDocumento(db(), centro.id);
    eliminaDocumento(db(), comm.id);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 0);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasportoRighe")), 0);
    EXPECT_EQ(colonna("ID_UltDDTUscita", 12).toInt(), 0);
    // The principal's reference stays, pointing at the deleted document.
    EXPECT_EQ(colonna("ID_UltDDTUscitaComm", 13).toInt(), comm.id);
}

// Goes through the whole path: the number O'1 is saved, then found by the list's own statement
// with its parameters.
TEST_P(Bolle, TheListFindsANumberWithAnApostrophe)
{
    TestataDDT t = testata("E", nord_);
    t.sigla = QStringLiteral("A");
    t.num = QStringLiteral("O'1");
    const EsitoSalvataggio e = salvaDocumento(db(), t, {}, 0);
    ASSERT_EQ(e.esito, Esito::Salvato);
    FiltroElenco f;
    f.dal = QStringLiteral("01/01/2024");
    f.al = QStringLiteral("31/12/2024");
    f.num = QStringLiteral("O'1");
    const db::Statement s = sqlElenco(f);
    const auto righe = database().rows(s.sql, s.params);
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0][0].toInt(), e.id);
    // The list shows the texts of the reason and of the centre, while the header was given their
    // ids.
    EXPECT_EQ(righe[0][4].toString(), "Ricezione da Centro Esterno");
    EXPECT_EQ(righe[0][5].toString(), "Centro Nord");
    // A prefix of one blank is compared as typed. The document has prefix A, so nothing is found.
    f.sigla = QStringLiteral(" ");
    EXPECT_TRUE(database().rows(sqlElenco(f).sql, sqlElenco(f).params).empty());
    EXPECT_EQ(database().rows(sqlRiga(e.id)).size(), 1u);
}

// Cards 12, 30 and 20 share a serial and an entry date. Card 20 was inserted last, yet 30 fills
// the line: the higher number decides, not the order of insertion.
TEST_P(Bolle, ASerialOnTwoCardsFillsTheLineFromTheLaterCard)
{
    card(12, QStringLiteral("DUP"));
    card(30, QStringLiteral("DUP"));
    card(20, QStringLiteral("DUP"));
    RigheDocumento r;
    r.righe.resize(3);
    // A row's cells are, by position, card number, serial and description. The test writes a cell
    // first and then calls dopoModifica, as it expects the new text in place and takes the former
    // one as an argument.
    r.righe[0].celle[1] = QStringLiteral("DUP");
    ContestoRighe c;
    c.direzione = QStringLiteral("U");
    QString colli;
    r.dopoModifica(db(), 0, 1, QString(), c, &colli);
    EXPECT_EQ(r.righe[0].numScheda(), "30");
    // The two blanks after DUP are there because the card has no second serial: its place stays
    // empty but its separator remains.
    EXPECT_EQ(r.righe[0].descrizione(), "DUP  Nokia M [30] ");
    EXPECT_EQ(r.righe[0].segno, Segno::Nessuno);
    EXPECT_EQ(colli, "1");
    // The same serial on a second row: that row turns red, the first keeps its colour.
    r.righe[1].celle[1] = QStringLiteral("DUP");
    r.dopoModifica(db(), 1, 1, QString(), c, &colli);
    EXPECT_EQ(r.righe[1].segno, Segno::Rosso);
    EXPECT_EQ(r.righe[0].segno, Segno::Nessuno);
    // The packages are the sum of the rows' quantities, 1 and 1, so a repeated serial is marked
    // but still counted.
    EXPECT_EQ(colli, "2");
    // Unchanged or emptied cells do nothing.
    r.righe[2].celle[0] = QStringLiteral("12");
    // The former text passed equals the cell's text, so this is no change and the row is not
    // filled, although card 12 exists.
    r.dopoModifica(db(), 2, 0, QStringLiteral("12"), c, &colli);
    EXPECT_TRUE(r.righe[2].descrizione().isEmpty());
}

// The stored outgoing document has left its id on card 12. Typing that card into another outgoing
// document marks the row yellow as a warning; the row is still there to be saved.
TEST_P(Bolle, ACardOnAnotherDocumentOfTheSameDirectionIsMarkedYellow)
{
    card(12, QStringLiteral("SN12"));
    ASSERT_EQ(salvaDocumento(db(), testata("U", nord_), {{QStringLiteral("12"), {}, QStringLiteral("A"), {}}}, 0).esito,
        Esito::Salvato);
    ContestoRighe c;
    c.direzione = QStringLiteral("U");
    RigheDocumento r;
    r.righe.resize(2);
    r.righe[0].celle[0] = QStringLiteral("12");
    // The packages' text is optional: with a null pointer the row is filled and marked just the
    // same.
    r.dopoModifica(db(), 0, 0, QString(), c, nullptr);
    EXPECT_EQ(r.righe[0].segno, Segno::Giallo);
    // Incoming, the card stands on no other document of its direction.
    c.direzione = QStringLiteral("E");
    RigheDocumento e;
    e.righe.resize(1);
    e.righe[0].celle[0] = QStringLiteral("12");
    e.dopoModifica(db(), 0, 0, QString(), c, nullptr);
    EXPECT_EQ(e.righe[0].segno, Segno::Nessuno);
}

// One typed card number grows into five rows. In order they are the line itself, the repair
// description in pieces of 100, the spare parts, and last the part of the line that did not fit.
TEST_P(Bolle, RowsFollowTheCardInTheirOrderForAPrincipal)
{
    db().execute(QStringLiteral("Update TImpostazioni Set isInserisciDescrRiparazione = True"));
    const long long id = card(12, QStringLiteral("SN12"));
    // Serial and model at their columns' full size: the line is longer than a row holds.
    const QString seriale = QStringLiteral("SN12") + QString(46, u's');
    db().execute(QStringLiteral("Update TApparecchi Set SerialNumber = ?, Modello = ?, DescrizioneRiparazione = ? Where ID = ?"),
        {Value(seriale), Value(QString(50, u'm')), Value(QString(150, u'r')), Value(id)});
    // The spare parts reach the card through this movement: TRicambiMovim points at it, and it
    // points at the card. Without it the row of parts would have nothing to list.
    const long long doc
        = db().insertGetId(QStringLiteral("Insert Into TPezziCarichi (TipoMov, ID_Scheda) Values (-1, ?)"), {Value(id)});
    for (const char* codice : {"VETRO1", "BATT2"})
        db().execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, EU) Values (?, ?, 1, -1)"),
            {Value(doc), Value(QString::fromLatin1(codice))});
    // The principal delivered the card with a document since deleted.
    db().execute(QStringLiteral("Update TApparecchi Set ID_UltDDTEntrataComm = 999 Where ID = ?"), {Value(id)});
    ContestoRighe c;
    c.direzione = QStringLiteral("U");
    c.committenteScelto = true;
    c.descrRiparazioneInDDT = true;
    c.inserisciRicambiUsati = true;
    RigheDocumento r;
    r.righe.resize(3);
    r.righe[0].celle[0] = QStringLiteral("12");
    QString colli;
    r.dopoModifica(db(), 0, 0, QString(), c, &colli);
    // The typed row is filled in place and four are added: two for the 150 characters of repair,
    // one for the parts and one for the rest of the line. The two empty rows that were there
    // remain.
    ASSERT_EQ(r.righe.size(), 3u + 4u);
    const QString intera = seriale + QStringLiteral("  Nokia ") + QString(50, u'm') + QStringLiteral(" [12] RIF DDT ELIMINATO");
    EXPECT_EQ(r.righe[0].descrizione(), intera.left(100));
    EXPECT_EQ(r.righe[1].descrizione(), QString(100, u'r'));
    EXPECT_EQ(r.righe[2].descrizione(), QString(50, u'r'));
    // The codes come in the order they were inserted, which is not the alphabetical one.
    EXPECT_EQ(r.righe[3].descrizione(), "VETRO1, BATT2");
    EXPECT_EQ(r.righe[4].descrizione(), intera.mid(100));
    // Rows without a quantity count as 0.
    EXPECT_EQ(colli, "1");
    EXPECT_EQ(r.righe[1].qta(), "0");
}

// For a centre, the reported defect follows the card, with the same flags that bring the repair
// description for a principal. The table has a single row, so the row for the defect has to be
// added.
TEST_P(Bolle, TheDefectFollowsTheCardForAServiceCentre)
{
    db().execute(QStringLiteral("Update TImpostazioni Set isInserisciDescrRiparazione = True"));
    card(12, QStringLiteral("SN12"));
    ContestoRighe c;
    c.direzione = QStringLiteral("U");
    c.centroScelto = true;
    c.descrRiparazioneInDDT = true;
    RigheDocumento r;
    r.righe.resize(1);
    r.righe[0].celle[0] = QStringLiteral("12");
    r.dopoModifica(db(), 0, 0, QString(), c, nullptr);
    ASSERT_EQ(r.righe.size(), 2u);
    EXPECT_EQ(r.righe[1].descrizione(), "Rotto");
    // Only for the principal: no repair rows for a centre.
    EXPECT_EQ(r.righe[0].descrizione(), "SN12  Nokia M [12] ");
}

// Four cards, one for each reason to take or leave it: 40 is waiting and recent, 41 is three
// months old, 42 belongs to another centre and 43 has been returned. Card 40 alone must be
// inserted.
TEST_P(Bolle, TheWaitingCardsOfTheLastTwoMonthsComeAfterTheLastLine)
{
    const QDate oggi = QDate::currentDate();
    card(40, QStringLiteral("A40"), nord_, oggi.addDays(-3));
    card(41, QStringLiteral("A41"), nord_, oggi.addMonths(-3));
    card(42, QStringLiteral("A42"), sud_, oggi);
    card(43, QStringLiteral("A43"), nord_, oggi.addDays(-1));
    db().execute(QStringLiteral("Update TApparecchi Set isRiconsegnato = True Where NumeroScheda = 43"));
    EXPECT_TRUE(ciSonoSchedeInAttesa(db(), nord_));
    ContestoRighe c;
    c.direzione = QStringLiteral("U");
    RigheDocumento r;
    r.righe.resize(4);
    // A description is enough to make the first row a used one, so the cards go in from the
    // second.
    r.righe[0].celle[2] = QStringLiteral("Prima riga");
    r.inserisciSchedeInAttesa(db(), nord_, oggi, c);
    // Four rows become five: the card's row is inserted after the last one in use, and the empty
    // rows move down instead of being filled.
    ASSERT_EQ(r.righe.size(), 5u);
    EXPECT_EQ(r.righe[1].numScheda(), "40");
    EXPECT_EQ(r.righe[1].matricola(), "A40");
    EXPECT_TRUE(r.righe[2].descrizione().isEmpty());
    // An old card counts for the question, not for the lines.
    db().execute(QStringLiteral("Update TApparecchi Set ID_UltDDTUscita = 5 Where NumeroScheda = 40"));
    EXPECT_TRUE(ciSonoSchedeInAttesa(db(), nord_));
    EXPECT_TRUE(schedeInAttesa(db(), nord_, oggi.addMonths(-2)).isEmpty());
    EXPECT_FALSE(ciSonoSchedeInAttesa(db(), 999));
}

// The summary is built from the document's rows into a table that belongs to the connection. A
// card without a principal gives an empty name, and a row without a card number is left out: three
// rows in, two out.
TEST_P(Bolle, TheSummaryTableIsPrivateAndKeepsTheWholeName)
{
    const QString lungo = QStringLiteral("Committente dal nome molto lungo S.r.l. Unip. Nord");
    ASSERT_EQ(lungo.size(), 50); // the column's full size
    db().execute(QStringLiteral("Update TCommittenti Set Committente = ? Where ID = ?"), {Value(lungo), Value(alfa_)});
    card(12, QStringLiteral("SN12"));
    // No principal has code 0, so a lookup that required a match would lose this card; it must
    // appear with an empty name.
    db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Cod_Committente) Values (13, 0)"));
    preparaRiepilogo(db(),
        {{QStringLiteral("13"), {}, QStringLiteral("Senza committente"), {}},
            {QStringLiteral("12"), {}, QStringLiteral("L'apparecchio"), {}}, {QString(), {}, QStringLiteral("Solo testo"), {}}});
    const auto righe = database().rows(sqlRiepilogo());
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0][1].toString(), "");
    EXPECT_EQ(righe[1][1].toString(), lungo);
    // The apostrophe of the description is turned into a backtick in the summary.
    EXPECT_EQ(righe[1][2].toString(), "L`apparecchio");
    // A second connection to the same database does not see the table, so two workstations can
    // prepare their summaries without mixing them.
    EXPECT_THROW(database().openAnother()->openRecordset(sqlRiepilogo()), db::DbError);
    // Prepared again, the table starts empty.
    preparaRiepilogo(db(), {});
    EXPECT_TRUE(database().rows(sqlRiepilogo()).empty());
}

// Two workstations save outgoing documents at the same moment, each with the number it
// was proposed, and try again with a new proposal when refused.
TEST_P(Bolle, TwoWorkstationsNeverStoreOneNumber)
{
    // Twenty cards, 100 to 119: the first thread uses the first ten and the second the others, so
    // the threads compete for document numbers and not for cards.
    for (int n = 100; n < 120; ++n) card(n, QStringLiteral("S%1").arg(n));
    constexpr int perPostazione = 10;
    // Written by both threads, hence atomic. The refusals are counted but not checked, since how
    // many there are depends on timing.
    std::atomic<int> errori{0};
    std::atomic<int> rifiuti{0};
    std::vector<std::thread> postazioni;
    for (int p = 0; p < 2; ++p)
        postazioni.emplace_back([&, p] {
            // An exception that left the thread's function would end the whole test program; here
            // it becomes an error for the main thread to check.
            try {
                // Each thread opens its own connection, as two workstations would; the fixture's
                // one is used again after both have finished.
                auto cn = db::Connection::open(database().connectionString());
                for (int i = 0; i < perPostazione;) {
                    TestataDDT t = testata("U", nord_);
                    // Proposing and saving are two separate steps, so both threads can be offered
                    // 15. The save has to notice and refuse the second, and i does not advance, so
                    // the same card is tried again with a fresh proposal.
                    const NumeroProposto n = proponiNumero(*cn, QStringLiteral("U"));
                    t.sigla = n.sigla;
                    t.num = n.num;
                    const QString scheda = QString::number(100 + p * perPostazione + i);
                    const EsitoSalvataggio e
                        = salvaDocumento(*cn, t, {{scheda, {}, QStringLiteral("Riga"), QStringLiteral("1")}}, 0);
                    if (e.esito == Esito::Salvato)
                        ++i;
                    else if (e.esito == Esito::NumeroUsato)
                        ++rifiuti;
                    else
                        ++errori;
                }
            } catch (...) {
                ++errori;
            }
        });
    // Both threads must be done before the counts are read, and the checks on them all run on the
    // main thread.
    for (auto& t : postazioni) t.join();
    EXPECT_EQ(errori.load(), 0);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 2 * perPostazione);
    // As many different numbers as documents: no number was stored twice.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From (Select Distinct Num From TDocTrasporto) t")), 2 * perPostazione);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasportoRighe")), 2 * perPostazione);
    // Every saved document moved the counter by one, from 14 to 34; a lower value would mean that
    // an update was lost or overwritten.
    EXPECT_EQ(ultNum(), 14 + 2 * perPostazione);
    // Every card carries the document that lists it.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From (Select Distinct ID_UltDDTUscita From TApparecchi Where "
                                   "ID_UltDDTUscita <> 0) t")),
        2 * perPostazione);
}

// Each TEST_P above runs once for every engine the list returns; the plain TESTs at the top need
// no database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, Bolle, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
