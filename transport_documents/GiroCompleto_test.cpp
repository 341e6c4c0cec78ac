// The transport document editor's round trip on both engines: a document and its line with
// every column at the full size the schema description gives it, opened, saved by "Salva"
// unchanged and compared; then one value past its column, refused with nothing written.
#include "platform/db/Connection.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ValoriAlLimite.h"
#include "transport_documents/Salvataggio.h"
#include "transport_documents/frmEdit.h"

#include <QDir>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::bolle;

namespace {

// Each test starts from one stored document and its single line, both written through
// valoriAlLimite, so the same vectors serve as input, as expected values and as the source of the
// values that go one past the limit. Keys and flags that cannot take an arbitrary full-size value
// are fixed by hand in SetUp.
class TransportRoundTrip : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal assertion inside the base SetUp returns from that function alone; without this
        // check the inserts below would run on a database that was never made ready.
        if (HasFatalFailure())
            return;
        // The document below already has a key, and salvaDocumento moves UltNumDDT only for a new
        // document, so 14 plays no part when the second test saves.
        db().execute(QStringLiteral("Update TImpostazioni Set SiglaDDT = 'R', UltNumDDT = 14"));
        const long long centro
            = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')"));
        const long long committente
            = db().insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (1, 'Alfa Srl')"));
        // The row is created with its prefix alone to obtain the key; scriviValori then fills in
        // the columns of testata.
        id = db().insertGetId(QStringLiteral("Insert Into TDocTrasporto (Sigla) Values ('R')"));
        // Each entry names a column, says why it has a set value and gives that value. The columns
        // not listed are the ones tested at their full size.
        testata = test::valoriAlLimite(QStringLiteral("TDocTrasporto"),
            {
                {QStringLiteral("ID_Causale"), QStringLiteral("chosen from the reasons: \"Invio a Centro Esterno\""), Value(1)},
                {QStringLiteral("TipoMovim"), QStringLiteral("the reason's direction"), Value(QStringLiteral("U"))},
                {QStringLiteral("ID_CentroAss"), QStringLiteral("chosen from the service centres"), Value(centro)},
                {QStringLiteral("ID_Committente"), QStringLiteral("chosen from the principals"), Value(committente)},
                // Ticked, the start of transport must read as a date: left unticked, it is a
                // free text at its full size.
                {QStringLiteral("AggiornaSchedaXUscita"), QStringLiteral("a yes or no, stored 1 or 0"), Value(0)},
            });
        test::scriviValori(db(), QStringLiteral("TDocTrasporto"), id, testata);
        const long long riga = db().insertGetId(
            QStringLiteral("Insert Into TDocTrasportoRighe (ID_DocTrasporto, Descrizione) Values (?, 'x')"), {Value(id)});
        // EU has to agree with TipoMovim in the header. The save writes the document's direction
        // into the line, so any value but "U" would come back as a difference.
        righe = test::valoriAlLimite(QStringLiteral("TDocTrasportoRighe"),
            {
                {QStringLiteral("ID_DocTrasporto"), QStringLiteral("the document's key"), Value(id)},
                {QStringLiteral("EU"), QStringLiteral("the document's direction"), Value(QStringLiteral("U"))},
            });
        test::scriviValori(db(), QStringLiteral("TDocTrasportoRighe"), riga, righe);
        sp_ = database().install().path(QStringLiteral("SP"));
        QDir().mkpath(sp_);
    }
    // Saving deletes the document's lines and inserts them again, so the line's key from SetUp no
    // longer exists afterwards. The highest ID is the saved line as long as the table holds just
    // one, which the test checks before calling this.
    long long rigaSalvata() { return db().scalar(QStringLiteral("Select Max(ID) From TDocTrasportoRighe")).toInt(); }

    long long id = 0;
    // The expected values of the header and of the line; the second test also takes the
    // past-the-limit values from them.
    std::vector<test::ValoreAlLimite> testata, righe;
    QString sp_;
};

TEST_P(TransportRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    // The key is set before the window is shown, so that it opens on the stored document and not
    // on a new one.
    auto e = std::make_unique<frmEdit>(database().connectionString(), sp_);
    e->ID_Record = id;
    e->show();
    // In place before the click, so that a message raised by the save is recorded here and
    // reported by the check below.
    ui::DialogScript script;
    e->cmdSalva->click();
    // front() on an empty list is undefined, hence the choice of an empty text when there is no
    // message.
    EXPECT_TRUE(script.messages().empty()) << (script.messages().empty() ? std::string()
                                                                         : script.messages().front().toStdString());
    EXPECT_FALSE(e->isVisible());
    const QString d = test::differenze(db(), QStringLiteral("TDocTrasporto"), id, testata);
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
    // One line must remain: two would mean that the old one was not replaced, or that a
    // description of exactly the full size was split over two rows.
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TDocTrasportoRighe")).toInt(), 1);
    const QString r = test::differenze(db(), QStringLiteral("TDocTrasportoRighe"), rigaSalvata(), righe);
    EXPECT_TRUE(r.isEmpty()) << r.toStdString();
}

// One past the limit, as the window hands the document to the save.
TEST_P(TransportRoundTrip, OneValuePastItsColumnIsRefusedAndNothingIsWritten)
{
    const std::optional<DocumentoDDT> caricato = caricaDocumento(db(), id);
    // Stops the test here, because the loop below reads through the optional.
    ASSERT_TRUE(caricato);
    const auto oltre = [&](const std::vector<test::ValoreAlLimite>& v, const char* colonna) {
        return test::valoreDi(v, QString::fromLatin1(colonna)).oltre.toString();
    };
    // The refusal of each: the database's, naming its column, or the save's own for the
    // numbers it reads before writing, naming what it read.
    using Cambia = std::function<void(TestataDDT&, std::vector<RigaDDT>&)>;
    // With proprio null the database has to refuse the value by an exception naming tabella and
    // colonna. With proprio set, salvaDocumento has to return FuoriLimite with a message starting
    // with that text. The two quantities use 2147483648, one more than the 2147483647 a 32-bit
    // column holds.
    const struct {
        const char* tabella;
        const char* colonna;
        Cambia cambia;
        const char* proprio = nullptr; // the save's own refusal
    } casi[] = {
        {"TDocTrasporto", "Num", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.num = oltre(testata, "Num"); }},
        {"TDocTrasporto", "DataOraInizio",
            [&](TestataDDT& t, std::vector<RigaDDT>&) { t.dataOraInizio = oltre(testata, "DataOraInizio"); }},
        {"TDocTrasporto", "CausaleTrasporto",
            [&](TestataDDT& t, std::vector<RigaDDT>&) { t.causaleTrasporto = oltre(testata, "CausaleTrasporto"); }},
        {"TDocTrasporto", "AspettoBeni",
            [&](TestataDDT& t, std::vector<RigaDDT>&) { t.aspettoBeni = oltre(testata, "AspettoBeni"); }},
        {"TDocTrasporto", "Peso", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.peso = oltre(testata, "Peso"); }},
        {"TDocTrasporto", "Porto", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.porto = oltre(testata, "Porto"); }},
        {"TDocTrasporto", "NumColli", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.numColli = QStringLiteral("2147483648"); },
            "Il numero di colli (2147483648) è fuori dai limiti: al massimo 2.147.483.647."},
        {"TDocTrasportoRighe", "NumScheda",
            [&](TestataDDT&, std::vector<RigaDDT>& r) { r[0].numScheda = oltre(righe, "NumScheda"); }},
        {"TDocTrasportoRighe", "Matricola",
            [&](TestataDDT&, std::vector<RigaDDT>& r) { r[0].matricola = oltre(righe, "Matricola"); }},
        {"TDocTrasportoRighe", "Qta", [&](TestataDDT&, std::vector<RigaDDT>& r) { r[0].qta = QStringLiteral("2147483648"); },
            "La quantità della riga 1 (2147483648) è fuori dai limiti"},
    };
    // Both tables are read before the first case, and each case is compared with this same
    // picture, so a write left behind by one case would show at once.
    const auto prima = test::righeDi(db(), QStringLiteral("TDocTrasporto"));
    const auto primaRighe = test::righeDi(db(), QStringLiteral("TDocTrasportoRighe"));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.colonna);
        // Fresh copies, so one case's bad value does not reach the next. caricaDocumento puts the
        // values it read in letti and leaves comeLetti alone, so the save takes the changed text
        // and not the stored value.
        TestataDDT t = caricato->testata;
        std::vector<RigaDDT> r = caricato->righe;
        c.cambia(t, r);
        try {
            const EsitoSalvataggio e = salvaDocumento(db(), t, r, id);
            if (c.proprio) {
                EXPECT_EQ(e.esito, Esito::FuoriLimite);
                EXPECT_TRUE(e.messaggio().startsWith(QString::fromUtf8(c.proprio))) << e.messaggio().toStdString();
            } else {
                // Neither an exception nor an expected refusal: the value was accepted, or was
                // refused in the wrong way.
                ADD_FAILURE() << "nessun rifiuto della colonna: «" << e.messaggio().toStdString() << "»";
            }
        } catch (const std::exception& e) {
            // An exception is right only where the database is meant to refuse. A case with its
            // own message should have been stopped before any statement carried the value.
            EXPECT_EQ(c.proprio, nullptr) << fx::errorDescription(e).toStdString();
            EXPECT_TRUE(test::rifiutoDellaColonna(e, QString::fromLatin1(c.tabella), QString::fromLatin1(c.colonna)));
        }
        // For a value refused in the line, the header has already been updated and the old line
        // deleted when the insert fails. Equality here therefore proves that the whole transaction
        // was undone, not merely the failing statement.
        EXPECT_EQ(test::righeDi(db(), QStringLiteral("TDocTrasporto")), prima);
        EXPECT_EQ(test::righeDi(db(), QStringLiteral("TDocTrasportoRighe")), primaRighe);
    }
}

// Runs both tests once for each engine that TestDatabase lists.
INSTANTIATE_TEST_SUITE_P(Motori, TransportRoundTrip, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
