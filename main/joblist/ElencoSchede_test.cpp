/*
 * Runs the list query on a small set of cards and compares the card numbers it returns, then
 * checks the rules that need no database. For each engine the fixture fills the tables, a test
 * alters a filter built by predefiniti and a context built by amministratore or operatore, and
 * numeri sends both through righe, which composes the statement from the columns table and
 * executes it. The expected numbers rest on the cards inserted in SetUp, so a change to one card
 * can move the result of several tests. The tests from JobListQueryText on build or read plain
 * values and open no connection.
 */
#include "main/joblist/ElencoSchede.h"

#include "main/jobcard/Allegati.h"
#include "main/joblist/EliminaScheda.h"
#include "platform/db/Connection.h"
#include "platform/schema/OggettiDerivati.h"
#include "platform/types/ComError.h"
#include "shared/LogComandi.h"
#include "testsupport/SchemaTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace fx;
using namespace fx::joblist;

namespace {

// Read once, so that the cards' dates and the filters' dates are counted from the same day; ages
// instead of fixed dates keep the cards inside or outside the default range whenever the tests
// run.
const QDate Oggi = QDate::currentDate();
// The day n days ago, written as a user types it in a date box.
QString giorni(int n)
{
    return Oggi.addDays(-n).toString(QStringLiteral("dd/MM/yyyy"));
}

// Five cards that each filter tells apart; 104 was taken in before the default range.
class JobListQuery : public test::SchemaTest {
protected:
    // The order matters: the schema first, then the rows the cards point to, then the cards, which
    // need the generated keys of centres and customers.
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the inserts would go on with no usable database.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(log_.isValid());
        // Must come before a test deletes a card: the deletion writes its command log in this
        // folder, and the deletion test reads it back from there.
        shared::impostaCartellaProgramma(log_.path());
        // The three types cover the rights: type 1 has an empty list and is open to everyone, type
        // 2 names Alberto and Luca, type 3 names "Al", which is also the beginning of "Alberto"
        // and so catches a comparison by part of a name.
        exec("Update TTipiApparecchi Set UtentiAut = '' Where Codice = 1");
        exec("Insert Into TTipiApparecchi (Codice, TipoApparecchio, UtentiAut) Values (2, 'Tablet', 'Alberto;Luca')");
        exec("Insert Into TTipiApparecchi (Codice, TipoApparecchio, UtentiAut) Values (3, 'PC', 'Al')");
        exec("Insert Into TMarche (Codice, Marca) Values (1, 'Samsung')");
        exec("Insert Into TMarche (Codice, Marca) Values (2, 'Apple')");
        exec("Insert Into TCommittenti (Codice, Committente) Values (10, 'Rossi Srl')");
        exec("Insert Into TCommittenti (Codice, Committente) Values (20, 'Bianchi')");
        centro1 = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')"));
        centro2 = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Sud')"));
        cliente1 = db().insertGetId(
            QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono) Values ('Mario Rossi', '3331234567')"));
        // The name is stored with a backquote; a search typed with an apostrophe has to find it.
        cliente2 = db().insertGetId(
            QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono) Values ('D`Angelo Luca', '3479876543')"));
        // Card 101 has the same serial as 103, which makes the pair a device brought back. Its
        // state last changed 30 days ago, so it also counts as not worked on for 15 days.
        id[101] = scheda(101, 1, 1, "Galaxy S3", "356938035643809", cliente1, 1, 10, "Mario",
            {{"Gruppo", "A"}, {"NumOrdine", "ORD1"}, {"CodiceBarreEtich", "2000000000015"}, {"Cod_Committente", 10},
                {"ID_CentroAss", centro1}, {"DataUltCambiaStato", Oggi.addDays(-30)}});
        // Card 102 is the only one in state 3, with a repair date and invoiced. Its state changed
        // 40 days ago, so only the repaired state keeps it out of the cards not worked on.
        id[102] = scheda(102, 2, 2, "iPad Air", "DMPX1234", cliente2, 3, 20, "Alberto",
            {{"DataRiparazione", Oggi.addDays(-5)}, {"FatturaEseguita", true}, {"Cod_Committente", 20},
                {"DataUltCambiaStato", Oggi.addDays(-40)}});
        // Card 103 is the only one returned, 50 days ago, and came in 100 days ago: inside the
        // default range of 180 days and inside six months, but outside two months.
        id[103] = scheda(103, 3, 1, "Galaxy Tab", "356938035643809", cliente1, 2, 100, "Al",
            {{"isRiconsegnato", true}, {"DataRiconsegna", Oggi.addDays(-50)}, {"ID_CentroAss", centro2},
                {"DataUltCambiaStato", Oggi.addDays(-60)}});
        // Card 104 came in 400 days ago, so a test that wants it must move the start of the range
        // back. It alone has a second and a third serial.
        id[104] = scheda(104, 1, 2, "iPhone 12", "F17XYZ", cliente2, 1, 400, "Mario",
            {{"SerialNumber2", "356900000000001"}, {"SerialNumber3", "IMEI3"}});
        // Card 105 has customer 0, so it also shows that a card without a customer stays in the
        // list. Its model begins with the whole model of card 101, which an exact model search
        // must not confuse.
        id[105] = scheda(105, 1, 1, "Galaxy S3 Neo", "AB`C", 0, 1, 1, "Luca", {{"DataUltCambiaStato", Oggi.addDays(-1)}});
    }

    void exec(const char* sql) { db().execute(QString::fromUtf8(sql)); }

    // Inserts a card and returns its generated ID, which is not the card number. The pairs in
    // altri replace a value of the basic columns or add a column; their names go into the
    // statement as text, so they must be real column names.
    long long scheda(int numero, int tipo, int marca, const char* modello, const char* seriale, long long cliente, int stato,
        int giorniFa, const char* operatore, std::vector<std::pair<const char*, Value>> altri)
    {
        // colonne and valori run in parallel: the value at a position belongs to the column at the
        // same position, and both must grow together.
        QStringList colonne{"NumeroScheda", "Cod_TipoApparecchio", "Cod_Marca", "Modello", "SerialNumber", "ID_Cliente",
            "ID_StatoRip", "DataIngresso", "NomeOperatore", "isRiconsegnato", "FatturaEseguita"};
        Params valori{numero, tipo, marca, modello, seriale, cliente, stato, Oggi.addDays(-giorniFa), operatore, false, false};
        for (auto& [c, v] : altri) {
            const int i = int(colonne.indexOf(QString::fromLatin1(c)));
            // A basic column is overwritten in place, since an Insert may not name a column twice.
            // For card 103 isRiconsegnato is found at index 9 and its false becomes true; Gruppo
            // of card 101 is not found and is appended.
            if (i >= 0) {
                valori[std::size_t(i)] = v;
            } else {
                colonne << QString::fromLatin1(c);
                valori.push_back(v);
            }
        }
        // One marker for each column after the additions: card 101 has 11 basic columns and 6
        // more, hence 17 markers and 17 values.
        QStringList segni;
        for (int i = 0; i < colonne.size(); ++i) segni << QStringLiteral("?");
        return db().insertGetId(
            QStringLiteral("Insert Into TApparecchi (%1) Values (%2)").arg(colonne.join(u','), segni.join(u',')), valori);
    }

    // The filter the tests start from: cards taken in from 180 days ago to the end of this year,
    // which leaves out 104 only.
    static FiltriElenco predefiniti()
    {
        FiltriElenco f;
        f.dataIngressoDal = giorni(180);
        f.dataIngressoAl = QStringLiteral("31/12/") + QString::number(Oggi.year());
        // The return and repair dates get the same range but have no effect until riconsegnato or
        // attivaFiltroDataRip is set.
        f.dataRiconsegnaDal = f.dataRipDal = f.dataIngressoDal;
        f.dataRiconsegnaAl = f.dataRipAl = f.dataIngressoAl;
        return f;
    }
    // A context without restrictions on operator or device type. The engine is left unset, so the
    // statement uses the conditions that need no index of their own.
    static ContestoElenco amministratore()
    {
        ContestoElenco c;
        // The ID that the state "RIPARATO" has in a new database, as SettingsAndTheRepairedState
        // confirms.
        c.idStatoRiparato = 3;
        c.adesso = QDateTime::currentDateTime();
        return c;
    }
    // The permitted types are read from the database at this call, so a test that changes
    // UtentiAut must build the context again afterwards.
    ContestoElenco operatore(const QString& nome, bool soloProprie = false)
    {
        ContestoElenco c = amministratore();
        c.amministratore = false;
        c.operatore = nome;
        c.soloProprie = filtroSoloProprie(soloProprie, nome);
        c.tipiPermessi = tipiPermessi(db(), nome);
        return c;
    }

    // Composes and runs the list as the window would, with the columns read again at each call. In
    // a row, index 0 is the SMS mark, 1 the card's ID and 2 the card number; the grid's column
    // numbers are one higher, as they start from 1.
    std::vector<std::vector<Value>> righe(const FiltriElenco& f, const ContestoElenco& c)
    {
        const QueryElenco q = QueryElencoSchede(f, c).componi(leggiColonneElenco(db()).strCampiElenco);
        return database().rows(q.sql(), q.valori());
    }
    // Card numbers listed, in the list's order.
    std::vector<int> numeri(const FiltriElenco& f, const ContestoElenco& c)
    {
        std::vector<int> n;
        for (const auto& r : righe(f, c)) n.push_back(int(r[2].toInt()));
        return n;
    }

    // A new folder for each test, removed with the fixture, so the log lines of one test never
    // reach another.
    QTemporaryDir log_;
    long long centro1 = 0, centro2 = 0, cliente1 = 0, cliente2 = 0;
    // From the card number to the ID of its row, which the deletion, the messages and the
    // attachments refer to.
    std::map<int, long long> id;
};

// One change to the default filter and the card numbers it must list; their order counts, highest
// number first.
struct CasoFiltro {
    const char* nome;
    std::function<void(FiltriElenco&)> imposta;
    std::vector<int> attesi;
};

// A value that cannot be used as a filter, such as the card number "abc" or "10,1", a serial of
// one character or the tag "1x", is ignored and leaves the whole default list; it does not empty
// it.
TEST_P(JobListQuery, EachFilterListsExactlyItsCardsNewestFirst)
{
    const std::vector<CasoFiltro> casi = {
        {"default range", [](FiltriElenco&) {}, {105, 103, 102, 101}},
        {"card number, range from 2000",
            [](FiltriElenco& f) {
                f.numScheda = "104";
                // A card number does not lift the date range: without this earlier start the same
                // search lists nothing, as a later case shows.
                f.dataIngressoDal = "01/01/2000";
            },
            {104}},
        {"card number not numeric", [](FiltriElenco& f) { f.numScheda = "abc"; }, {105, 103, 102, 101}},
        {"card number with a decimal comma", [](FiltriElenco& f) { f.numScheda = "10,1"; }, {105, 103, 102, 101}},
        {"card number outside the range", [](FiltriElenco& f) { f.numScheda = "104"; }, {}},
        {"serial prefix", [](FiltriElenco& f) { f.numeroSeriale = "35693803"; }, {103, 101}},
        {"serial of one character", [](FiltriElenco& f) { f.numeroSeriale = "3"; }, {105, 103, 102, 101}},
        {"second serial by prefix",
            [](FiltriElenco& f) {
                // Matches the beginning of 356900000000001, the second serial of card 104; the
                // first serials of 101 and 103 begin with 356938 and stay out.
                f.numeroSeriale = "3569000";
                f.dataIngressoDal = "01/01/2000";
            },
            {104}},
        {"third serial exactly",
            [](FiltriElenco& f) {
                // The third serial is compared whole, so the complete text is needed here and its
                // beginning in the next case finds nothing.
                f.numeroSeriale = "IMEI3";
                f.dataIngressoDal = "01/01/2000";
            },
            {104}},
        {"third serial not by prefix",
            [](FiltriElenco& f) {
                f.numeroSeriale = "IMEI";
                f.dataIngressoDal = "01/01/2000";
            },
            {}},
        {"apostrophe typed, backquote stored", [](FiltriElenco& f) { f.numeroSeriale = "AB'C"; }, {105}},
        {"customer by part of the name",
            [](FiltriElenco& f) {
                // This flag turns the name into a search by part, in any letter case: "ross" finds
                // Mario Rossi. Without it, and without a customer tag, a typed name filters
                // nothing.
                f.clienteFullText = true;
                f.nomeCliente = "ross";
            },
            {103, 101}},
        {"customer name typed with an apostrophe",
            [](FiltriElenco& f) {
                f.clienteFullText = true;
                // The apostrophe is turned into a backquote before the comparison, so this finds
                // the stored D`Angelo.
                f.nomeCliente = "D'Ang";
            },
            {102}},
        {"customer typed without lookup", [](FiltriElenco& f) { f.nomeCliente = "Mario"; }, {105, 103, 102, 101}},
        {"repair state", [](FiltriElenco& f) { f.statoRip = "3 - RIPARATO - Riparato, pronto per il ritiro"; }, {102}},
        {"every repair state", [](FiltriElenco& f) { f.statoRip = "0 - TUTTI - TUTTI"; }, {105, 103, 102, 101}},
        {"principal", [](FiltriElenco& f) { f.committenteTag = "10"; }, {101}},
        {"principal tag not a whole number", [](FiltriElenco& f) { f.committenteTag = "1x"; }, {105, 103, 102, 101}},
        {"only returned, by return date", [](FiltriElenco& f) { f.riconsegnato = true; }, {103}},
        {"exclude returned", [](FiltriElenco& f) { f.escludiRiconsegnati = true; }, {105, 102, 101}},
        {"only and exclude returned", [](FiltriElenco& f) { f.escludiRiconsegnati = f.riconsegnato = true; }, {}},
        {"group", [](FiltriElenco& f) { f.gruppo = "a"; }, {101}},
        {"order number", [](FiltriElenco& f) { f.numOrdine = "ORD1"; }, {101}},
        {"label barcode", [](FiltriElenco& f) { f.codBarre = "2000000000015"; }, {101}},
        {"model exactly, any case", [](FiltriElenco& f) { f.modello = "galaxy s3"; }, {101}},
        {"model full text",
            [](FiltriElenco& f) {
                f.modello = "Galaxy";
                // With the flag, the text may stand anywhere in the model and three cards match;
                // without it the whole model must be equal, apart from letter case.
                f.modelloFullText = true;
            },
            {105, 103, 101}},
        {"customer phone", [](FiltriElenco& f) { f.telefonoCliente = "347"; }, {102}},
        {"brand", [](FiltriElenco& f) { f.marca = 2; }, {102}},
        {"operator", [](FiltriElenco& f) { f.nomeOperatore = "Mario"; }, {101}},
        {"device type, administrator", [](FiltriElenco& f) { f.tipoApparecchio = 3; }, {103}},
        {"invoiced", [](FiltriElenco& f) { f.fatturata = 1; }, {102}},
        {"not invoiced", [](FiltriElenco& f) { f.fatturata = 2; }, {105, 103, 101}},
        {"repair dates", [](FiltriElenco& f) { f.attivaFiltroDataRip = true; }, {102}},
        {"not worked on for 15 days",
            [](FiltriElenco& f) {
                // Of the cards in range, 105 changed state yesterday, 102 is repaired and 103
                // returned; 101, unchanged for 30 days, is left.
                f.nonLavorate = true;
                f.numGiorniNonLavorate = "15";
            },
            {101}},
        {"brought back within 6 months", [](FiltriElenco& f) { f.rientri = true; }, {103, 101}},
        {"brought back, the other one excluded", [](FiltriElenco& f) { f.rientri = f.escludiRiconsegnati = true; }, {}},
        {"brought back within 2 months",
            [](FiltriElenco& f) {
                f.rientri = true;
                // Two months back reach card 101, in for 10 days, but not 103, in for 100. The
                // serial then counts once and the device is no longer one brought back, so even
                // 101 is not listed.
                f.numeroMesiRientri = "2";
            },
            {}},
    };
    for (const CasoFiltro& c : casi) {
        // A new filter for each case, so that no setting carries over to the next.
        FiltriElenco f = predefiniti();
        c.imposta(f);
        EXPECT_EQ(numeri(f, amministratore()), c.attesi) << c.nome;
    }
}

// The customer's cards are 102 and 104, and the date range leaves 102.
TEST_P(JobListQuery, TheCustomerTagFiltersOnTheCustomerChosen)
{
    FiltriElenco f = predefiniti();
    f.nomeCliente = "D`Angelo Luca";
    f.clienteTag = QString::number(cliente2);
    EXPECT_EQ(numeri(f, amministratore()), (std::vector<int>{102}));
    // This centre belongs to card 103 of the other customer. The filters must hold together, so
    // the list is empty; if one replaced the other, 103 or 102 would appear.
    f.centroAssTag = QString::number(centro2);
    EXPECT_EQ(numeri(f, amministratore()), (std::vector<int>{}));
}

TEST_P(JobListQuery, DeviceTypeRightsMatchWholeNamesOnly)
{
    FiltriElenco f = predefiniti();
    f.tipoApparecchio = 2; // the combo is not applied to an operator
    // "Al" sees the open type and "PC" (his own name), not "Alberto"'s tablets.
    EXPECT_EQ(numeri(f, operatore("Al")), (std::vector<int>{105, 103, 101}));
    // Luca has types 1 and 2, which brings in the tablet 102 and leaves out the PC 103.
    EXPECT_EQ(numeri(f, operatore("Luca")), (std::vector<int>{105, 102, 101}));
    // Letter case counts in operators' names: "al" loses the type open to "Al" and keeps the one
    // open to everyone.
    EXPECT_EQ(numeri(f, operatore("al")), (std::vector<int>{105, 101}));
    // The restriction to his own cards is added to the one on types: 105 has an open type but
    // belongs to Luca.
    EXPECT_EQ(numeri(f, operatore("Mario", true)), (std::vector<int>{101}));
    db().execute(QStringLiteral("Update TTipiApparecchi Set UtentiAut = 'Mario' Where Codice = 1"));
    EXPECT_EQ(numeri(f, operatore("Luca")), (std::vector<int>{102}));
    // An operator with no permitted type must get an empty list, not an unrestricted one.
    EXPECT_EQ(numeri(f, operatore("Nessuno")), (std::vector<int>{}));
}

// Card 101 has two messages, and the list must still have four rows: a plain join to the messages
// would list that card twice.
TEST_P(JobListQuery, CardsWithQueuedSmsAreMarkedOnceEach)
{
    for (long long scheda : {id[101], id[101], id[102]})
        db().execute(
            QStringLiteral("Insert Into TSmsOut (ID_Scheda, Destinatario, Messaggio, Inviato) Values (?, '333', 'x', False)"),
            {scheda});
    // The mark does not depend on the message still waiting: card 102 keeps it after its only
    // message is sent.
    db().execute(QStringLiteral("Update TSmsOut Set Inviato = True Where ID_Scheda = ?"), {id[102]});
    const auto r = righe(predefiniti(), amministratore());
    ASSERT_EQ(r.size(), 4u);
    // Keyed by card number; the mark is the card's own ID when it has a message and Null when it
    // has none.
    std::map<long long, Value> segno;
    for (const auto& riga : r) segno[riga[2].toInt()] = riga[0];
    EXPECT_EQ(segno[101].toInt(), id[101]);
    EXPECT_EQ(segno[102].toInt(), id[102]);
    EXPECT_TRUE(segno[103].isNull());
    EXPECT_EQ(r[0][1].toInt(), id[105]);
}

// The columns' numbers come from the table, not from the defaults of ColonneElenco: the repair
// date, for example, is 6 here and 5 by default.
TEST_P(JobListQuery, ColumnsFollowTheListColumnsTable)
{
    const ColonneElenco c = leggiColonneElenco(db());
    EXPECT_TRUE(
        c.strCampiElenco.startsWith(QStringLiteral(",TApparecchi.NumeroScheda as [Num],TApparecchi.DataIngresso as [Ingresso]")));
    EXPECT_TRUE(c.strCampiElenco.contains(QStringLiteral("TStatoRip.DescrBreve as [Stato_Rip]")));
    EXPECT_EQ(c.strColonneNascoste, QStringLiteral(";5;6;14;17"));
    // The text begins with its separator, and the empty part before the first ";" must not become
    // a column number.
    EXPECT_EQ(c.nascoste(), (std::vector<int>{5, 6, 14, 17}));
    EXPECT_EQ(c.ColNumeroScheda, 3);
    EXPECT_EQ(c.ColDataIngresso, 4);
    EXPECT_EQ(c.ColDataRiparazione, 6);
    EXPECT_EQ(c.ColStato, 7);
    EXPECT_EQ(c.ColRiconsegnato, 8);
    EXPECT_EQ(c.ColCommittente, 12);
    const auto r = righe(predefiniti(), amministratore());
    ASSERT_FALSE(r.empty());
    // The SMS mark and the ID come before the 15 columns of the table.
    EXPECT_EQ(r[0].size(), 2u + 15u);

    // A title holding brackets or blanks cannot break the select list.
    db().execute(
        QStringLiteral("Update TColonneElenco Set NameInGrid = 'Num] From X --' Where FieldName = 'TApparecchi.NumeroScheda'"));
    // The number is taken from OrderInGrid as it stands, so it becomes 40 although the list has
    // far fewer columns; hiding the column adds the same number to the hidden ones.
    db().execute(QStringLiteral("Update TColonneElenco Set OrderInGrid = 40, Visible = False Where FieldName = 'TMarche.Marca'"));
    const ColonneElenco d = leggiColonneElenco(db());
    // The closing bracket is dropped and each blank becomes an underscore, so the title stays
    // inside its own pair of brackets.
    EXPECT_TRUE(d.strCampiElenco.startsWith(QStringLiteral(",TApparecchi.NumeroScheda as [Num_From_X_--]")));
    EXPECT_EQ(d.ColMarca, 40);
    EXPECT_TRUE(d.strColonneNascoste.endsWith(QStringLiteral(";40")));
    EXPECT_EQ(righe(predefiniti(), amministratore()).size(), 4u);
}

TEST_P(JobListQuery, SettingsAndTheRepairedState)
{
    ImpostazioniElenco imp = leggiImpostazioni(db());
    EXPECT_TRUE(imp.presente);
    EXPECT_DOUBLE_EQ(imp.dimFontElencoSchede, 8.25);
    EXPECT_EQ(imp.evidEntrataGG2, 999);
    // Null in a setting must give the default, while the settings that hold a value are read as
    // stored.
    db().execute(QStringLiteral("Update TImpostazioni Set DimFontElencoSchede = Null, EvidEntrataColor1 = Null, "
                                "EvidEntrataGG1 = 7, EvidEntrataGG2 = 30, EscludiRiconsegnati = True"));
    imp = leggiImpostazioni(db());
    EXPECT_DOUBLE_EQ(imp.dimFontElencoSchede, 8.25);
    EXPECT_EQ(imp.evidEntrataColor1, 0x80FFFFu);
    EXPECT_EQ(imp.evidEntrataGG1, 7);
    EXPECT_TRUE(imp.escludiRiconsegnati);
    EXPECT_EQ(idStatoRiparato(db()), 3);
    // Letter case counts: "Riparato" is not the repaired state.
    db().execute(QStringLiteral("Update TStatoRip Set DescrBreve = 'Riparato' Where ID = 3"));
    EXPECT_EQ(idStatoRiparato(db()), -1);
    db().execute(QStringLiteral("Delete From TImpostazioni"));
    EXPECT_FALSE(leggiImpostazioni(db()).presente);
    // Without a settings row the filter is not stored and no row is added; the caller learns it
    // from the result.
    EXPECT_FALSE(SalvaFiltriDefault(db(), QStringLiteral("x")));
}

// With -1 the condition on the state drops out, so card 102, unchanged for 40 days, joins 101.
// Card 103 stays out though its state is older still, as it is returned.
TEST_P(JobListQuery, NotWorkedOnWithoutARepairedStateExcludesNoState)
{
    FiltriElenco f = predefiniti();
    f.nonLavorate = true;
    ContestoElenco c = amministratore();
    c.idStatoRiparato = -1;
    EXPECT_EQ(numeri(f, c), (std::vector<int>{102, 101}));
}

TEST_P(JobListQuery, InvalidDatesDaysAndMonthsStopTheSearch)
{
    const std::vector<std::function<void(FiltriElenco&)>> casi = {
        [](FiltriElenco& f) { f.dataIngressoDal = "31/02/2024"; },
        [](FiltriElenco& f) {
            // The return dates are read only when this filter is on, so the bad date needs it to
            // have an effect; the cases below switch their filters on for the same reason.
            f.riconsegnato = true;
            f.dataRiconsegnaAl = "ieri";
        },
        [](FiltriElenco& f) {
            f.attivaFiltroDataRip = true;
            // An empty box is no valid date either once its filter applies; it does not mean an
            // open range.
            f.dataRipDal = "";
        },
        [](FiltriElenco& f) {
            f.nonLavorate = true;
            f.numGiorniNonLavorate = "1,5";
        },
        [](FiltriElenco& f) {
            f.rientri = true;
            f.numeroMesiRientri = "sei";
        },
    };
    for (std::size_t i = 0; i < casi.size(); ++i) {
        FiltriElenco f = predefiniti();
        casi[i](f);
        try {
            // Composing alone must throw, before a statement reaches the database. The query
            // object keeps references to the filter and the context; the temporary context lives
            // until the end of this full expression, which is long enough.
            QueryElencoSchede(f, amministratore()).componi(QString());
            // Reached only when nothing was thrown; the index tells which case it was.
            ADD_FAILURE() << "case " << i;
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), ComError::TypeMismatch) << i;
        }
    }
}

// The test results are tied to the card number and not to the card's ID, so deleting one of two
// cards with the same number must leave them to the other.
TEST_P(JobListQuery, DeletingACardTakesItsResultsOnlyWhenNoOtherCardHasItsNumber)
{
    for (int test : {1, 2})
        db().execute(QStringLiteral("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (?, ?, True)"),
            {test == 1 ? 101 : 102, test});
    // An imported card that shares the number 102, in a database of a release that let it.
    db().execute(QStringLiteral("Drop Index ") + schema::IndiceNumeriSchede);
    // The ID of the copy is not kept: id[102] still means the first card, the one deleted below.
    scheda(102, 1, 1, "Copia", "X", 0, 1, 1, "Mario", {});
    EXPECT_TRUE(EliminaScheda(db(), id[101], QStringLiteral("admin")));
    EXPECT_TRUE(EliminaScheda(db(), id[102], QStringLiteral("admin")));
    // The row is already gone, so the result is false; the two log lines expected below show that
    // this attempt writes none.
    EXPECT_FALSE(EliminaScheda(db(), id[101], QStringLiteral("admin")));
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where ID = ?"), {id[101]}).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TTestCQSchede Where NumScheda = 101")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TTestCQSchede Where NumScheda = 102")).toInt(), 1);
    QFile log(log_.path() + QStringLiteral("/logcmd.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each line ends with CR LF, so the split leaves an empty last part, which is skipped to make
    // the count equal to the deletions.
    const QStringList righeLog = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(righeLog.size(), 2);
    // Only the end of the line is compared. The log holds the statement with the ID written in,
    // not with a parameter marker.
    EXPECT_TRUE(righeLog[0].endsWith(QStringLiteral(" | admin - Delete From TApparecchi Where ID = ") + QString::number(id[101])))
        << righeLog[0].toStdString();
}

// Card 101 shares its attachment with card 102, as a recalled card does: deleting card 101
// leaves the file and card 102's row.
TEST_P(JobListQuery, ADeletedCardLeavesTheFileAnotherCardNames)
{
    const QString cartella = jobcard::cartellaAllegati(log_.path());
    ASSERT_TRUE(QDir().mkpath(cartella));
    QFile file(cartella + QStringLiteral("/foto.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty: only its existence matters here.
    file.close();
    for (int numero : {101, 102})
        db().execute(QStringLiteral("Insert Into TAllegati (ID_Scheda, NumAllegato, FileAllegato) Values (?, 1, 'foto.jpg')"),
            {id[numero]});
    ASSERT_TRUE(EliminaScheda(db(), id[101], QStringLiteral("admin")));
    // The row of card 102 still names the file, so removing it with card 101 would leave 102 with
    // a broken attachment.
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TAllegati Where ID_Scheda = ?"), {id[102]}).toInt(), 1);
}

// Runs each JobListQuery test once for every engine the test support offers; the tests below take
// no parameter and run once.
INSTANTIATE_TEST_SUITE_P(Engines, JobListQuery, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// Fixes the text of the conditions and the order of their values: the markers have no names, so a
// piece moved without its value would bind the wrong one. Dates and permitted types are written
// into the text, while the order number and the state are parameters.
TEST(JobListQueryText, PiecesInTheirOrderWithTheirValues)
{
    FiltriElenco f;
    f.dataIngressoDal = "16/06/2024";
    f.dataIngressoAl = "31/12/2024";
    // The state's ID is the number before the first dash: the value bound is 3.
    f.statoRip = "3 - RIPARATO - Riparato";
    f.numOrdine = "O'1";
    ContestoElenco c;
    c.amministratore = false;
    c.operatore = "Luca";
    c.soloProprie = filtroSoloProprie(false, c.operatore);
    c.tipiPermessi = {1};
    const QueryElenco q = QueryElencoSchede(f, c).componi(QStringLiteral(",TApparecchi.NumeroScheda as [Num]"));
    EXPECT_TRUE(
        q.strSelectElenco.contains(QStringLiteral("As ID_Scheda, TApparecchi.ID ,TApparecchi.NumeroScheda as [Num] From ")));
    EXPECT_TRUE(q.strSelectElenco.endsWith(QStringLiteral("Left Join TCentriAss ON TApparecchi.ID_CentroAss = TCentriAss.ID ")));
    EXPECT_FALSE(q.strSelectElenco.contains(QStringLiteral("Order By")));
    EXPECT_EQ(q.where.sql,
        QStringLiteral("Where True  and TApparecchi.NumOrdine = ? and True and TApparecchi.DataIngresso >= "
                       "#2024-06-16#  and TApparecchi.DataIngresso <= #2024-12-31#  and TApparecchi.ID_StatoRip = ? "
                       " and (TApparecchi.Cod_TipoApparecchio = 999999 or TApparecchi.Cod_TipoApparecchio = 1)"));
    // The order number stands first because its piece does; its apostrophe has become a backquote,
    // as in the stored texts.
    EXPECT_EQ(q.valori(), (Params{"O`1", 3LL}));
    EXPECT_TRUE(q.sql().endsWith(QStringLiteral(" Order By TApparecchi.NumeroScheda DESC")));
}

TEST(JobListQueryText, TheReturnsSubqueryRepeatsItsPiecesWithTheirValues)
{
    FiltriElenco f;
    f.dataIngressoDal = "01/01/2024";
    f.dataIngressoAl = "31/12/2024";
    f.rientri = true;
    f.numeroMesiRientri = "3";
    f.nomeOperatore = "Mario";
    // Its value must appear once in the whole statement, while the operator's appears twice: once
    // in the list's conditions and once in the subquery.
    f.numOrdine = "N1"; // not repeated inside
    ContestoElenco c;
    // A fixed moment makes the limit predictable: three months before 30 June 2024 at 10:00 is 30
    // March at 10:00, with the time kept.
    c.adesso = QDateTime(QDate(2024, 6, 30), QTime(10, 0));
    // Holds references to f and c, which must therefore outlive it.
    const QueryElencoSchede b(f, c);
    const db::Statement r = b.pezzoRientri();
    EXPECT_TRUE(r.sql.contains(QStringLiteral("R.DataIngresso >= #2024-03-30 10:00:00# ")));
    EXPECT_TRUE(r.sql.contains(QStringLiteral(" and R.NomeOperatore = ? ")));
    // Cards without a serial are left out; otherwise they would form one group and all count as
    // the same device brought back.
    EXPECT_TRUE(r.sql.endsWith(QStringLiteral(" and R.SerialNumber <> '' Group By R.SerialNumber Having Count(*) > 1)")));
    EXPECT_EQ(r.params, (Params{"Mario"}));
    const QueryElenco q = b.componi(QString());
    EXPECT_EQ(q.valori(), (Params{"N1", "Mario", "Mario"}));
    // As many markers as values; the two would drift apart if the subquery repeated a condition
    // without its value.
    EXPECT_EQ(q.where.sql.count(u'?'), 3);
}

TEST(JobListRules, OwnCardsRestrictionAndTypeRights)
{
    // With no restriction the piece is a condition that is true for every card, so it can be
    // appended like the others.
    EXPECT_EQ(filtroSoloProprie(false, "Mario").sql, QStringLiteral(" and True"));
    const db::Statement p = filtroSoloProprie(true, "D'Ale");
    EXPECT_EQ(p.sql, QStringLiteral(" and TApparecchi.NomeOperatore = ?"));
    EXPECT_EQ(p.params, (Params{"D`Ale"}));
    // An empty or blank list is open to everyone. Otherwise one of the names must be equal to the
    // operator's, with blanks around it and a final ";" ignored; an operator without a name does
    // not pass a list that holds names.
    const struct {
        const char* utenti;
        const char* operatore;
        bool permesso;
    } casi[] = {
        {"", "Mario", true},
        {"  ", "Mario", true},
        {"Alberto", "Al", false},
        {"Alberto;Luca", "Luca", true},
        {"Mario; Luca", "Luca", true},
        {"mario", "Mario", false},
        {"Al;", "Al", true},
        {"Mario", "", false},
    };
    for (const auto& c : casi) EXPECT_EQ(tipoPermesso(c.utenti, c.operatore), c.permesso) << c.utenti << " / " << c.operatore;
}

TEST(JobListRules, WholeNumbers)
{
    EXPECT_EQ(tryWholeNumber("12", NumeroElenco), 12);
    // Blanks around the number are accepted; signs of grouping, decimals, exponents and
    // hexadecimal are not, and the long row of nines exceeds the 18 digits allowed.
    EXPECT_EQ(tryWholeNumber(" 7 ", NumeroElenco), 7);
    EXPECT_EQ(tryWholeNumber("-3", NumeroElenco), -3);
    for (const char* no : {"", "1,5", "1.000", "1e3", "12a", "0x10", "99999999999999999999"})
        EXPECT_FALSE(tryWholeNumber(no, NumeroElenco).has_value()) << no;
}

TEST(JobListRules, DefaultFilterKeepsItsEightPositions)
{
    FiltroDefault f;
    f.dataIngressoDal = "01/01/2024";
    f.dataIngressoAl = "31/12/2024";
    // Empty values keep their place: the serial and the card number show as nothing between
    // separators.
    EXPECT_EQ(componiFiltroDefault(f), QStringLiteral("01/01/2024$31/12/2024$$$0$0$0$0"));
    // Holds both the separator and a text that looks like its escape. It is written A%24B%2524: as
    // "%" is escaped too, the typed %24 does not come back as "$".
    f.numeroSeriale = "A$B%24";
    f.numScheda = "12";
    f.committenteTag = "10";
    f.indiceStato = 3;
    f.centroAssTag = "2";
    f.indiceTipo = 1;
    const QString testo = componiFiltroDefault(f);
    // Eight values have seven separators; an unescaped "$" in the serial would make it eight.
    EXPECT_EQ(testo.count(u'$'), 7);
    const auto letto = leggiFiltroDefault(testo);
    ASSERT_TRUE(letto.has_value());
    EXPECT_EQ(letto->numeroSeriale, QStringLiteral("A$B%24"));
    EXPECT_EQ(letto->numScheda, QStringLiteral("12"));
    EXPECT_EQ(letto->committenteTag, QStringLiteral("10"));
    EXPECT_EQ(letto->indiceStato, 3);
    EXPECT_EQ(letto->centroAssTag, QStringLiteral("2"));
    EXPECT_EQ(letto->indiceTipo, 1);
    EXPECT_FALSE(leggiFiltroDefault(Value::null()).has_value());
    EXPECT_FALSE(leggiFiltroDefault(QStringLiteral("0$0")).has_value());
    // Seven values, one short of what is needed.
    EXPECT_FALSE(leggiFiltroDefault(QStringLiteral("a$b$c$d$e$f$g")).has_value());
    // The fifth to eighth values are not whole numbers and read as zero, each on its own, without
    // refusing the filter; the ninth is ignored.
    const auto strano = leggiFiltroDefault(QStringLiteral("a$b$c$d$x$y$1;2$z$nove"));
    ASSERT_TRUE(strano.has_value());
    EXPECT_EQ(strano->committenteTag, QStringLiteral("0"));
    EXPECT_EQ(strano->centroAssTag, QStringLiteral("0"));
    EXPECT_EQ(strano->indiceStato, 0);
    EXPECT_EQ(strano->indiceTipo, 0);
}

// A threshold is reached on its own day: at 7 and 30, a card of 7 days has the first colour. The
// second colour wins whenever its threshold is reached, even if that is the lower one: at 30 and
// 7, a card of 10 days has it, and one of 40 days too. With the second at 999, a card of 400 days
// has no colour although it is past 7.
TEST(JobListRules, AgeColoursWithTheTwoThresholds)
{
    ImpostazioniElenco imp;
    imp.evidEntrataColor1 = 0x111111;
    imp.evidEntrataColor2 = 0x222222;
    const QDate oggi(2026, 3, 10);
    const struct {
        int gg1, gg2, giorniFa;
        std::optional<std::uint32_t> colore;
    } casi[] = {
        {7, 30, 10, 0x111111},
        {7, 30, 40, 0x222222},
        {7, 30, 0, std::nullopt},
        {7, 30, 7, 0x111111},
        {30, 7, 10, 0x222222},
        {30, 7, 40, 0x222222},
        {30, 7, 6, std::nullopt},
        {7, 999, 400, std::nullopt},
    };
    for (const auto& c : casi) {
        imp.evidEntrataGG1 = c.gg1;
        imp.evidEntrataGG2 = c.gg2;
        EXPECT_EQ(coloreEta(oggi.addDays(-c.giorniFa), oggi, imp), c.colore) << c.gg1 << '/' << c.gg2 << '/' << c.giorniFa;
    }
}

TEST(JobListRules, DateCycleAndPrintLine)
{
    const QDate oggi(2026, 3, 10);
    // The step before the first: passoSuccessivo takes it to 1, and the fifth expected range shows
    // the return from 4 to 1.
    int passo = 0;
    const IntervalloDate attesi[] = {{oggi, oggi}, {QDate(2026, 3, 1), QDate(2026, 3, 31)},
        {QDate(2026, 2, 1), QDate(2026, 2, 28)}, {QDate(2026, 1, 1), QDate(2026, 12, 31)}, {oggi, oggi}};
    for (const IntervalloDate& a : attesi) {
        passo = passoSuccessivo(passo);
        const IntervalloDate i = intervalloCiclo(passo, oggi);
        EXPECT_EQ(i.dal, a.dal);
        EXPECT_EQ(i.al, a.al);
    }
    // In January the last month lies in the year before.
    EXPECT_EQ(intervalloCiclo(3, QDate(2026, 1, 15)).dal, QDate(2025, 12, 1));
    // An empty name gives the plural wording with "Tutti", and the flag for the first state does
    // the same for the state. In the second line the state is the middle part of its text,
    // RIPARATO.
    EXPECT_EQ(titoloStampa("01/01/2024", "31/12/2024", "", "0 - TUTTI - TUTTI", true, ""),
        QStringLiteral(
            "Dal 01/01/2024 al 31/12/2024 - Committenti: Tutti - Stato riparazione: Tutti - Centri assistenza: Tutti"));
    EXPECT_EQ(titoloStampa("01/01/2024", "31/12/2024", "Rossi", "3 - RIPARATO - Riparato, pronto", false, "Nord"),
        QStringLiteral(
            "Dal 01/01/2024 al 31/12/2024 - Committente: Rossi - Stato riparazione: RIPARATO - Centro assistenza: Nord"));
    EXPECT_EQ(lookupClienti(""),
        QStringLiteral("Select ID, NomeCognome as Cliente, Indirizzo, Citta From TClienti  Order by NomeCognome"));
    // The name arrives already filtered, with a backquote for the apostrophe, and is put into the
    // text as it is.
    EXPECT_EQ(lookupClienti("D`An"),
        QStringLiteral("Select ID, NomeCognome as Cliente, Indirizzo, Citta From TClienti "
                       "Where NomeCognome Like '%D`An%'  Order by NomeCognome"));
}

// The window's place: centred across the screen, 200 twips from the top of a screen lower
// than 15000 twips and a tenth of the height on a taller one, kept inside the available area.
TEST(JobListRules, WindowPositionOnItsScreen)
{
    // At 15 twips a pixel, 768 pixels are 11520 twips, so the top is 200 / 15 = 13, and the left
    // is (1366 - 1100) / 2 = 133. A panel above pushes the top to 32; a height of 720 pulls it up
    // to 728 - 720 = 8. On the second screen 1440 pixels are 21600 twips, so the top is 144 and
    // the left 1366 + 730 = 2096. At 10 twips a pixel the same height is 14400 twips, and the top
    // is 200 / 10 = 20.
    const struct {
        const char* caso;
        QRect schermo, disponibile;
        QSize finestra;
        double twipsPerPixel;
        QPoint atteso;
    } casi[] = {
        {"1366 x 768, panel below", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {1100, 650}, 15, {133, 13}},
        {"1366 x 768, panel above", {0, 0, 1366, 768}, {0, 32, 1366, 736}, {1100, 650}, 15, {133, 32}},
        {"1366 x 768, too tall for 200 twips", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {1100, 720}, 15, {133, 8}},
        {"1366 x 768, larger than the area", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {1450, 760}, 15, {0, 0}},
        {"2560 x 1440 beside the first screen", {1366, 0, 2560, 1440}, {1366, 0, 2560, 1400}, {1100, 650}, 15, {2096, 144}},
        {"1440 high at 144 dpi is below 15000 twips", {0, 0, 2560, 1440}, {0, 0, 2560, 1440}, {1100, 650}, 10, {730, 20}},
    };
    for (const auto& c : casi)
        EXPECT_EQ(posizioneFinestra(c.schermo, c.disponibile, c.finestra, c.twipsPerPixel), c.atteso) << c.caso;
}

} // namespace
