// A refusal that names the programs keeping the database open names them by their first
// windows' titles: each program's first window, taken from the registration its start runs,
// shows the title the refusal reads, and every program of the installation with windows has one.
#include "card_import/frmMain.h"
#include "card_opener/VistaPratica.h"
#include "components/utilfunctions/UtilFunctions.h"
#include "editors/CollaudiFinali/CollaudiFinali.h"
#include "editors/Committenti/Committenti.h"
#include "editors/Destinazioni/Destinazioni.h"
#include "editors/FamiglieDispositivi/FamiglieDispositivi.h"
#include "editors/Fornitori/Fornitori.h"
#include "editors/ParametriPosta/frmMain.h"
#include "editors/PuntiRiparazione/PuntiRiparazione.h"
#include "editors/TransitiCellulari/frmMain.h"
#include "editors/Vettori/Vettori.h"
#include "editors/common/Programma.h"
#include "main/FinestreFixora.h"
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/MainForm.h"
#include "parts_documents/Programma.h"
#include "parts_registry/Programma.h"
#include "transport_documents/frmMain.h"
#include "web_sync/frmWebLab.h"

#include "platform/db/Connection.h"
#include "platform/schema/Schema.h"
#include "platform/ui/DialogScript.h"
#include "shared/LogComandi.h"
#include "shared/ProgrammiAperti.h"
#include "shared/TitoliFinestre.h"
#include "shared/programma/Errori.h"
#include "shared/programma/RegistroFinestre.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/ModelloSchema.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace fx;

namespace {

// Joins the texts the dialog script has recorded, one per line, so that a failed expectation can
// print what the windows said; with nothing recorded it gives an empty string.
std::string messaggi(const ui::DialogScript& d)
{
    // One local vector supplies both iterators below, so begin and end belong to the same sequence
    // whatever messages() returns.
    const std::vector<QString> m = d.messages();
    return QStringList(m.begin(), m.end()).join(u'\n').toStdString();
}

// Each test starts from a freshly filled window registry, its own temporary folder and its own
// SQLite database. The registry is reached through static calls and outlives the fixture, hence
// the clearing at both ends.
class TitoliFinestre : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once and GoogleTest skips the test body, while
        // TearDown still runs.
        ASSERT_TRUE(cartella_.isValid());
        QDir().mkpath(cartella_.filePath(QStringLiteral("SP")));
        shared::impostaCartellaProgramma(cartella_.path());
        // Entries left by an earlier test would otherwise come first and could be taken for a
        // program's first window.
        frame::RegistroFinestre::azzera();
        // The registrations receive this object by reference; as a member it outlives TearDown,
        // which empties the registry.
        UtilFunctions& util = *util_;
        // The inner lambda holds a reference to the description, not a copy, so the description
        // has to outlive the loop that runs the registrations.
        const auto editore = [](const editors::Descrizione& d) { return [&d] { editors::registraEditor(d); }; };
        // The registration each program's start runs.
        const std::function<void()> registrazioni[] = {
            [] { RegistraFinestreFixora(); },
            [] { vista::registraVista(); },
            editore(editors::descrizioneCommittenti()),
            editore(editors::descrizioneVettori()),
            editore(editors::descrizionePuntiRiparazione()),
            editore(editors::descrizioneFornitori()),
            editore(editors::descrizioneFamiglieDispositivi()),
            [] { editors::registraCollaudiFinali(); },
            [] { editors::registraDestinazioni(); },
            [] { editors::transiti::registraTransiti(); },
            [] { editors::posta::registraParametriPosta(); },
            [&util] { registry::registraSchedario(util); },
            [&util] { documenti::registraDocumenti(util); },
            [] { bolle::registraBolle(); },
            [] { cardimport::registraCaricaPratiche(); },
            [] { websync::registraWeb(); },
        };
        for (const auto& r : registrazioni) r();
        auto db = db::Connection::open(database_.connectionString());
        // The keys of these two rows become the second field for the programs that open a record.
        scheda_ = db->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello) Values (1, 'M')"));
        committente_ = db->insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (1, 'C')"));
    }
    void TearDown() override
    {
        frame::RegistroFinestre::azzera();
        frame::Finestre::azzera();
    }

    QTemporaryDir cartella_;
    test::TestDatabase database_{db::Engine::SQLite, test::modelloSchema(db::Engine::SQLite, schema::VersioneCorrente)};
    std::unique_ptr<UtilFunctions> util_ = makeUtilFunctions();
    long long scheda_ = 0;
    long long committente_ = 0;
};

// Each satellite's first window (the first its start registers) shows the name a refusal gives
// the program; the main window's title starts with it.
TEST_F(TitoliFinestre, EachProgramsFirstWindowShowsTheNameTheRefusalsGiveIt)
{
    // Not cleared between programs, so the text printed on a failure can include boxes from
    // windows opened earlier in the loop.
    ui::DialogScript dialoghi;
    const QString strConn = database_.connectionString();
    frame::Contesto& c = frame::ContestoProgramma();
    c.StrConnessioneDB = c.StrConnessioneCorrente = strConn;
    c.CartellaProgramma = cartella_.path();
    std::set<QString> visti;
    for (const frame::VoceFinestra& v : frame::RegistroFinestre::voci()) {
        // insert().second is false for a program already seen, so its later entries are skipped.
        // Fixora is tested first and so stays out of the set: 16 registrations leave 15 names for
        // the count below.
        if (v.programma == QLatin1String("Fixora") || !visti.insert(v.programma).second)
            continue;
        SCOPED_TRACE((v.programma + u'/' + v.nome).toStdString());
        frame::AperturaFinestra a;
        a.riga.strConn = strConn;
        // The second field of the programs that open a record: the card, the principal.
        QString campo2;
        if (v.programma == QLatin1String("VistaPratica"))
            campo2 = QString::number(scheda_);
        if (v.programma == QLatin1String("Destinazioni"))
            campo2 = QStringLiteral("ID_Committente=%1").arg(committente_);
        // Programs without a record to open get an empty second field.
        a.riga.campi = QStringList{strConn, campo2};
        a.riga.cartellaPropria = cartella_.filePath(QStringLiteral("SP"));
        a.riga.cartellaPrincipale = cartella_.path();
        std::unique_ptr<QWidget> w;
        // The window is assigned inside the guarded call, so a failure while making it leaves w
        // null; the assertion after this stops the test before w is dereferenced.
        EXPECT_TRUE(frame::Intercetta([&] { w = v.crea(a); })) << messaggi(dialoghi);
        ASSERT_TRUE(w) << messaggi(dialoghi);
        EXPECT_EQ(w->windowTitle().toStdString(), shared::nomeSullaFinestra(v.programma).toStdString());
    }
    // Without this count, an empty or partly filled registry would let the loop pass having
    // checked too little.
    EXPECT_EQ(visti.size(), 15u);
    frame::MainForm principale;
    const QString fixora = shared::nomeSullaFinestra(QStringLiteral("Fixora"));
    // The added space makes the name end at a word boundary: for a name X, the title "X 2" passes,
    // but "X2" or "X" alone fails.
    EXPECT_TRUE(principale.windowTitle().startsWith(fixora + u' ')) << principale.windowTitle().toStdString();
}

// Every program of the installation that shows windows (it loads the widget library) has its
// title in the table: a refusal never names one by its file.
TEST_F(TitoliFinestre, EveryProgramOfTheInstallationWithWindowsHasItsTitle)
{
    // Seeded by hand because the scan below covers just the SP folder, not the main program.
    std::set<QString> conFinestre{QStringLiteral("Fixora")};
    const QString sp = test::distDir() + QStringLiteral("/SP");
    for (const QString& nome : QDir(sp).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        QStringList file{sp + u'/' + nome};
        // For a folder, the executable files directly inside it are examined in its place; deeper
        // levels are not visited.
        if (QFileInfo(file.front()).isDir()) {
            file.clear();
            for (const QFileInfo& f : QDir(sp + u'/' + nome).entryInfoList(QDir::Files | QDir::Executable)) file << f.filePath();
        }
        for (const QString& f : file) {
            QFile programma(f);
            ASSERT_TRUE(programma.open(QIODevice::ReadOnly)) << f.toStdString();
            // A dynamically linked program carries the names of the libraries it needs as plain
            // bytes, so a search of the file's content finds the widget library without running
            // anything.
            if (programma.readAll().contains("libQt6Widgets.so"))
                conFinestre.insert(QFileInfo(f).fileName());
        }
    }
    std::set<QString> nellaTabella;
    for (const shared::TitoloDelProgramma& t : shared::titoliDeiProgrammi) nellaTabella.insert(QString::fromUtf8(t.eseguibile));
    // Sets iterate in sorted order, so equal sets give equal strings and a mismatch prints both
    // lists in full.
    const auto elenco = [](const std::set<QString>& s) { return QStringList(s.begin(), s.end()).join(u' ').toStdString(); };
    // Equality checks both directions: a program with windows but no title fails, and so does a
    // title whose program is not found in the installation.
    EXPECT_EQ(elenco(nellaTabella), elenco(conFinestre));
}

} // namespace
