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

class TransportRoundTrip : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        db().execute(QStringLiteral("Update TImpostazioni Set SiglaDDT = 'R', UltNumDDT = 14"));
        const long long centro = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')"));
        const long long committente
            = db().insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (1, 'Alfa Srl')"));
        id = db().insertGetId(QStringLiteral("Insert Into TDocTrasporto (Sigla) Values ('R')"));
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
        const long long riga
            = db().insertGetId(QStringLiteral("Insert Into TDocTrasportoRighe (ID_DocTrasporto, Descrizione) Values (?, 'x')"),
                {Value(id)});
        righe = test::valoriAlLimite(QStringLiteral("TDocTrasportoRighe"),
            {
                {QStringLiteral("ID_DocTrasporto"), QStringLiteral("the document's key"), Value(id)},
                {QStringLiteral("EU"), QStringLiteral("the document's direction"), Value(QStringLiteral("U"))},
            });
        test::scriviValori(db(), QStringLiteral("TDocTrasportoRighe"), riga, righe);
        sp_ = database().install().path(QStringLiteral("SP"));
        QDir().mkpath(sp_);
    }
    long long rigaSalvata() { return db().scalar(QStringLiteral("Select Max(ID) From TDocTrasportoRighe")).toInt(); }

    long long id = 0;
    std::vector<test::ValoreAlLimite> testata, righe;
    QString sp_;
};

TEST_P(TransportRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    auto e = std::make_unique<frmEdit>(database().connectionString(), sp_);
    e->ID_Record = id;
    e->show();
    ui::DialogScript script;
    e->cmdSalva->click();
    EXPECT_TRUE(script.messages().empty()) << (script.messages().empty() ? std::string() : script.messages().front().toStdString());
    EXPECT_FALSE(e->isVisible());
    const QString d = test::differenze(db(), QStringLiteral("TDocTrasporto"), id, testata);
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TDocTrasportoRighe")).toInt(), 1);
    const QString r = test::differenze(db(), QStringLiteral("TDocTrasportoRighe"), rigaSalvata(), righe);
    EXPECT_TRUE(r.isEmpty()) << r.toStdString();
}

// One past the limit, as the window hands the document to the save.
TEST_P(TransportRoundTrip, OneValuePastItsColumnIsRefusedAndNothingIsWritten)
{
    const std::optional<DocumentoDDT> caricato = caricaDocumento(db(), id);
    ASSERT_TRUE(caricato);
    const auto oltre = [&](const std::vector<test::ValoreAlLimite>& v, const char* colonna) {
        return test::valoreDi(v, QString::fromLatin1(colonna)).oltre.toString();
    };
    const std::pair<const char*, std::function<void(TestataDDT&, std::vector<RigaDDT>&)>> casi[] = {
        {"Num", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.num = oltre(testata, "Num"); }},
        {"DataOraInizio", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.dataOraInizio = oltre(testata, "DataOraInizio"); }},
        {"CausaleTrasporto",
            [&](TestataDDT& t, std::vector<RigaDDT>&) { t.causaleTrasporto = oltre(testata, "CausaleTrasporto"); }},
        {"AspettoBeni", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.aspettoBeni = oltre(testata, "AspettoBeni"); }},
        {"Peso", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.peso = oltre(testata, "Peso"); }},
        {"Porto", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.porto = oltre(testata, "Porto"); }},
        {"NumColli", [&](TestataDDT& t, std::vector<RigaDDT>&) { t.numColli = QStringLiteral("2147483648"); }},
        {"NumScheda", [&](TestataDDT&, std::vector<RigaDDT>& r) { r[0].numScheda = oltre(righe, "NumScheda"); }},
        {"Matricola", [&](TestataDDT&, std::vector<RigaDDT>& r) { r[0].matricola = oltre(righe, "Matricola"); }},
        {"Qta", [&](TestataDDT&, std::vector<RigaDDT>& r) { r[0].qta = QStringLiteral("2147483648"); }},
    };
    const auto prima = test::righeDi(db(), QStringLiteral("TDocTrasporto"));
    const auto primaRighe = test::righeDi(db(), QStringLiteral("TDocTrasportoRighe"));
    for (const auto& [colonna, cambia] : casi) {
        TestataDDT t = caricato->testata;
        std::vector<RigaDDT> r = caricato->righe;
        cambia(t, r);
        bool salvato = false;
        try {
            salvato = salvaDocumento(db(), t, r, id).esito == Esito::Salvato;
        } catch (const std::exception&) {
        }
        EXPECT_FALSE(salvato) << colonna;
        EXPECT_EQ(test::righeDi(db(), QStringLiteral("TDocTrasporto")), prima) << colonna;
        EXPECT_EQ(test::righeDi(db(), QStringLiteral("TDocTrasportoRighe")), primaRighe) << colonna;
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, TransportRoundTrip, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
