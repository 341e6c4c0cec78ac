#include "card_import/Importazione.h"
#include "platform/db/PgConnection.h"

#include "card_import/FileCsv.h"
#include "card_import/Mappatura.h"
#include "card_import/Turno.h"
#include "main/frame/Clienti.h"
#include "platform/db/LockWait.h"
#include "platform/schema/LimitiValori.h"
#include "platform/types/Error.h"
#include "shared/NumeroScheda.h"
#include "testsupport/SchemaTest.h"

#include <QFile>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fx::cardimport {
namespace {

const QDate Oggi(2026, 3, 10);

// The mapping of the fixture files: every target once, and one heading left out.
const std::vector<RigaMappatura> Mappatura = {
    {"Rif", "RifDocRic"},
    {"Comm", "Cod_Committente"},
    {"Cliente", "ID_Cliente"},
    {"Modello", "Modello"},
    {"Marca", "Cod_Marca"},
    {"Seriale", "SerialNumber"},
    {"Seriale2", "SerialNumber2"},
    {"Difetto", "DifettoSegnalato"},
    {"Note", "NoteInterne"},
    {"Accessori", "AccessoriConsegnati"},
    {"DDT", "RifDDTEntrataComm"},
    {"Acquisto", "DataDocAcquisto"},
    {"Altro", "NOIMPORT"},
};

// Another workstation beside a run: `lavoro` runs on a thread and a connection of its own; the
// constructor returns once it has ended or waits for a lock that the run holds.
class Accanto {
public:
    explicit Accanto(std::function<void()> lavoro)
    {
        attivo_ = this;
        db::setLockWaitHook([this](bool inAttesa) {
            if (inAttesa)
                segnala();
        });
        thread_ = std::thread([this, lavoro = std::move(lavoro)] {
            try {
                lavoro();
            } catch (const std::exception& e) {
                errore_ = errorDescription(e);
            }
            segnala();
        });
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return segnalato_; });
    }
    ~Accanto() { finisci(); }

    // Waits for the other side to end; its failure fails the test.
    void finisci()
    {
        if (thread_.joinable())
            thread_.join();
        attivo_ = nullptr;
        db::setLockWaitHook({});
        if (!errore_.isEmpty())
            ADD_FAILURE() << "the other workstation failed: " << std::exchange(errore_, QString()).toStdString();
    }

    // A wait the other side tells in its own status alone (an import waiting for its turn).
    static void inAttesa()
    {
        if (attivo_)
            attivo_->segnala();
    }

private:
    void segnala()
    {
        {
            std::lock_guard l(m_);
            segnalato_ = true;
        }
        cv_.notify_all();
    }

    static inline Accanto* attivo_ = nullptr;
    std::mutex m_;
    std::condition_variable cv_;
    bool segnalato_ = false;
    QString errore_;
    std::thread thread_;
};

class Importazione : public test::SchemaTest {
protected:
    void SetUp() override
    {
        test::SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        database().exec("Insert Into TCommittenti (Codice, Committente) Values (7, 'Acme')");
        database().exec("Insert Into TMarche (Codice, Marca) Values (3, 'Nokia')");
        database().exec("Update TImpostazioni Set ID_StatoRipPredefinito = 2");
    }

    void TearDown() override
    {
        impostaSoste({});
        impostaAttesaTurno(AttesaTurnoMs);
        test::SchemaTest::TearDown();
    }

    EsitoImportazione importa(const QByteArray& file, const Avanzamento& avanzamento = {})
    {
        return importa(file, Mappatura, avanzamento);
    }

    EsitoImportazione importa(const QByteArray& file, const std::vector<RigaMappatura>& m, const Avanzamento& avanzamento = {})
    {
        TestoCsv t = decodificaCsvConAvvisi(file);
        return importaPratiche(
            db(), FileCsv{righeCsv(t.testo), t.righeNonUtf8}, m, Oggi, [this](const QString& s) { stato += s; }, avanzamento);
    }

    // The description of the fx::Error the import throws, after checking that it wrote nothing.
    QString rifiuto(const QByteArray& file)
    {
        QString descrizione;
        try {
            importa(file);
            ADD_FAILURE() << "the file was imported";
        } catch (const Error& e) {
            descrizione = e.description();
        }
        EXPECT_TRUE(schede().isEmpty());
        EXPECT_TRUE(clienti().isEmpty());
        EXPECT_TRUE(stato.isEmpty()) << stato.toStdString();
        EXPECT_FALSE(db().inTransaction());
        return descrizione;
    }

    // Each card as "number|reference|principal|brand|customer|model|purchase date".
    QStringList schede()
    {
        QStringList s;
        for (const auto& r :
            database().rows("Select t1.NumeroScheda, t1.RifDocRic, t1.Cod_Committente, t1.Cod_Marca, t2.NomeCognome, t1.Modello, "
                            "t1.DataDocAcquisto From TApparecchi t1 Left Join TClienti t2 On t1.ID_Cliente = t2.ID "
                            "Order By t1.NumeroScheda"))
            s << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(), r[5].toString(),
                r[6].toDateTime().date().toString("yyyy-MM-dd")}
                     .join(u'|');
        return s;
    }

    // Each card as "reference|customer", the customer's name in lower case.
    QStringList clientiDelleSchede()
    {
        QStringList s;
        for (const auto& r : database().rows("Select t1.RifDocRic, t2.NomeCognome From TApparecchi t1 Left Join TClienti t2 "
                                             "On t1.ID_Cliente = t2.ID Order By t1.RifDocRic"))
            s << r[0].toString() + u'|' + r[1].toString().toLower();
        return s;
    }

    // Each card as "number|reference|customer", by number, the customer's name in lower case.
    QStringList numeriDelleSchede()
    {
        QStringList s;
        for (const auto& r : database().rows("Select t1.NumeroScheda, t1.RifDocRic, t2.NomeCognome From TApparecchi t1 "
                                             "Left Join TClienti t2 On t1.ID_Cliente = t2.ID Order By t1.NumeroScheda"))
            s << r[0].toString() + u'|' + r[1].toString() + u'|' + r[2].toString().toLower();
        return s;
    }

    QStringList clienti()
    {
        QStringList c;
        for (const auto& r : database().rows("Select NomeCognome From TClienti Order By ID")) c << r[0].toString();
        return c;
    }

    // Holds the run at one of its stops, once, while `lavoro` runs beside it there (`accanto`).
    void affianca(bool primaDelCommit, std::function<void()> lavoro)
    {
        accanto.reset();
        usata = false;
        const auto punto = [this, lavoro] {
            if (!usata.exchange(true))
                accanto = std::make_unique<Accanto>(lavoro);
        };
        impostaSoste(primaDelCommit ? SosteImportazione{{}, punto, {}, {}} : SosteImportazione{punto, {}, {}, {}});
    }

    // The line a run writes while another, held after its reading, holds the turn.
    static QString attesaDelTurno() { return QStringLiteral("In attesa che finisca un'altra importazione di schede…\r\n"); }

    // Another import of `file`, on a connection of its own; its status goes to statoAltro.
    std::function<void()> altraImportazione(const QString& file)
    {
        return [this, file] {
            auto altra = database().openAnother();
            importaPratiche(*altra, righeCsv(file), Mappatura, Oggi, [this](const QString& t) {
                statoAltro += t;
                if (t.startsWith(AttesaImportazione))
                    Accanto::inAttesa();
            });
        };
    }

    QString stato;
    std::unique_ptr<Accanto> accanto;
    std::atomic<bool> usata = false;
    QString statoAltro;
};

const QByteArray Intestazione = "Rif;Comm;Cliente;Modello;Marca;Seriale;Seriale2;Difetto;Note;Accessori;DDT;Acquisto;Altro\r\n";

struct CasoImportazione {
    const char* nome;
    QByteArray file;
    QStringList schede;
    QStringList clienti;
    QString stato;
};

// clang-format off
const CasoImportazione CasiImportazione[] = {
    {"TwoCardsCrLf",
     Intestazione + "R1;Acme;Mario Rossi;S3;Nokia;111;222;Rotto;n;cover;D9;31/12/2019;x\r\n"
                    "R2;Acme;Mario Rossi;S4;Nokia;;;;;;;;\r\n",
     {"1|R1|7|3|Mario Rossi|S3|2019-12-31", "2|R2|7|3|Mario Rossi|S4|2000-01-01"}, {"Mario Rossi"},
     "Totale righe importate: 2\r\n"},
    {"FieldCountMismatch",
     Intestazione + "R1;Acme;Mario Rossi;S3\r\nR2;Acme;;S4;;;;;;;;;\r\n",
     {"1|R2|7|0||S4|2000-01-01"}, {},
     "Riga Scartata: R1;Acme;Mario Rossi;S3\r\n\r\nTotale righe importate: 1\r\n"},
    {"EmptyFirstOrSecondField",
     Intestazione + ";Acme;Mario;S3;;;;;;;;;\r\nR2;;Mario;S4;;;;;;;;;\r\nR3;Acme;;S5;;;;;;;;;\r\n",
     {"1|R3|7|0||S5|2000-01-01"}, {},
     "Riga Scartata: ;Acme;Mario;S3;;;;;;;;;\r\n\r\nRiga Scartata: R2;;Mario;S4;;;;;;;;;\r\n\r\nTotale righe importate: 1\r\n"},
    {"EmptyLineInTheMiddle",
     Intestazione + "R1;Acme;;A;;;;;;;;;\r\n\r\nR2;Acme;;B;;;;;;;;;\r\n",
     {"1|R1|7|0||A|2000-01-01", "2|R2|7|0||B|2000-01-01"}, {},
     "Riga Scartata: \r\n\r\nTotale righe importate: 2\r\n"},
    {"NoLastLineEndAndLf",
     "Rif;Comm;Modello\nR1;Acme;A\nR2;Acme;B",
     {"1|R1|7|0||A|2000-01-01", "2|R2|7|0||B|2000-01-01"}, {}, "Totale righe importate: 2\r\n"},
    {"Utf8WithBom",
     "\xEF\xBB\xBFRif;Comm;Cliente\r\nR1;Acme;Nicol\xC3\xB2 Bianchi\r\n",
     {"1|R1|7|0|" + QString::fromUtf8("Nicolò Bianchi") + "||2000-01-01"}, {QString::fromUtf8("Nicolò Bianchi")},
     "Totale righe importate: 1\r\n"},
    {"Windows1252",
     "Rif;Comm;Cliente\r\nR1;Acme;Nicol\xF2 Bianchi\r\n",
     {"1|R1|7|0|" + QString::fromUtf8("Nicolò Bianchi") + "||2000-01-01"}, {QString::fromUtf8("Nicolò Bianchi")},
     "Totale righe importate: 1\r\n"},
    {"PurchaseDates",
     "Rif;Comm;Acquisto\r\nR1;Acme;31/12/2019\r\nR2;Acme;31/02/2019\r\nR3;Acme;domani\r\nR4;Acme; 15/03/2020 \r\n",
     {"1|R1|7|0|||2019-12-31", "2|R2|7|0|||2000-01-01", "3|R3|7|0|||2000-01-01", "4|R4|7|0|||2020-03-15"}, {},
     "Totale righe importate: 4\r\n"},
    {"DuplicateBySenderReference",
     "Rif;Comm;Modello\r\nR1;Acme;A\r\nR1;Acme;B\r\nR1;Ignoto;C\r\nR1;Ignoto;D\r\nr1;Acme;E\r\n",
     {"1|R1|7|0||A|2000-01-01", "2|R1|0|0||C|2000-01-01", "3|R1|0|0||D|2000-01-01"}, {},
     "Non importata: Rif R1 già esiste\r\n"
     "Riga 4: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
     "Riga 5: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
     "Non importata: Rif r1 già esiste\r\nTotale righe importate: 3\r\n"},
    {"CustomersByName",
     "Rif;Comm;Cliente\r\nR1;Acme;M\r\nR2;Acme;Lu\r\nR3;Acme; Lu \r\nR4;Acme;LU\r\n",
     {"1|R1|7|0|||2000-01-01", "2|R2|7|0|Lu||2000-01-01", "3|R3|7|0|Lu||2000-01-01", "4|R4|7|0|Lu||2000-01-01"}, {"Lu"},
     "Totale righe importate: 4\r\n"},
    {"ApostrophesBecomeBackquotes",
     "Rif;Comm;Cliente;Modello\r\nR'1;Acme;D'Amico;Let's\r\n",
     {"1|R`1|7|0|D`Amico|Let`s|2000-01-01"}, {"D`Amico"}, "Totale righe importate: 1\r\n"},
    {"UnknownBrandAndPrincipalWithBlanks",
     "Rif;Comm;Marca\r\nR1; Acme;Nokia \r\nR2;acme;nokia\r\nR3;Acme;\r\n",
     {"1|R1|0|0|||2000-01-01", "2|R2|7|3|||2000-01-01", "3|R3|7|0|||2000-01-01"}, {},
     "Riga 2: committente \" Acme\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
     "Riga 2: marca \"Nokia \" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"
     "Totale righe importate: 3\r\n"},
    {"LoneCrLineEnds",
     "Rif;Comm;Modello\rR1;Acme;A\rR2;Acme;B\r",
     {"1|R1|7|0||A|2000-01-01", "2|R2|7|0||B|2000-01-01"}, {}, "Totale righe importate: 2\r\n"},
    {"LineWithNoneOfTheMappedValues",
     "Altro;X;Modello;Cliente\r\na;b;;\r\nc;d; ; \r\ne;f;M1;\r\n",
     {"1||0|0||M1|2000-01-01"}, {},
     "Riga 2 senza valori da importare, non importata: a;b;;\r\n"
     "Riga 3 senza valori da importare, non importata: c;d; ; \r\n"
     "Totale righe importate: 1\r\n"},
    {"Utf8WithOneBadByte",
     "Rif;Comm;Cliente;Modello\r\nR1;Acme;Nicol\xC3\xB2 Bianchi;A\r\nR2;Acme;Citt\xC3\xA0 \xE0;B\r\n",
     {"1|R1|7|0|" + QString::fromUtf8("Nicolò Bianchi") + "|A|2000-01-01", "2|R2|7|0|" + QString::fromUtf8("Città \uFFFD") + "|B|2000-01-01"},
     {QString::fromUtf8("Nicolò Bianchi"), QString::fromUtf8("Città \uFFFD")},
     "Riga 3: un byte non valido in UTF-8 è stato letto come \"\uFFFD\"\r\nTotale righe importate: 2\r\n"},
    {"HeadingsThatMatchNoRow",
     "Riferimento;Comm;Modello\r\nR1;Acme;A\r\n",
     {"1||7|0||A|2000-01-01"}, {}, "Totale righe importate: 1\r\n"},
    {"ThirtyOneColumns",
     "Rif;Comm;Modello" + QByteArray(";c").repeated(28) + "\r\nR1;Acme;A" + QByteArray(";v").repeated(28) + "\r\n",
     {"1|R1|7|0||A|2000-01-01"}, {}, "Totale righe importate: 1\r\n"},
    {"HeaderOnly", Intestazione, {}, {}, "Totale righe importate: 0\r\n"},
    {"ValuesRepeatedOnTheNextLine",
     "Rif;Comm;Marca;Modello\r\nR1;Acme;Nokia;S3\r\nR2;Acme;Nokia;S3\r\nR3;Acme ;Nokia;S3 \r\nR4;Acme;nokia;S'3\r\n"
     "R5;Acme;Nokia;S3\r\n",
     {"1|R1|7|3||S3|2000-01-01", "2|R2|7|3||S3|2000-01-01", "3|R3|0|3||S3|2000-01-01", "4|R4|7|3||S`3|2000-01-01",
      "5|R5|7|3||S3|2000-01-01"},
     {},
     "Riga 4: committente \"Acme \" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
     "Totale righe importate: 5\r\n"},
    {"DatesAndCustomersMetAgain",
     "Rif;Comm;Cliente;Acquisto\r\nR1;Acme;Anna;01/02/2020\r\nR2;Acme;Bruno;01/02/2020\r\nR1;Acme;Dario;03/03/2021\r\n"
     "R3;Acme;anna; 01/02/2020\r\nR4;Acme;Carla;1/2/20\r\nR5;Acme;Bruno;31/02/2020\r\nR6;Acme;Anna;\r\n"
     "R7;Acme;Carla;01/02/2020\r\nR8;Acme;Bruno;31/02/2020\r\nR9;Acme;Dario;2021-03-03\r\n",
     {"1|R1|7|0|Anna||2020-02-01", "2|R2|7|0|Bruno||2020-02-01", "3|R3|7|0|Anna||2020-02-01", "4|R4|7|0|Carla||2020-02-01",
      "5|R5|7|0|Bruno||2000-01-01", "6|R6|7|0|Anna||2000-01-01", "7|R7|7|0|Carla||2020-02-01", "8|R8|7|0|Bruno||2000-01-01",
      "9|R9|7|0|Dario||2021-03-03"},
     {"Anna", "Bruno", "Dario", "Carla"},
     "Non importata: Rif R1 già esiste\r\nTotale righe importate: 9\r\n"},
    {"ACustomerMetOnlyOnADuplicateLineIsStillCreated",
     "Rif;Comm;Cliente\r\nR1;Acme;Anna\r\nR1;Acme;Zeno\r\nR2;Acme;Bea\r\n",
     {"1|R1|7|0|Anna||2000-01-01", "2|R2|7|0|Bea||2000-01-01"}, {"Anna", "Zeno", "Bea"},
     "Non importata: Rif R1 già esiste\r\nTotale righe importate: 2\r\n"},
};
// clang-format on

TEST_P(Importazione, EachFixtureFileGivesTheExpectedCardsCustomersAndStatus)
{
    for (const CasoImportazione& c : CasiImportazione) {
        SCOPED_TRACE(c.nome);
        database().exec("Delete From TApparecchi");
        database().exec("Delete From TClienti");
        stato.clear();
        const EsitoImportazione e = importa(c.file);
        EXPECT_FALSE(e.annullata);
        EXPECT_EQ(e.inserite, c.schede.size());
        EXPECT_EQ(schede().join('\n').toStdString(), c.schede.join('\n').toStdString());
        EXPECT_EQ(clienti(), c.clienti);
        EXPECT_EQ(stato.toStdString(), c.stato.toStdString());
    }
}

TEST_P(Importazione, CustomersAlreadyThereAreTakenAndNewOnesNumberedInTheOrderOfTheirFirstCard)
{
    database().exec("Insert Into TClienti (NomeCognome) Values ('Gia Noto')");
    const long long noto = database().rows("Select ID From TClienti")[0][0].toInt();
    importa("Rif;Comm;Cliente\r\nR1;Acme;Zeta\r\nR2;Acme;GIA NOTO\r\nR3;Acme;Alfa\r\nR4;Acme;zeta\r\nR5;Acme;Gia Noto\r\n");
    const auto c = database().rows("Select ID, NomeCognome From TClienti Order By ID");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1][1].toString(), "Zeta");
    EXPECT_EQ(c[2][1].toString(), "Alfa");
    EXPECT_GT(c[1][0].toInt(), noto);
    EXPECT_GT(c[2][0].toInt(), c[1][0].toInt());
    const auto s = database().rows("Select ID_Cliente From TApparecchi Order By NumeroScheda");
    ASSERT_EQ(s.size(), 5u);
    const long long attesi[] = {c[1][0].toInt(), noto, c[2][0].toInt(), c[1][0].toInt(), noto};
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i][0].toInt(), attesi[i]) << i;
}

TEST_P(Importazione, CardsAreNumberedAfterTheHighestAndTakeTheDefaultsOfTheRun)
{
    database().exec("Insert Into TApparecchi (NumeroScheda, RifDocRic, Cod_Committente) Values (41, 'R1', 7)");
    importa("Rif;Comm;Modello\r\nR1;Acme;gia\r\nR2;Acme;nuova\r\nR3;Acme;altra\r\n");
    const auto r = database().rows("Select NumeroScheda, ID_StatoRip, DataIngresso, DataRiparazione, Modello From TApparecchi "
                                   "Where NumeroScheda > 41 Order By NumeroScheda");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0].toInt(), 42);
    EXPECT_EQ(r[1][0].toInt(), 43);
    EXPECT_EQ(r[0][1].toInt(), 2);
    EXPECT_EQ(r[0][2].toDateTime().date(), Oggi);
    EXPECT_TRUE(r[0][3].isNull());
    EXPECT_EQ(r[0][4].toString(), "nuova");
    EXPECT_EQ(stato, "Non importata: Rif R1 già esiste\r\nTotale righe importate: 2\r\n");
}

TEST_P(Importazione, AFileOfMoreColumnsThanTheMapHoldsIsRefusedBeforeAnythingIsWritten)
{
    const QByteArray file
        = "Rif;Comm;Cliente" + QByteArray(";c").repeated(29) + "\r\nR1;x;Mario" + QByteArray(";v").repeated(29) + "\r\n";
    try {
        importa(file);
        FAIL() << "a file of 32 columns was imported";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains("32 colonne")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("31")) << e.description().toStdString();
    }
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_TRUE(stato.isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Importazione, AFailingLineRollsTheWholeRunBackAndSaysWhichLine)
{
    database().exec("Insert Into TClienti (NomeCognome) Values ('Gia Noto')");
    const QByteArray file
        = "Rif;Comm;Cliente;Modello\r\nR1;x;Nuovo Cliente;A\r\nR2;x;Altro Nuovo;" + QByteArray(51, 'M') + "\r\n";
    try {
        importa(file);
        FAIL() << "a model of 51 characters was stored";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().startsWith("Riga 3 del file: ")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("Modello")) << e.description().toStdString();
    }
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_EQ(clienti(), QStringList{"Gia Noto"});
    EXPECT_FALSE(db().inTransaction());
    // The connection goes on working after the rollback.
    importa("Rif;Comm;Modello\r\nR1;x;A\r\n");
    EXPECT_EQ(schede().size(), 1);
}

TEST_P(Importazione, ACancelRollsTheRunBack)
{
    qsizetype chiamate = 0;
    const EsitoImportazione e = importa(
        "Rif;Comm;Cliente\r\nR1;x;Anna Neri\r\nR2;x;Bruno Verdi\r\nR3;x;Carla\r\n", [&](qsizetype fatte, qsizetype totale) {
            ++chiamate;
            EXPECT_EQ(totale, 3);
            return fatte < 2;
        });
    EXPECT_TRUE(e.annullata);
    EXPECT_EQ(chiamate, 2);
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_TRUE(stato.endsWith("Importazione annullata: nessuna scheda importata.\r\n")) << stato.toStdString();
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Importazione, WithoutTheSettingsRowNothingIsImported)
{
    database().exec("Delete From TImpostazioni");
    EXPECT_THROW(importa("Rif;Comm;Cliente\r\nR1;x;Anna Neri\r\n"), Error);
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Importazione, TheLaterOfTwoMatchingGridRowsCounts)
{
    const std::vector<RigaMappatura> m = {{"A", "Modello"}, {"B", "RifDocRic"}, {"A", "SerialNumber"}, {"C", ""}};
    importaPratiche(db(), {"A;B;C", "x;R1;y"}, m, Oggi, [](const QString&) {});
    const auto r = database().rows("Select Modello, SerialNumber, RifDocRic From TApparecchi");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toString(), "");
    EXPECT_EQ(r[0][1].toString(), "x");
    EXPECT_EQ(r[0][2].toString(), "R1");
}

TEST_P(Importazione, AMappingSavedWithAnApostropheMatchesTheFileAsWritten)
{
    // The second mapping is one an earlier release saved, its apostrophe as a backquote.
    for (const QString& salvata : {QString("Nome d'uso"), QString("Nome d`uso")}) {
        SCOPED_TRACE(salvata.toStdString());
        database().exec("Delete From TApparecchi");
        salvaMappatura(db(), {{"Rif", "RifDocRic"}, {salvata, "Modello"}});
        importa("Rif;Nome d'uso\r\nR1;Galaxy\r\n", leggiMappatura(db()));
        EXPECT_EQ(schede(), QStringList{"1|R1|0|0||Galaxy|2000-01-01"});
    }
    EXPECT_EQ(leggiMappatura(db()).at(1).nomeColonna, "Nome d`uso");
    salvaMappatura(db(), {{"Nome d'uso", "Modello"}});
    EXPECT_EQ(leggiMappatura(db()).at(0).nomeColonna, "Nome d'uso");
}

TEST_P(Importazione, AFileWhoseHeadingsMatchNoRowIsRefusedNamingTheHeadings)
{
    QByteArray utf16;
    const QString testo = "Rif;Comm;Modello\r\nR1;Acme;A\r\nR2;Acme;B\r\n";
    utf16 += "\xFF\xFE";
    utf16 += QByteArray(reinterpret_cast<const char*>(testo.utf16()), testo.size() * 2);
    QByteArray casuali;
    for (int i = 0; i < 4000; ++i) casuali += char((i * 7919 + 13) % 251);
    const struct {
        const char* nome;
        QByteArray file;
        QString trovate;
    } casi[] = {
        {"AnotherLayout", "Codice;Nome;Telefono\r\n1;Anna;333\r\n2;Bruno;334\r\n", "trovate: \"Codice\", \"Nome\", \"Telefono\""},
        {"Utf16", utf16, "trovate: \""},
        {"RandomBytes", casuali, "trovate: \""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString d = rifiuto(c.file);
        EXPECT_TRUE(d.contains("Attese: \"Rif\", \"Comm\", \"Cliente\"")) << d.toStdString();
        EXPECT_TRUE(d.contains(c.trovate)) << d.toStdString();
        EXPECT_TRUE(d.endsWith("Nessuna scheda importata.")) << d.toStdString();
        EXPECT_LT(d.size(), 1200);
    }
}

TEST_P(Importazione, ANulCharacterRefusesTheFileNamingItsLineOnEveryEngine)
{
    const QString d
        = rifiuto("Rif;Comm;Cliente;Modello\r\nR1;Acme;Anna Neri;A\r\nR2;Acme;Bruno;B" + QByteArray(1, '\0') + "coda\r\n");
    EXPECT_TRUE(d.startsWith("Riga 3 del file: ")) << d.toStdString();
    EXPECT_TRUE(d.contains("NUL")) << d.toStdString();
}

TEST_P(Importazione, TheStatusShowsOnlyTheStartOfALongDiscardedLine)
{
    const QByteArray lunga = "R1;" + QByteArray(3'000'000, 'z');
    importa("Rif;Comm;Modello\r\n" + lunga + "\r\nR2;Acme;A\r\n");
    EXPECT_TRUE(stato.startsWith("Riga Scartata: R1;zzz")) << stato.left(300).toStdString();
    EXPECT_TRUE(stato.contains(QString::fromUtf8("… (3000003 caratteri)"))) << stato.left(300).toStdString();
    EXPECT_LT(stato.size(), MassimoTestoRiga + 200);
    EXPECT_EQ(schede().size(), 1);
}

TEST_P(Importazione, TheFileIsReadAndCheckedBeforeTheWriteTransactionOpens)
{
    std::vector<bool> inTransazione;
    importa("Rif;Comm;Modello\r\nR1;Acme;A\r\nR2;;B\r\nR3;Acme;C\r\n", [&](qsizetype, qsizetype) {
        inTransazione.push_back(db().inTransaction());
        return true;
    });
    // Three lines checked outside it, then the two accepted ones written inside.
    EXPECT_EQ(inTransazione, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(schede().size(), 2);
}

TEST_P(Importazione, ACardSavedElsewhereDuringTheImportTakesANumberPastItsBlock)
{
    database().exec("Insert Into TApparecchi (NumeroScheda, Modello) Values (10, 'prima')");
    // PostgreSQL writes the rows beside other writers: the save runs while the rows go in,
    // and would wait for the whole import if the counter were held. SQLite has one writer.
    const bool durante = GetParam() == db::Engine::PostgreSQL;
    long long salvata = 0;
    const auto salva = [&] {
        auto altra = database().openAnother();
        altra->writeTransaction([&] {
            salvata = shared::NuovoNumeroScheda(*altra);
            altra->execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (?, 'altrove')", {Value(salvata)});
        });
    };
    importa("Rif;Comm;Modello\r\nR1;Acme;A\r\nR1;Acme;doppia\r\nR2;Acme;B\r\nR3;Acme;C\r\n", [&](qsizetype, qsizetype) {
        if (durante && db().inTransaction() && salvata == 0)
            salva();
        return true;
    });
    if (!durante)
        salva();
    EXPECT_EQ(salvata, 14);
    EXPECT_EQ(schede(),
        (QStringList{"10||0|0||prima|", "11|R1|7|0||A|2000-01-01", "12|R2|7|0||B|2000-01-01", "13|R3|7|0||C|2000-01-01",
            "14||0|0||altrove|"}));
    EXPECT_EQ(stato, "Non importata: Rif R1 già esiste\r\nTotale righe importate: 3\r\n");
}

TEST_P(Importazione, AFailedRunKeepsTheStatusLinesWrittenBeforeTheError)
{
    // A line that cannot be stored stops the run there; the discarded line before it was told.
    try {
        importa("Rif;Comm;Modello\r\nR1;Acme\r\nR2;Acme;A\r\nR3;Acme;" + QByteArray(51, 'M') + "\r\nR4;x\r\n");
        ADD_FAILURE() << "a model of 51 characters was stored";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().startsWith("Riga 4 del file: ")) << e.description().toStdString();
    }
    EXPECT_EQ(stato.toStdString(), "Riga Scartata: R1;Acme\r\n\r\n");
    // A failure once every line is written: each line's outcome was told.
    stato.clear();
    impostaSoste({{}, [] { throw Error(Error::Generic, "prova", "disco pieno"); }, {}, {}});
    EXPECT_THROW(importa("Rif;Comm;Modello\r\nR1;Acme\r\nR2;Acme;A\r\nR2;Acme;B\r\n"), Error);
    EXPECT_EQ(stato.toStdString(), "Riga Scartata: R1;Acme\r\n\r\nNon importata: Rif R2 già esiste\r\n");
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Importazione, TwoImportsAtOnceCreateEachNewCustomerOnce)
{
    affianca(false, altraImportazione("Rif;Comm;Cliente\r\nB1;Acme;anna\r\nB2;Acme;Bruno\r\nB3;Acme;Dario\r\n"));
    EsitoImportazione e;
    // A number or a customer taken twice would fail one side on the database's constraints.
    EXPECT_NO_THROW(e = importa("Rif;Comm;Cliente\r\nA1;Acme;Anna\r\nA2;Acme;Bruno\r\nA3;Acme;Carla\r\n"));
    ASSERT_TRUE(accanto);
    accanto->finisci();
    EXPECT_EQ(e.inserite, 3);
    QStringList nomi;
    for (const QString& c : clienti()) nomi << c.toLower();
    nomi.sort();
    EXPECT_EQ(nomi, (QStringList{"anna", "bruno", "carla", "dario"}));
    EXPECT_EQ(clientiDelleSchede(), (QStringList{"A1|anna", "A2|bruno", "A3|carla", "B1|anna", "B2|bruno", "B3|dario"}));
    // The run that commits first takes the first numbers: the one holding the turn, held
    // after its reading while the other waited for it.
    const QStringList a{"A1|anna", "A2|bruno", "A3|carla"};
    const QStringList b{"B1|anna", "B2|bruno", "B3|dario"};
    QStringList attese;
    for (const QString& s : a + b) attese << QString::number(attese.size() + 1) + u'|' + s;
    EXPECT_EQ(numeriDelleSchede(), attese);
    EXPECT_EQ(stato, "Totale righe importate: 3\r\n");
    EXPECT_EQ(statoAltro, attesaDelTurno() + "Totale righe importate: 3\r\n");
}

TEST_P(Importazione, TheSameFileImportedTwiceAtOnceStoresEachCardOnce)
{
    const QByteArray file = "Rif;Comm;Cliente\r\nR1;Acme;Anna\r\nR2;Acme;Bruno\r\n";
    affianca(false, altraImportazione(QString::fromLatin1(file)));
    importa(file);
    ASSERT_TRUE(accanto);
    accanto->finisci();
    EXPECT_EQ(schede(), (QStringList{"1|R1|7|0|Anna||2000-01-01", "2|R2|7|0|Bruno||2000-01-01"}));
    EXPECT_EQ(clienti().size(), 2);
    // Whichever ran second found every card there.
    const QString secondo
        = "Non importata: Rif R1 già esiste\r\nNon importata: Rif R2 già esiste\r\nTotale righe importate: 0\r\n";
    QStringList esiti{stato, statoAltro};
    esiti.sort();
    QStringList attesi{attesaDelTurno() + secondo, "Totale righe importate: 2\r\n"};
    attesi.sort();
    EXPECT_EQ(esiti, attesi);
}

// What the threads of a race test tell one another: a flag set under one lock, the wait for
// it, and which thread is running.
struct Segnali {
    std::mutex m;
    std::condition_variable cv;
    void segna(bool& cosa)
    {
        {
            std::lock_guard l(m);
            cosa = true;
        }
        cv.notify_all();
    }
    void aspetta(const bool& cosa)
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return cosa; });
    }
    bool qui(const std::thread::id& chi)
    {
        std::lock_guard l(m);
        return std::this_thread::get_id() == chi;
    }
};

// A card saved on another workstation, on a thread of its own: its id, the error it met and
// its end are told through the signals.
std::thread salvataggioAccanto(
    test::TestDatabase& database, Segnali& segnali, std::thread::id& id, QString& errore, bool* finito = nullptr)
{
    return std::thread([&database, &segnali, &id, &errore, finito] {
        {
            std::lock_guard l(segnali.m);
            id = std::this_thread::get_id();
        }
        try {
            auto altra = database.openAnother();
            altra->writeTransaction([&] {
                altra->execute("Insert Into TApparecchi (NumeroScheda, Modello) Values (?, 'salvata')",
                    {Value(shared::NuovoNumeroScheda(*altra))});
            });
        } catch (const std::exception& e) {
            std::lock_guard l(segnali.m);
            errore = errorDescription(e);
        }
        if (finito)
            segnali.segna(*finito);
    });
}

// The turn of the imports, held here as another run holds it while it reads and writes.
class TurnoTenuto {
public:
    explicit TurnoTenuto(test::TestDatabase& database) : blocco_(database.connectionString())
    {
        EXPECT_TRUE(blocco_.disponibile());
        EXPECT_TRUE(blocco_.prendi());
    }
    void lascia() { blocco_.lascia(); }

private:
    BloccoImportazioni blocco_;
};

TEST_P(Importazione, AnImportWaitsForTheTurnOfAnotherAsLongAsThatRunsLettingTheWindowThrough)
{
    impostaAttesaTurno(1);
    int avvisiAttesa = 0;
    db::setLockWaitHook([&](bool inAttesa) { avvisiAttesa += inAttesa ? 1 : 0; });
    TurnoTenuto turno(database());
    // The wait reports itself between its steps with nothing done; the turn is given up at the
    // second report, so the run has waited past one whole step.
    int attese = 0;
    const EsitoImportazione e
        = importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\nR2;Acme;Bruno\r\n", [&](qsizetype fatte, qsizetype totale) {
              EXPECT_EQ(totale, 2);
              if (fatte == 0 && ++attese == 2)
                  turno.lascia();
              return true;
          });
    db::setLockWaitHook({});
    EXPECT_FALSE(e.annullata);
    EXPECT_EQ(e.inserite, 2);
    EXPECT_EQ(attese, 2);
    // Told in the run's status alone: no notice of a database wait beside it.
    EXPECT_EQ(avvisiAttesa, 0);
    EXPECT_EQ(schede(), (QStringList{"1|R1|7|0|Anna||2000-01-01", "2|R2|7|0|Bruno||2000-01-01"}));
    EXPECT_EQ(stato, "In attesa che finisca un'altra importazione di schede…\r\nTotale righe importate: 2\r\n");
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(Importazione, ACancelWhileWaitingForTheTurnWritesNothing)
{
    impostaAttesaTurno(1);
    TurnoTenuto turno(database());
    int attese = 0;
    const EsitoImportazione e = importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n", [&](qsizetype fatte, qsizetype) {
        if (fatte > 0)
            return true;
        return ++attese < 2;
    });
    EXPECT_TRUE(e.annullata);
    EXPECT_EQ(e.inserite, 0);
    EXPECT_EQ(attese, 2);
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_EQ(
        stato, "In attesa che finisca un'altra importazione di schede…\r\nImportazione annullata: nessuna scheda importata.\r\n");
    EXPECT_FALSE(db().inTransaction());
    // The turn given up by the cancelled run is free for the next.
    turno.lascia();
    EXPECT_EQ(importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n").inserite, 1);
}

// A first import, on a thread and a connection of its own, held before its commit (its rows
// in, its turn held) until lascia(); the constructor returns once it is held there.
class PrimaImportazione {
public:
    PrimaImportazione(test::TestDatabase& database, const QString& file)
    {
        impostaSoste({{}, [this] { tieni(); }, {}, {}});
        thread_ = std::thread([this, &database, file] {
            try {
                const auto cn = database.openAnother();
                esito_ = importaPratiche(*cn, righeCsv(file), Mappatura, Oggi, [this](const QString& t) { stato_ += t; });
            } catch (const std::exception& e) {
                errore_ = errorDescription(e);
            }
            std::lock_guard l(m_);
            tenuta_ = true; // a run that failed before it is never held
            cv_.notify_all();
        });
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return tenuta_; });
    }
    ~PrimaImportazione() { lascia(); }

    // Lets it commit and waits for its end.
    void lascia()
    {
        {
            std::lock_guard l(m_);
            lasciata_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    const EsitoImportazione& esito() const { return esito_; }
    const QString& stato() const { return stato_; }
    const QString& errore() const { return errore_; }

private:
    // Its stop before the commit; any later run passes it.
    void tieni()
    {
        std::unique_lock l(m_);
        if (std::exchange(usata_, true))
            return;
        tenuta_ = true;
        cv_.notify_all();
        cv_.wait(l, [this] { return lasciata_; });
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool usata_ = false;
    bool tenuta_ = false;
    bool lasciata_ = false;
    EsitoImportazione esito_;
    QString stato_;
    QString errore_;
    std::thread thread_;
};

TEST_P(Importazione, AnImportWaitsForAnotherPastTheEnginesOwnWaitThenImportsEachLineRightOrIsCancelled)
{
    // The engine's own wait for the lock, which gave up before: SQLite's busy time-out; on a
    // server each step is a lock wait with a time-out of its own.
    const int motore = GetParam() == db::Engine::SQLite ? int(db().scalar("PRAGMA busy_timeout").toInt()) : AttesaTurnoMs;
    ASSERT_GT(motore, 0);
    // The steps of the wait, each AttesaTurnoMs long after the first report: past that time.
    const int passiOltre = motore / AttesaTurnoMs + 2;
    const QString primo = "Rif;Comm;Cliente;Marca\r\nR1;Acme;Anna;Nokia\r\nR2;Acme;Bruno;Nokia\r\n";
    const QByteArray secondo = "Rif;Comm;Cliente;Marca\r\nR2;Acme;bruno;Ignota\r\nR3;Acme;Anna;Nokia\r\nR4;Acme;Carla;Ignota\r\n";
    const QString attesa = "In attesa che finisca un'altra importazione di schede…\r\n";
    const struct {
        const char* nome;
        int passi; // the wait's reports before the answer
        bool annulla; // the answer: "Annulla", or the first run let go
        QStringList schede;
        QStringList clienti;
        QString stato;
    } casi[] = {
        {"waits past it", passiOltre, false,
            {"1|R1|7|3|Anna||2000-01-01", "2|R2|7|3|Bruno||2000-01-01", "3|R3|7|3|Anna||2000-01-01",
                "4|R4|7|0|Carla||2000-01-01"},
            {"Anna", "Bruno", "Carla"},
            attesa
                + "Non importata: Rif R2 già esiste\r\n"
                  "Riga 4: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"
                  "Totale righe importate: 2\r\n"},
        {"cancelled", 2, true, {"1|R1|7|3|Anna||2000-01-01", "2|R2|7|3|Bruno||2000-01-01"}, {"Anna", "Bruno"},
            attesa + "Importazione annullata: nessuna scheda importata.\r\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        database().exec("Delete From TApparecchi");
        database().exec("Delete From TClienti");
        stato.clear();
        std::atomic<int> avvisiAttesa = 0;
        db::setLockWaitHook([&](bool inAttesa) { avvisiAttesa += inAttesa ? 1 : 0; });
        PrimaImportazione prima(database(), primo);
        int attese = 0;
        const EsitoImportazione e = importa(secondo, [&](qsizetype fatte, qsizetype totale) {
            EXPECT_EQ(totale, 3);
            if (fatte > 0 || ++attese < c.passi)
                return true;
            if (c.annulla)
                return false;
            prima.lascia();
            return true;
        });
        prima.lascia();
        db::setLockWaitHook({});
        EXPECT_EQ(prima.errore().toStdString(), "");
        EXPECT_EQ(prima.esito().inserite, 2);
        EXPECT_EQ(prima.stato(), "Totale righe importate: 2\r\n");
        EXPECT_EQ(e.annullata, c.annulla);
        EXPECT_EQ(e.inserite, c.annulla ? 0 : 2);
        EXPECT_EQ(attese, c.passi);
        // Told in the run's status alone: no notice of a database wait beside it.
        EXPECT_EQ(avvisiAttesa, 0);
        EXPECT_EQ(schede(), c.schede);
        EXPECT_EQ(clienti(), c.clienti);
        EXPECT_EQ(stato.toStdString(), c.stato.toStdString());
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_P(Importazione, TheWindowsEventsRunWhileAnImportWaitsForItsTurn)
{
    impostaAttesaTurno(1);
    TurnoTenuto turno(database());
    // A timer of the window, due at once: it runs only if the wait lets the events through,
    // and it lets the turn go. The progress callback lets no event through of its own.
    int attese = 0;
    int atteseAlTimer = -1;
    QTimer::singleShot(0, [&] {
        atteseAlTimer = attese;
        turno.lascia();
    });
    const EsitoImportazione e = importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n", [&](qsizetype fatte, qsizetype) {
        if (fatte == 0)
            ++attese;
        return attese < 50;
    });
    EXPECT_EQ(atteseAlTimer, 1);
    EXPECT_FALSE(e.annullata);
    EXPECT_EQ(e.inserite, 1);
    EXPECT_EQ(stato, "In attesa che finisca un'altra importazione di schede…\r\nTotale righe importate: 1\r\n");
}

TEST_P(Importazione, TheWaitSaysWhatTheRunWaitsFor)
{
    impostaAttesaTurno(1);
    const bool sqlite = GetParam() == db::Engine::SQLite;
    const QString bloccoFile = db::ConnectionString::parse(database().connectionString()).dataSource + "-importazioni";
    // What holds the run: another import's turn; on SQLite another program's write, with the
    // run's turn taken, or without a lock of the imports to tell one from the other. The
    // holder lets go at the second report of the wait (past one whole step), or the operator
    // cancels there.
    enum class Chi { Import, Scrittura, Ignoto };
    const struct {
        const char* nome;
        Chi chi;
        bool annulla;
        QString attesa;
    } casi[] = {
        {"another import", Chi::Import, false, AttesaImportazione},
        {"another program's write", Chi::Scrittura, false, AttesaScrittura},
        {"another program's write, cancelled", Chi::Scrittura, true, AttesaScrittura},
        {"no lock of the imports", Chi::Ignoto, false, AttesaDatabase},
    };
    for (const auto& c : casi) {
        if (!sqlite && c.chi != Chi::Import)
            continue;
        SCOPED_TRACE(c.nome);
        database().exec("Delete From TApparecchi");
        database().exec("Delete From TClienti");
        stato.clear();
        std::unique_ptr<TurnoTenuto> turno;
        std::unique_ptr<db::Connection> scrittore;
        if (c.chi == Chi::Import)
            turno = std::make_unique<TurnoTenuto>(database());
        else {
            if (c.chi == Chi::Ignoto) {
                // A lock file that cannot be opened: a link into a folder that is not there.
                ASSERT_TRUE(QFile::remove(bloccoFile) || !QFile::exists(bloccoFile));
                ASSERT_TRUE(QFile::link("/non-esiste/importazioni", bloccoFile));
            }
            scrittore = database().openAnother();
            scrittore->beginWriteTrans();
        }
        int avvisiAttesa = 0;
        db::setLockWaitHook([&](bool inAttesa) { avvisiAttesa += inAttesa ? 1 : 0; });
        int attese = 0;
        const EsitoImportazione e = importa("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n", [&](qsizetype fatte, qsizetype) {
            if (fatte > 0 || ++attese < 2)
                return true;
            if (c.annulla)
                return false;
            if (turno)
                turno->lascia();
            if (scrittore)
                scrittore->rollbackTrans();
            return true;
        });
        db::setLockWaitHook({});
        if (c.chi == Chi::Ignoto)
            QFile::remove(bloccoFile);
        EXPECT_EQ(attese, 2);
        // Told in the run's status alone: no notice of a database wait beside it.
        EXPECT_EQ(avvisiAttesa, 0);
        EXPECT_EQ(e.annullata, c.annulla);
        EXPECT_EQ(e.inserite, c.annulla ? 0 : 1);
        EXPECT_EQ(schede().size(), c.annulla ? 0 : 1);
        EXPECT_EQ(clienti().size(), c.annulla ? 0 : 1);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(stato.toStdString(),
            (c.attesa + "\r\n"
                + (c.annulla ? "Importazione annullata: nessuna scheda importata.\r\n" : "Totale righe importate: 1\r\n"))
                .toStdString());
    }
}

TEST_P(Importazione, AFailedRunTellsNoNoteOfACardAsIfItHadGoneIn)
{
    // Line 2 without its principal, line 3 without its brand, line 4 discarded, line 5 a
    // duplicate of line 3: those two cards would have gone in with a note each.
    const QByteArray file
        = "Rif;Comm;Marca\r\nR1;Ignoto;Nokia\r\nR2;Acme;Ignota\r\nR3;Acme\r\nR2;Acme;Nokia\r\nR4;Acme;Nokia\r\n";
    const auto guasto = [] { throw Error(Error::Generic, "prova", "disco pieno"); };
    const struct {
        const char* nome;
        SosteImportazione soste;
        bool riga; // failing while line 6 is written, else once every line is written
    } casi[] = {
        {"before the commit", {{}, guasto, {}, {}}, false},
        {"under the writers' lock", {{}, {}, guasto, {}}, false},
        {"at the last line", {}, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        stato.clear();
        impostaSoste(c.soste);
        QString descrizione;
        try {
            importa(file, [&](qsizetype fatte, qsizetype) {
                if (c.riga && db().inTransaction() && fatte == 5)
                    guasto();
                return true;
            });
            ADD_FAILURE() << "the run did not fail";
        } catch (const Error& e) {
            descrizione = e.description();
        }
        EXPECT_EQ(descrizione.toStdString(),
            ((c.riga ? "Riga 6 del file: " : "") + QString("disco pieno. Nessuna scheda importata.")).toStdString());
        EXPECT_EQ(stato.toStdString(), "Riga Scartata: R3;Acme\r\n\r\nNon importata: Rif R2 già esiste\r\n");
        EXPECT_TRUE(schede().isEmpty());
        EXPECT_FALSE(db().inTransaction());
    }
    // Committed, the same file tells each card's note.
    stato.clear();
    impostaSoste({});
    EXPECT_EQ(importa(file).inserite, 3);
    EXPECT_EQ(stato.toStdString(),
        "Riga 2: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
        "Riga 3: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"
        "Riga Scartata: R3;Acme\r\n\r\nNon importata: Rif R2 già esiste\r\nTotale righe importate: 3\r\n");
}

// A card saved on another workstation while one import writes and a second waits for its turn
// waits for the first import's write alone: the second, once it has its turn, is held until
// the save is over, and the save must not need it to end. On SQLite the second holds no write
// lock while it waits or reads; on a server the first's rows hold the counter only at their
// commit.
TEST_P(Importazione, ACardSavedWhileOneImportWritesAndAnotherWaitsWaitsForTheFirstAlone)
{
    impostaAttesaTurno(1);
    Segnali segnali;
    std::mutex& m = segnali.m;
    std::thread::id idB;
    std::thread::id idSalvataggio;
    bool aTenuta = false;
    bool aLasciata = false;
    bool bInAttesa = false;
    bool salvataggioInAttesa = false;
    bool salvataggioFinito = false;
    bool bAlTurno = false;
    QString erroreSalvataggio;
    QString statoB;
    const auto segna = [&](bool& cosa) { segnali.segna(cosa); };
    const auto aspetta = [&](const bool& cosa) { segnali.aspetta(cosa); };
    const auto qui = [&](const std::thread::id& chi) { return segnali.qui(chi); };
    std::thread::id idA;
    db::setLockWaitHook([&](bool inAttesa) {
        if (inAttesa && qui(idSalvataggio))
            segna(salvataggioInAttesa);
    });
    impostaSoste({{}, {},
        [&] {
            if (!qui(idA))
                return;
            segna(aTenuta);
            aspetta(aLasciata);
        },
        [&] {
            if (!qui(idB))
                return;
            segna(bAlTurno);
            aspetta(salvataggioFinito);
        }});
    const auto importaSu = [&](std::thread::id& id, const QString& file, QString* statoRun) {
        return std::thread([&, file, statoRun] {
            {
                std::lock_guard l(m);
                id = std::this_thread::get_id();
            }
            try {
                auto cn = database().openAnother();
                importaPratiche(*cn, righeCsv(file), Mappatura, Oggi, [&](const QString& t) {
                    if (!statoRun)
                        return;
                    {
                        std::lock_guard l(m);
                        *statoRun += t;
                    }
                    if (t.startsWith(AttesaImportazione))
                        segna(bInAttesa);
                });
            } catch (const std::exception& e) {
                ADD_FAILURE() << errorDescription(e).toStdString();
            }
        });
    };
    std::thread a = importaSu(idA, "Rif;Comm\r\nA1;Acme\r\nA2;Acme\r\n", nullptr);
    aspetta(aTenuta);
    std::thread b = importaSu(idB, "Rif;Comm\r\nB1;Acme\r\nB2;Acme\r\n", &statoB);
    aspetta(bInAttesa);
    std::thread salvataggio = salvataggioAccanto(database(), segnali, idSalvataggio, erroreSalvataggio, &salvataggioFinito);
    aspetta(salvataggioInAttesa);
    segna(aLasciata);
    salvataggio.join();
    a.join();
    b.join();
    db::setLockWaitHook({});
    EXPECT_EQ(erroreSalvataggio.toStdString(), "");
    EXPECT_TRUE(bAlTurno);
    // Committed in this order: the first import, the save, the second import.
    EXPECT_EQ(numeriDelleSchede(), (QStringList{"1|A1|", "2|A2|", "3||", "4|B1|", "5|B2|"}));
    EXPECT_EQ(statoB, attesaDelTurno() + "Totale righe importate: 2\r\n");
}

// The same with nothing held but the first import's write: the save, whose first try met that
// write, is held at the start of its wait for the write lock until the second import, its turn
// had once the first committed, waits for the write lock too. SQLite keeps no queue of the
// writers that wait (each retries on a timer): the second import takes the lock only once no
// save waits for it, so the save goes between the two.
// SQLite alone: a server queues the waits for its locks.
class ImportazioneSqlite : public Importazione { };

TEST_P(ImportazioneSqlite, ASaveThatWaitedForOneImportsWriteGoesBeforeTheNextImportsWrite)
{
    impostaAttesaTurno(1);
    Segnali segnali;
    std::mutex& m = segnali.m;
    std::condition_variable& cv = segnali.cv;
    std::thread::id idA;
    std::thread::id idB;
    std::thread::id idSalvataggio;
    bool aTenuta = false;
    bool aLasciata = false;
    bool aFinita = false;
    bool bAlTurno = false;
    bool bAllaScrittura = false;
    bool bFinita = false;
    bool salvataggioInAttesa = false;
    QString erroreSalvataggio;
    QString statoB;
    const auto segna = [&](bool& cosa) { segnali.segna(cosa); };
    const auto aspetta = [&](const bool& cosa) { segnali.aspetta(cosa); };
    const auto qui = [&](const std::thread::id& chi) { return segnali.qui(chi); };
    // The save, once its wait begins, until the second import waits for the write lock (or,
    // where it does not, has ended).
    db::setLockWaitHook([&](bool inAttesa) {
        if (!inAttesa || !qui(idSalvataggio))
            return;
        segna(salvataggioInAttesa);
        std::unique_lock l(m);
        cv.wait(l, [&] { return bAllaScrittura || bFinita; });
    });
    impostaSoste({{}, {},
        [&] {
            if (!qui(idA))
                return;
            segna(aTenuta);
            aspetta(aLasciata);
        },
        // The first import's connection is closed (its log written into the file) before the
        // second tries the write lock: the save alone may stand in its way.
        [&] {
            if (qui(idB))
                aspetta(aFinita);
        }});
    const auto importaSu = [&](std::thread::id& id, const QString& file, QString* statoRun, bool* finita) {
        return std::thread([&, file, statoRun, finita] {
            {
                std::lock_guard l(m);
                id = std::this_thread::get_id();
            }
            try {
                auto cn = database().openAnother();
                importaPratiche(*cn, righeCsv(file), Mappatura, Oggi, [&](const QString& t) {
                    if (!statoRun)
                        return;
                    {
                        std::lock_guard l(m);
                        *statoRun += t;
                    }
                    if (t.startsWith(AttesaImportazione))
                        segna(bAlTurno);
                    if (t.startsWith(AttesaScrittura))
                        segna(bAllaScrittura);
                });
            } catch (const std::exception& e) {
                ADD_FAILURE() << errorDescription(e).toStdString();
            }
            if (finita)
                segna(*finita);
        });
    };
    std::thread a = importaSu(idA, "Rif;Comm\r\nA1;Acme\r\nA2;Acme\r\n", nullptr, &aFinita);
    aspetta(aTenuta);
    std::thread b = importaSu(idB, "Rif;Comm\r\nB1;Acme\r\nB2;Acme\r\n", &statoB, &bFinita);
    aspetta(bAlTurno);
    std::thread salvataggio = salvataggioAccanto(database(), segnali, idSalvataggio, erroreSalvataggio);
    aspetta(salvataggioInAttesa);
    segna(aLasciata);
    salvataggio.join();
    a.join();
    b.join();
    db::setLockWaitHook({});
    EXPECT_EQ(erroreSalvataggio.toStdString(), "");
    // Committed in this order: the first import, the save, the second import.
    EXPECT_EQ(numeriDelleSchede(), (QStringList{"1|A1|", "2|A2|", "3||", "4|B1|", "5|B2|"}));
    EXPECT_EQ(statoB.toStdString(), (attesaDelTurno() + AttesaScrittura + "\r\nTotale righe importate: 2\r\n").toStdString());
}

// The card numbers run out at the column's limit: the run stops at the first line that would
// take a number past it, naming the line and the column, and writes nothing.
TEST_P(Importazione, ACardNumberPastThirtyTwoBitsStopsTheRunNamingItsLineAndColumn)
{
    database().exec("Insert Into TApparecchi (NumeroScheda, Modello) Values (2147483646, 'ultima')");
    QString descrizione;
    try {
        importa("Rif;Comm;Cliente\r\nR1;Acme;Anna Neri\r\nR2;x\r\nR3;Acme;Bruno Verdi\r\nR4;Acme\r\n");
        ADD_FAILURE() << "a card number past 32 bits was stored";
    } catch (const Error& e) {
        descrizione = e.description();
    }
    EXPECT_TRUE(descrizione.startsWith("Riga 4 del file: ")) << descrizione.toStdString();
    EXPECT_TRUE(descrizione.contains("\"NumeroScheda\"")) << descrizione.toStdString();
    EXPECT_TRUE(descrizione.endsWith("Nessuna scheda importata.")) << descrizione.toStdString();
    EXPECT_EQ(schede(), QStringList{"2147483646||0|0||ultima|"});
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

// The cards' rows go in without the engine's checks of each row, which the run's own checks
// make redundant; on the same connection they stand again after the run, whether it went in
// or failed while they stood aside.
TEST_P(ImportazioneSqlite, TheEnginesChecksStandAgainAfterARunWhateverItsEnd)
{
    const auto refused = [this] {
        try {
            db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello) Values (5, ?)"), {QString(51, u'm')});
        } catch (const db::DbError& e) {
            return e.number() == db::ValueDoesNotFit;
        }
        return false;
    };
    EXPECT_EQ(importa("Rif;Comm;Cliente\r\nR1;Acme;Anna Neri\r\n").inserite, 1);
    EXPECT_TRUE(refused());
    database().exec("Insert Into TApparecchi (NumeroScheda, Modello) Values (2147483646, 'ultima')");
    EXPECT_THROW(importa("Rif;Comm;Cliente\r\nR2;Acme;Bruno Verdi\r\nR3;Acme;Carla Bianchi\r\n"), Error);
    EXPECT_TRUE(refused());
    EXPECT_EQ(database().rows("Select Count(*) From TApparecchi")[0][0].toInt(), 2);
}

// The customers' counter at its end: the run stops at the line of the first customer that
// would take an ID past 32 bits, which no card can hold, and writes nothing.
TEST_P(Importazione, ANewCustomerPastThirtyTwoBitsStopsTheRunNamingItsLine)
{
    if (GetParam() == db::Engine::PostgreSQL)
        dynamic_cast<db::PgConnection&>(db()).runScript(
            QStringLiteral("ALTER TABLE tclienti ALTER COLUMN id RESTART WITH 2147483646"));
    else if (database().exec("Update sqlite_sequence Set seq = 2147483645 Where name = 'TClienti'") == 0)
        database().exec("Insert Into sqlite_sequence (name, seq) Values ('TClienti', 2147483645)");
    QString descrizione;
    try {
        importa("Rif;Comm;Cliente\r\nR1;Acme;Anna Neri\r\nR2;Acme;Bruno Verdi\r\nR3;Acme;Anna Neri\r\nR4;Acme;Carla Bianchi\r\n");
        ADD_FAILURE() << "a customer's ID past 32 bits was stored";
    } catch (const Error& e) {
        descrizione = e.description();
    }
    // SQLite's counter is written with the rows and undone with them: the third new customer is
    // the first past the end. A server's sequence keeps what a refused statement drew: there the
    // first new customer already finds none left.
    const bool sqlite = GetParam() == db::Engine::SQLite;
    EXPECT_TRUE(descrizione.startsWith(sqlite ? "Riga 5 del file: " : "Riga 2 del file: ")) << descrizione.toStdString();
    EXPECT_TRUE(sqlite ? descrizione.contains("Carla Bianchi") || descrizione.contains("\"ID_Cliente\"")
                       : descrizione.contains("Il nuovo cliente \"Anna Neri\" non può essere creato"))
        << descrizione.toStdString();
    EXPECT_TRUE(descrizione.endsWith("assistenza. Nessuna scheda importata.")
        || descrizione.endsWith("riprovare. Nessuna scheda importata."))
        << descrizione.toStdString();
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_FALSE(db().inTransaction());
}

// A code an older release stored past 32 bits (its check set aside for it, then made again):
// the line of a principal, brand or customer with such a code is set aside, naming the line
// and the column; the others go in.
// More new customers than one statement takes: each is in the name search's index, under the
// ID its cards hold.
TEST_P(ImportazioneSqlite, TheNewCustomersOfARunAreFoundByTheNameSearch)
{
    QByteArray file = "Rif;Comm;Cliente\r\n";
    const int righe = 250;
    for (int i = 0; i < righe; ++i) file += QStringLiteral("R%1;Acme;Cliente Numero %1\r\n").arg(i).toUtf8();
    ASSERT_EQ(importa(file).inserite, righe);
    // The index agrees with the table, row by row.
    db().execute(QStringLiteral("Insert Into TClienti_Trigrammi (TClienti_Trigrammi) Values ('integrity-check')"));
    for (const int i : {0, 1, 99, 100, 101, 249}) {
        SCOPED_TRACE(i);
        const auto trovati = database().rows(
            QStringLiteral("Select t.rowid, a.RifDocRic From TClienti_Trigrammi t Join TApparecchi a On a.ID_Cliente = t.rowid "
                           "Where TClienti_Trigrammi Match '\"Numero %1\"' And t.NomeCognome = 'Cliente Numero %1'")
                .arg(i));
        ASSERT_EQ(trovati.size(), 1u);
        EXPECT_EQ(trovati[0][1].toString(), QStringLiteral("R%1").arg(i));
    }
}

TEST_P(ImportazioneSqlite, ALineWhoseCodeIsPastThirtyTwoBitsIsSetAsideAndTheOthersGoIn)
{
    for (const char* tabella : {"TCommittenti", "TMarche", "TClienti"})
        for (const auto& r : database().rows(QStringLiteral("Select name From sqlite_master Where type = 'trigger' And "
                                                            "tbl_name = '%1' And name Like 'limiti%'")
                                                 .arg(tabella)))
            db().execute(QStringLiteral("Drop Trigger ") + r[0].toString());
    database().exec("Insert Into TCommittenti (Codice, Committente) Values (3000000000, 'Grande')");
    database().exec("Insert Into TMarche (Codice, Marca) Values (-3000000000, 'Enorme')");
    database().exec("Insert Into TClienti (ID, NomeCognome) Values (-3000000000, 'Lontano')");
    schema::assicuraLimitiValori(db());
    importa("Rif;Comm;Marca;Cliente\r\nR1;Acme;Nokia;Anna\r\nR2;Grande;Nokia;Anna\r\nR3;Acme;Enorme;Anna\r\n"
            "R4;Acme;Nokia;Lontano\r\nR5;Acme;Nokia;Bruno\r\n");
    EXPECT_EQ(schede().join(u' ').toStdString(), "1|R1|7|3|Anna||2000-01-01 2|R5|7|3|Bruno||2000-01-01");
    EXPECT_EQ(stato.toStdString(),
        "Riga 3: il codice 3000000000 del committente \"Grande\" è fuori dai limiti del campo Cod_Committente (da "
        "-2.147.483.648 a 2.147.483.647), scheda non importata\r\n"
        "Riga 4: il codice -3000000000 della marca \"Enorme\" è fuori dai limiti del campo Cod_Marca (da -2.147.483.648 a "
        "2.147.483.647), scheda non importata\r\n"
        "Riga 5: il codice -3000000000 del cliente \"Lontano\" è fuori dai limiti del campo ID_Cliente (da -2.147.483.648 a "
        "2.147.483.647), scheda non importata\r\n"
        "Totale righe importate: 2\r\n");
}

// The lines of one file of each kind, imported twice: a line that is not imported the second
// time is told as a duplicate alone, and one imported again tells again how.
TEST_P(Importazione, AFileImportedTwiceTellsEachLineOnlyWhatBecameOfIt)
{
    const struct {
        const char* tipo;
        const char* riga;
        const char* scheda; // "reference|principal|brand|customer|model|purchase date", empty for none
        const char* prima; // its status lines, first run
        bool ancora; // imported again the second time (else a duplicate then)
        const char* seconda; // its status lines, second run
    } righe[] = {
        {"known principal and brand", "Acme;S1;R1;Anna;Nokia", "R1|7|3|Anna|S1|2000-01-01", "", false,
            "Non importata: Rif R1 già esiste\r\n"},
        {"unknown brand", "Acme;S2;R2;Bruno;Ignota", "R2|7|0|Bruno|S2|2000-01-01",
            "Riga 3: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n", false,
            "Non importata: Rif R2 già esiste\r\n"},
        {"unknown principal and brand, never a duplicate", "Ignoto;S3;R3;;Ignota", "R3|0|0||S3|2000-01-01",
            "Riga 4: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
            "Riga 4: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n",
            true,
            "Riga 4: committente \"Ignoto\" non presente nell'elenco dei committenti, scheda importata senza committente\r\n"
            "Riga 4: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"},
        {"no reference, unknown brand", "Acme;S4;;;Ignota", "|7|0||S4|2000-01-01",
            "Riga 5: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n", true,
            "Riga 5: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n"},
        {"discarded", "Acme;S5", "", "Riga Scartata: Acme;S5\r\n\r\n", false, "Riga Scartata: Acme;S5\r\n\r\n"},
        {"unknown brand, new customer", "Acme;S6;R6;Dario;Ignota", "R6|7|0|Dario|S6|2000-01-01",
            "Riga 7: marca \"Ignota\" non presente nell'elenco dei marchi, scheda importata senza marca\r\n", false,
            "Non importata: Rif R6 già esiste\r\n"},
        {"unknown brand, reference met earlier in the file", "Acme;S7;R2;Elena;Ignota", "",
            "Non importata: Rif R2 già esiste\r\n", false, "Non importata: Rif R2 già esiste\r\n"},
    };
    QByteArray file = "Comm;Modello;Rif;Cliente;Marca\r\n";
    QString attesoPrima;
    QString attesoSeconda;
    QStringList schedeAttese;
    QStringList ancora;
    for (const auto& r : righe) {
        file += QByteArray(r.riga) + "\r\n";
        attesoPrima += QString::fromUtf8(r.prima);
        attesoSeconda += QString::fromUtf8(r.seconda);
        if (*r.scheda)
            schedeAttese << QString::fromUtf8(r.scheda);
        if (r.ancora)
            ancora << QString::fromUtf8(r.scheda);
    }
    const qsizetype primaVolta = schedeAttese.size();
    schedeAttese += ancora;
    for (qsizetype i = 0; i < schedeAttese.size(); ++i) schedeAttese[i] = QString::number(i + 1) + u'|' + schedeAttese[i];
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        stato.clear();
        const EsitoImportazione e = importa(file);
        const qsizetype inserite = volta == 1 ? primaVolta : ancora.size();
        EXPECT_EQ(e.inserite, inserite);
        EXPECT_EQ(stato.toStdString(),
            ((volta == 1 ? attesoPrima : attesoSeconda) + "Totale righe importate: " + QString::number(inserite) + "\r\n")
                .toStdString());
    }
    EXPECT_EQ(schede(), schedeAttese);
    EXPECT_EQ(clienti(), (QStringList{"Anna", "Bruno", "Dario", "Elena"}));
}

TEST_P(Importazione, ACustomerAndACardCreatedElsewhereDuringTheImportAreNotCreatedAgain)
{
    // SQLite has one writer: another workstation writes before the run's write or after it.
    std::vector<bool> soste{false};
    if (GetParam() == db::Engine::PostgreSQL)
        soste.push_back(true);
    for (const bool primaDelCommit : soste) {
        SCOPED_TRACE(primaDelCommit ? "before the commit" : "after the reading");
        database().exec("Delete From TApparecchi");
        database().exec("Delete From TClienti");
        stato.clear();
        affianca(primaDelCommit, [this] {
            auto altra = database().openAnother();
            altra->writeTransaction([&] {
                const long long bruno = altra->insertGetId("Insert Into TClienti (NomeCognome) Values ('Bruno')");
                altra->execute("Insert Into TApparecchi (NumeroScheda, RifDocRic, Cod_Committente, ID_Cliente, Modello) "
                               "Values (?, 'R2', 7, ?, 'altrove')",
                    {Value(shared::NuovoNumeroScheda(*altra)), Value(bruno)});
            });
        });
        // The line that turns out a duplicate names a brand that is not there: it is told as a
        // duplicate alone.
        EsitoImportazione e;
        EXPECT_NO_THROW(
            e = importa(
                "Rif;Comm;Cliente;Modello;Marca\r\nR1;Acme;Anna;a;Nokia\r\nR2;Acme;Bruno;b;Ignota\r\nR3;Acme;bruno;c;\r\n"));
        ASSERT_TRUE(accanto);
        accanto->finisci();
        EXPECT_EQ(e.inserite, 2);
        EXPECT_EQ(clienti(), (QStringList{primaDelCommit ? "Anna" : "Bruno", primaDelCommit ? "Bruno" : "Anna"}));
        EXPECT_EQ(clientiDelleSchede(), (QStringList{"R1|anna", "R2|bruno", "R3|bruno"}));
        EXPECT_EQ(database().rows("Select Modello From TApparecchi Where RifDocRic = 'R2'")[0][0].toString(), "altrove");
        // After the reading the other card takes the first number and the run numbers past it;
        // before the commit it takes the one past the run's block, and the run's row of R2 goes
        // at the commit, leaving its number a gap.
        EXPECT_EQ(numeriDelleSchede(),
            primaDelCommit ? (QStringList{"1|R1|anna", "3|R3|bruno", "4|R2|bruno"})
                           : (QStringList{"1|R2|bruno", "2|R1|anna", "3|R3|bruno"}));
        EXPECT_EQ(stato, "Non importata: Rif R2 già esiste\r\nTotale righe importate: 2\r\n");
    }
}

TEST_P(Importazione, ACustomerDeletedElsewhereDuringTheImportIsCreatedAgainForItsCards)
{
    // As if the deletion came first: the name is no longer there, so the run creates it (or
    // takes the one another workstation made again meanwhile). SQLite has one writer: the
    // deletion comes before the run's write.
    std::vector<bool> soste{false};
    if (GetParam() == db::Engine::PostgreSQL)
        soste.push_back(true);
    for (const bool primaDelCommit : soste)
        for (const bool rifatto : {false, true}) {
            SCOPED_TRACE(std::string(primaDelCommit ? "before the commit" : "after the reading")
                + (rifatto ? ", made again elsewhere" : ""));
            database().exec("Delete From TApparecchi");
            database().exec("Delete From TClienti");
            stato.clear();
            database().exec("Insert Into TClienti (NomeCognome) Values ('Anna')");
            database().exec("Insert Into TClienti (NomeCognome) Values ('Bruno')");
            const long long anna = database().rows("Select ID From TClienti Where NomeCognome = 'Anna'")[0][0].toInt();
            affianca(primaDelCommit, [this, anna, rifatto] {
                auto altra = database().openAnother();
                altra->writeTransaction([&] {
                    altra->execute("Delete From TClienti Where ID = ?", {Value(anna)});
                    if (rifatto)
                        altra->execute("Insert Into TClienti (NomeCognome) Values ('ANNA')");
                });
            });
            importa("Rif;Comm;Cliente\r\nR1;Acme;anna\r\nR2;Acme;Bruno\r\nR3;Acme;Carla\r\nR3;Acme;Anna\r\nR4;Acme;ANNA\r\n");
            ASSERT_TRUE(accanto);
            accanto->finisci();
            // By ID; the name comes again as the file first writes it where the run creates it.
            const QString nuova = rifatto ? "ANNA" : "anna";
            EXPECT_EQ(
                clienti(), primaDelCommit ? (QStringList{"Bruno", "Carla", nuova}) : (QStringList{"Bruno", nuova, "Carla"}));
            EXPECT_EQ(clientiDelleSchede(), (QStringList{"R1|anna", "R2|bruno", "R3|carla", "R4|anna"}));
            EXPECT_EQ(numeriDelleSchede(), (QStringList{"1|R1|anna", "2|R2|bruno", "3|R3|carla", "4|R4|anna"}));
            EXPECT_EQ(stato, "Non importata: Rif R3 già esiste\r\nTotale righe importate: 4\r\n");
        }
}

TEST_P(Importazione, ACustomerSavedInTheCustomerWindowDuringTheImportGoesBeforeOrAfterItWhole)
{
    // The window's save of a new customer, on another workstation.
    const auto salva = [this] {
        auto altra = database().openAnother();
        frame::DatiCliente d;
        d.NomeCognome = "Carla";
        frame::SalvaCliente(*altra, 0, d);
    };
    // Held where the import holds no writers' lock (before its commit; on SQLite, whose one
    // writer is the import from its write on, before the write): the window's customer is
    // committed when the import looks again, and the import takes it.
    affianca(GetParam() == db::Engine::PostgreSQL, salva);
    importa("Rif;Comm;Cliente\r\nR1;Acme;Carla\r\n");
    ASSERT_TRUE(accanto);
    accanto->finisci();
    EXPECT_EQ(clienti(), QStringList{"CARLA"});
    EXPECT_EQ(clientiDelleSchede(), QStringList{"R1|carla"});
    // Held under the writers' lock once the import has looked again: the window's save waits
    // for the import's commit and comes after it whole, never between the look and the commit.
    database().exec("Delete From TApparecchi");
    database().exec("Delete From TClienti");
    accanto.reset();
    QString vistiDallaFinestra;
    impostaSoste({{}, {},
        [&] {
            accanto = std::make_unique<Accanto>(salva);
            const auto terza = database().openAnother();
            vistiDallaFinestra = terza->scalar("Select Count(*) From TClienti").toString();
        },
        {}});
    importa("Rif;Comm;Cliente\r\nR2;Acme;Carla\r\n");
    ASSERT_TRUE(accanto);
    accanto->finisci();
    EXPECT_EQ(vistiDallaFinestra, "0");
    // As the window saves a name already there (after asking its operator, who was asked
    // before the import's customer came), the window's customer follows the import's.
    EXPECT_EQ(clienti(), (QStringList{"Carla", "CARLA"}));
    EXPECT_EQ(database()
                  .rows("Select t2.NomeCognome From TApparecchi t1 Inner Join TClienti t2 On t1.ID_Cliente = t2.ID")[0][0]
                  .toString(),
        "Carla");
}

// A program that does not let go of the writers' gate (stopped or hung while it held it): the
// run waits for its write as a save does, within the string's time, told once in its status and
// by no database-wait notice, then fails once with the Busy message; nothing goes in.
TEST_P(ImportazioneSqlite, ARunBehindAHeldGateWaitsWithinTheStringsTimeAndFailsOnce)
{
    impostaAttesaTurno(1);
    constexpr int AttesaMs = 200;
    auto cn = db::Connection::open(database().connectionString() + QStringLiteral(";Timeout=%1").arg(AttesaMs));
    const QByteArray cancello
        = QFile::encodeName(db::ConnectionString::parse(cn->connectionString()).dataSource + QStringLiteral("-scritture"));
    const int tenuto = ::open(cancello.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(tenuto, 0);
    ASSERT_EQ(::flock(tenuto, LOCK_EX), 0);
    int avvisi = 0;
    db::setLockWaitHook([&](bool inAttesa) { avvisi += inAttesa ? 1 : 0; });
    int passi = 0;
    int rifiuti = 0;
    int numero = 0;
    QString descrizione;
    bool annullata = false;
    try {
        // Cancelled far past the bound, should the wait not end by itself.
        annullata = importaPratiche(
            *cn, righeCsv("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n"), Mappatura, Oggi, [this](const QString& s) { stato += s; },
            [&](qsizetype fatte, qsizetype) {
                if (fatte == 0)
                    ++passi;
                return passi < 20 * AttesaMs;
            }).annullata;
    } catch (const Error& e) {
        ++rifiuti;
        numero = e.number();
        descrizione = e.description();
    }
    db::setLockWaitHook({});
    ::close(tenuto);
    EXPECT_FALSE(annullata);
    EXPECT_EQ(rifiuti, 1);
    EXPECT_EQ(numero, db::DbError::Busy);
    EXPECT_TRUE(descrizione.contains(QStringLiteral("bloccato da un altro utente"))) << descrizione.toStdString();
    EXPECT_TRUE(descrizione.endsWith(QStringLiteral("Nessuna scheda importata."))) << descrizione.toStdString();
    // Each step pauses at least its millisecond: no more steps than the string's milliseconds.
    EXPECT_LE(passi, AttesaMs + 1);
    EXPECT_TRUE(stato.startsWith(AttesaScrittura + "\r\n")) << stato.toStdString();
    EXPECT_EQ(stato.count(AttesaScrittura), 1);
    EXPECT_EQ(avvisi, 0);
    EXPECT_TRUE(schede().isEmpty());
    EXPECT_TRUE(clienti().isEmpty());
    EXPECT_FALSE(cn->inTransaction());
    // The gate free, the same run goes in.
    EXPECT_EQ(
        importaPratiche(*cn, righeCsv("Rif;Comm;Cliente\r\nR1;Acme;Anna\r\n"), Mappatura, Oggi, [](const QString&) {}).inserite,
        1);
}

TEST_P(Importazione, AnEmptyFileNameDoesNothing)
{
    const EsitoImportazione e = importaFileCsv(db(), QString(), Mappatura, Oggi, [this](const QString& t) { stato += t; });
    EXPECT_EQ(e.inserite, 0);
    EXPECT_TRUE(stato.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Motori, Importazione, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());
INSTANTIATE_TEST_SUITE_P(Motori, ImportazioneSqlite, ::testing::Values(db::Engine::SQLite), test::EngineParamName());

} // namespace
} // namespace fx::cardimport
