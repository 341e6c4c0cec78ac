// The settings window's round trip on both engines: the settings row and the label row
// filled to the full size of every column of the schema description, opened, saved by
// "Salva" unchanged and compared; then one value past its column, refused with nothing written.
#include "main/settings/OpzioniDiProva.h"
#include "main/settings/OpzioniSchede.h"
#include "main/settings/frmOpzioni.h"

#include "main/frame/Contesto.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/ValoriAlLimite.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::settings;

namespace {

// Where the window's own rules narrow a column, or leave it to another program.
const std::vector<test::Eccezione>& EccezioniImpostazioni()
{
    // Each entry gives a column, the reason its full size does not suit the window and, but for
    // the two passwords, the value to use instead. The two EvidEntrataGG columns take the opposite
    // ends of the 16-bit range, so both limits are covered. A picture name survives a save only if
    // the file exists in the program folder, since copiaImmagine stores an empty name otherwise.
    static const std::vector<test::Eccezione> v = {
        {QStringLiteral("ID_StatoRipPredefinito"), QStringLiteral("chosen from the repair states' list: an existing state"),
            Value(2)},
        {QStringLiteral("TipoRicevuta"), QStringLiteral("one of the two options (0 standard, 1 reduced receipt)"), Value(1)},
        {QStringLiteral("EvidEntrataGG1"), QStringLiteral("a 16-bit whole number for the window"), Value(32767)},
        {QStringLiteral("EvidEntrataGG2"), QStringLiteral("a 16-bit whole number for the window"), Value(-32768)},
        {QStringLiteral("UltNumDDT"), QStringLiteral("a counter"), Value(test::Contatore9Cifre)},
        {QStringLiteral("FileLogo"), QStringLiteral("the name of a picture in the program folder, stored only when it is one"),
            Value(QStringLiteral("logo.png"))},
        {QStringLiteral("FileIntestazioneDDT"),
            QStringLiteral("the name of a picture in the program folder, stored only when it is one"),
            Value(QStringLiteral("logo.png"))},
        {QStringLiteral("SiglaDDT"), QStringLiteral("the transport documents' prefix, one letter"), Value(QStringLiteral("R"))},
        {QStringLiteral("InviaSMSClickatell"), QStringLiteral("the two SMS gateways exclude each other: InfoBip is on"),
            Value(false)},
        {QStringLiteral("smsPassword"), QStringLiteral("a secret, sealed anew by every save: the settings' own tests open it")},
        {QStringLiteral("PasswordInfoBip"),
            QStringLiteral("a secret, sealed anew by every save: the settings' own tests open it")},
    };
    return v;
}

const std::vector<test::Eccezione>& EccezioniEtichette()
{
    // "Brother QL" has to be one of the printers that servizi() offers, or the window would have
    // no such entry to choose.
    static const std::vector<test::Eccezione> v = {
        {QStringLiteral("ContatoreBarCode"), QStringLiteral("a counter"), Value(test::Contatore9Cifre)},
        {QStringLiteral("OrientamentoCarta"), QStringLiteral("one of the two orientations"), Value(QStringLiteral("Verticale"))},
        {QStringLiteral("StampantePredef"), QStringLiteral("chosen from the printers installed"),
            Value(QStringLiteral("Brother QL"))},
        {QStringLiteral("MatriceBarCode"), QStringLiteral("the seven digits of the EAN-13 prefix"),
            Value(QStringLiteral("8001234"))},
    };
    return v;
}

// Fills the settings row and the label row with limit values and keeps the same values in memory,
// so the tests can compare the database with them after a save or write them back before each
// case.
class SettingsRoundTrip : public test::OpzioniDiProva {
protected:
    void SetUp() override
    {
        OpzioniDiProva::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked here
        // before the database is used.
        if (HasFatalFailure())
            return;
        contesto.CartellaProgramma = cartella;
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
        impostazioni = test::valoriAlLimite(QStringLiteral("TImpostazioni"), EccezioniImpostazioni());
        etichette = test::valoriAlLimite(QStringLiteral("TImpostEtichette"), EccezioniEtichette());
        test::scriviValori(db(), QStringLiteral("TImpostazioni"), id(QStringLiteral("TImpostazioni")), impostazioni);
        test::scriviValori(db(), QStringLiteral("TImpostEtichette"), id(QStringLiteral("TImpostEtichette")), etichette);
    }
    // The query has no condition, so it counts on the table holding a single row.
    long long id(const QString& tabella) { return db().scalar(QStringLiteral("Select ID From ") + tabella).toInt(); }
    ServiziOpzioni servizi() const
    {
        ServiziOpzioni s;
        // The window must use the fixture's own key, or it could not open the secrets sealed by
        // that store.
        s.fileChiave = segreti->keyFile();
        s.stampanti = QStringList{QStringLiteral("HP LaserJet"), QStringLiteral("Brother QL")};
        s.sitoProdotto = QStringLiteral("https://www.fixora.example");
        return s;
    }
    std::unique_ptr<frmOpzioni> apri()
    {
        auto f = std::make_unique<frmOpzioni>(contesto, servizi());
        // The unique_ptr owns the window. Were it deleted on close, the tests could not ask
        // isVisible() after Salva and the pointer would delete it again.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(f->caricata());
        f->show();
        return f;
    }

    frame::Contesto contesto;
    std::vector<test::ValoreAlLimite> impostazioni;
    std::vector<test::ValoreAlLimite> etichette;
};

TEST_P(SettingsRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    auto f = apri();
    // In place before the click, so that a message raised by the save ends up in messages() for
    // the next check.
    ui::DialogScript script;
    f->cmdSalva->click();
    EXPECT_TRUE(script.messages().empty()) << (script.messages().empty() ? std::string()
                                                                         : script.messages().front().toStdString());
    EXPECT_FALSE(f->isVisible());
    // The expected values are those SetUp wrote, so an empty text means that opening and saving
    // changed none of the compared columns.
    const QString d = test::differenze(db(), QStringLiteral("TImpostazioni"), id(QStringLiteral("TImpostazioni")), impostazioni);
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
    const QString e
        = test::differenze(db(), QStringLiteral("TImpostEtichette"), id(QStringLiteral("TImpostEtichette")), etichette);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
}

// One past the limit, set as the window hands its values to the save: every kind of column
// the window writes, each refused with nothing written.
TEST_P(SettingsRoundTrip, OneValuePastItsColumnIsRefusedAndNothingIsWritten)
{
    // Each number is one step past its range: 2147483648 and -2147483649 for 32 bits, 32768 for
    // 16. valida refuses these before any write. It does not measure texts, so the three text
    // cases must fail while the rows are being written, and the transaction has to undo what came
    // before.
    const struct {
        const char* controllo;
        QString testo;
    } casi[] = {
        {"txtMittenteInfoBip", test::valoreDi(impostazioni, QStringLiteral("MittenteInfoBip")).oltre.toString()},
        {"txtMessaggioPredefSMS", test::valoreDi(impostazioni, QStringLiteral("MessaggioPredefSMS")).oltre.toString()},
        {"txtEtichTestoPredefinito", test::valoreDi(etichette, QStringLiteral("TestoPredefinito")).oltre.toString()},
        {"txtOnLineIntervalloMinuti", QStringLiteral("2147483648")},
        {"txtUltNumDDT", QStringLiteral("2147483648")},
        {"txtEvidEntrataGG1", QStringLiteral("32768")},
        {"txtContatoreBarCode", QStringLiteral("-2147483649")},
    };
    // Taken from the rows as SetUp filled them; after each refusal both tables must still equal
    // these copies.
    const auto prima = test::righeDi(db(), QStringLiteral("TImpostazioni"));
    const auto primaEtichette = test::righeDi(db(), QStringLiteral("TImpostEtichette"));
    for (const auto& c : casi) {
        // Each case from the rows as filled, whatever a case before it did.
        test::scriviValori(db(), QStringLiteral("TImpostazioni"), id(QStringLiteral("TImpostazioni")), impostazioni);
        test::scriviValori(db(), QStringLiteral("TImpostEtichette"), id(QStringLiteral("TImpostEtichette")), etichette);
        db::ConnectionOwner connessione(database().connectionString());
        // A new object for each case, since Opzioni remembers the counters and unreadable secrets
        // of its last load.
        Opzioni opzioni(connessione, *segreti, cartella);
        ValoriOpzioni v = opzioni.carica();
        // Only this box departs from what was loaded. The other numbers still show their loaded
        // text, which valida passes over, so a refusal points to this one.
        v.testi[QString::fromLatin1(c.controllo)] = c.testo;
        const EsitoSalvataggio esito = opzioni.salva(v);
        EXPECT_FALSE(esito.riuscito) << c.controllo;
        EXPECT_FALSE(esito.messaggio.isEmpty()) << c.controllo;
        // scrivi updates the settings row before the label row, so a label case that fails must
        // also take back the settings already written. That is why both tables are compared in
        // each case.
        EXPECT_EQ(test::righeDi(db(), QStringLiteral("TImpostazioni")), prima) << c.controllo;
        EXPECT_EQ(test::righeDi(db(), QStringLiteral("TImpostEtichette")), primaEtichette) << c.controllo;
    }
}

// Makes one instance of each test for every engine that engines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, SettingsRoundTrip, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
