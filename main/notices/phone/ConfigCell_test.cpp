/*
 * Checks the phone settings at three levels: the rewriting of the configuration as plain bytes,
 * the row of TTelefono on each database engine, and the phone test and port search with simulated
 * modems. CasaDiProva gives a test its own configuration file, which the code under test writes
 * and the phone library or the probe then reads. The modems are reached by port name like real
 * devices, and the count of commands they received shows which ones were really questioned.
 */
#include "main/notices/phone/ConfigCell.h"

#include "main/notices/phone/GnokiiPhone.h"
#include "main/notices/phone/testing/CasaDiProva.h"
#include "main/notices/phone/testing/SimulatedModem.h"
#include "shared/AvvisiDiProva.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/SchemaTest.h"

#include "platform/db/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gnokii.h>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::phone;
using namespace fx::phone::testing;

namespace {

// Apart from the port, the values default to those of the template, so a file made from it differs
// from the template in its port line only.
ParametriTelefono parametri(const QString& porta, const QString& modello = QStringLiteral("AT"))
{
    return {porta, modello, QStringLiteral("serial"), QStringLiteral("19200"), QStringLiteral("10")};
}

} // namespace

// _gnokiirc rewrite -------------------------------------------------------------------

struct CasoRiscrittura {
    // Becomes the last part of the test's name, so googletest requires it to be unique and made of
    // letters, digits and underscores.
    const char* nome;
    const char* prima;
    const char* dopo;
};

class Riscrittura : public ::testing::TestWithParam<CasoRiscrittura> { };

TEST_P(Riscrittura, LineByLine)
{
    // Except for the connection, the values differ from those in the cases, so a line that was not
    // rewritten shows up.
    const ParametriTelefono p{QStringLiteral("/dev/ttyUSB3"), QStringLiteral("AT6"), QStringLiteral("serial"),
        QStringLiteral("115200"), QStringLiteral("20")};
    EXPECT_EQ(RiscriviConfigurazione(GetParam().prima, p).toStdString(), std::string(GetParam().dopo));
}

// In RigheNonRiconosciuteRestanoELaChiaveSiAggiunge none of "portX= ", "  port = ", "port =COM3:"
// and "Port = " begins with exactly "port = ", and "model=AT" lacks the blank before the sign. All
// five stay, and port and model are added at the end. UltimaRigaSenzaFine has no key to add, yet
// its last line gains the line end. SenzaGlobalSiMetteInTesta takes "\n" from its only line, while
// FileVuoto has nothing to copy and falls back to "\r\n".
INSTANTIATE_TEST_SUITE_P(Casi, Riscrittura,
    ::testing::Values(CasoRiscrittura{"OgniChiaveEICommentiRestano",
                          "[global]\r\nport = COM1:\r\n# commento\r\nmodel = AT\r\nconnection = serial\r\n"
                          "serial_baudrate = 19200\r\nsmsc_timeout = 10\r\n\r\n[logging]\r\ndebug = off\r\n",
                          "[global]\r\nport = /dev/ttyUSB3\r\n# commento\r\nmodel = AT6\r\nconnection = serial\r\n"
                          "serial_baudrate = 115200\r\nsmsc_timeout = 20\r\n\r\n[logging]\r\ndebug = off\r\n"},
        CasoRiscrittura{"OgniRigaTieneLaSuaFine",
            "[global]\nport = COM1:\r\nmodel = AT\nconnection = serial\nserial_baudrate = 9600\n"
            "smsc_timeout = 5\n",
            "[global]\nport = /dev/ttyUSB3\r\nmodel = AT6\nconnection = serial\nserial_baudrate = 115200\n"
            "smsc_timeout = 20\n"},
        CasoRiscrittura{"UltimaRigaSenzaFine",
            "[global]\r\nport = a\r\nmodel = b\r\nconnection = c\r\nserial_baudrate = d\r\nsmsc_timeout = e",
            "[global]\r\nport = /dev/ttyUSB3\r\nmodel = AT6\r\nconnection = serial\r\n"
            "serial_baudrate = 115200\r\nsmsc_timeout = 20\r\n"},
        CasoRiscrittura{"OgniRigaCheCorrispondeOvunqueStia",
            "[global]\r\nport = x\r\nmodel = AT\r\nconnection = serial\r\nserial_baudrate = 1\r\n"
            "smsc_timeout = 1\r\n[phone_2]\r\nport = y\r\nmodel = 6110\r\n",
            "[global]\r\nport = /dev/ttyUSB3\r\nmodel = AT6\r\nconnection = serial\r\n"
            "serial_baudrate = 115200\r\nsmsc_timeout = 20\r\n[phone_2]\r\nport = /dev/ttyUSB3\r\n"
            "model = AT6\r\n"},
        CasoRiscrittura{"LeChiaviMancantiVannoInFondoAGlobal",
            "# prova\r\n[global]\r\nport = COM1:\r\nmodel = AT\r\n\r\n[logging]\r\ndebug = off\r\n",
            "# prova\r\n[global]\r\nport = /dev/ttyUSB3\r\nmodel = AT6\r\nconnection = serial\r\n"
            "serial_baudrate = 115200\r\nsmsc_timeout = 20\r\n\r\n[logging]\r\ndebug = off\r\n"},
        CasoRiscrittura{"RigheNonRiconosciuteRestanoELaChiaveSiAggiunge",
            "[global]\r\nportX= COM1:\r\n  port = COM2:\r\nport =COM3:\r\nPort = COM4:\r\nmodel=AT\r\n"
            "connection = serial\r\nserial_baudrate = 19200\r\nsmsc_timeout = 10\r\n",
            "[global]\r\nportX= COM1:\r\n  port = COM2:\r\nport =COM3:\r\nPort = COM4:\r\nmodel=AT\r\n"
            "connection = serial\r\nserial_baudrate = 115200\r\nsmsc_timeout = 20\r\n"
            "port = /dev/ttyUSB3\r\nmodel = AT6\r\n"},
        CasoRiscrittura{"SenzaGlobalSiMetteInTesta", "# solo un commento\n",
            "[global]\n"
            "port = /dev/ttyUSB3\nmodel = AT6\nconnection = serial\nserial_baudrate = 115200\n"
            "smsc_timeout = 20\n# solo un commento\n"},
        CasoRiscrittura{"FileVuoto", "",
            "[global]\r\nport = /dev/ttyUSB3\r\nmodel = AT6\r\nconnection = serial\r\n"
            "serial_baudrate = 115200\r\nsmsc_timeout = 20\r\n"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(RiscritturaPorta, OnlyThePortLine)
{
    // The model and timeout lines would be rewritten by RiscriviConfigurazione; here they must
    // come through untouched.
    const QByteArray prima = "[global]\r\nport = COM1:\r\nmodel = 6110\r\nsmsc_timeout = 10\r\n";
    EXPECT_EQ(RiscriviPorta(prima, QStringLiteral("/dev/ttyACM0")),
        QByteArray("[global]\r\nport = /dev/ttyACM0\r\nmodel = 6110\r\nsmsc_timeout = 10\r\n"));
    // A file without the port line gets one, and nothing else.
    EXPECT_EQ(RiscriviPorta("[global]\nmodel = AT\n", QStringLiteral("/dev/ttyS1")),
        QByteArray("[global]\nmodel = AT\nport = /dev/ttyS1\n"));
}

TEST(FileGnokiirc, MissingItIsMadeFromTheTemplate)
{
    CasaDiProva casa;
    ASSERT_FALSE(QFile::exists(casa.percorsoGnokiirc()));
    ScriviPortaConfigGnokii(casa.percorsoGnokiirc(), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(casa.leggiGnokiirc(), RiscriviPorta(ModelloGnokiirc(), QStringLiteral("/dev/ttyUSB1")));
    // The comparison above uses the same rewriting as the code under test, so this one checks
    // against literal text. The leading "\r\n" shows that the template's comment line still stands
    // before the section.
    EXPECT_TRUE(casa.leggiGnokiirc().contains("\r\n[global]\r\nport = /dev/ttyUSB1\r\nmodel = AT\r\n"));
}

TEST(FileGnokiirc, TheTemplateIsEnoughForGnokii)
{
    CasaDiProva casa;
    SimulatedModem modem;
    // There is no file yet, so the parameters are applied to the template. The line use_locking =
    // no comes from the template alone, as no parameter covers it.
    ScriviConfigGnokii(casa.percorsoGnokiirc(), parametri(modem.porta()));
    GnokiiPhone t;
    EXPECT_EQ(t.Init(QString()), 0);
    EXPECT_EQ(t.Connect(), 0);
}

TEST(FileGnokiirc, AnUnwritableFileIsAnError)
{
    CasaDiProva casa;
    // A folder in place of the file: it can be neither read nor replaced.
    ASSERT_TRUE(QDir(casa.cartella()).mkdir(QStringLiteral("_gnokiirc")));
    EXPECT_THROW(ScriviConfigGnokii(casa.percorsoGnokiirc(), parametri(QStringLiteral("/dev/ttyS0"))), std::runtime_error);
    EXPECT_THROW(ScriviPortaConfigGnokii(casa.percorsoGnokiirc(), QStringLiteral("/dev/ttyS0")), std::runtime_error);
}

// TTelefono ---------------------------------------------------------------------------

class Telefono : public test::SchemaTest {
protected:
    // Reads the column by SQL and not through CaricaConfigurazione, which turns Null into empty
    // text. Here the two stay distinct.
    QString colonna(const char* nome)
    {
        const Value v = db().scalar(QStringLiteral("Select ") + QString::fromLatin1(nome) + QStringLiteral(" From TTelefono"));
        return v.isNull() ? QStringLiteral("<Null>") : v.toString();
    }
};
INSTANTIATE_TEST_SUITE_P(Motori, Telefono, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

TEST_P(Telefono, LoadsTheRowDeliveredWithTheDatabase)
{
    // Only these two columns are set; the values expected for the others are those the schema
    // delivers.
    db().execute(QStringLiteral("Update TTelefono Set PortaCom = '/dev/ttyACM0', NomeOperatoreAbilitato = Null"));
    const ImpostazioniTelefono v = CaricaConfigurazione(db());
    EXPECT_EQ(v.telefono.PortaCom, QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(v.telefono.TipoModel, QStringLiteral("AT"));
    EXPECT_EQ(v.telefono.TipoConnection, QStringLiteral("serial"));
    EXPECT_EQ(v.telefono.SerialBaudRate, QStringLiteral("19200"));
    EXPECT_EQ(v.telefono.SmscTimeout, QStringLiteral("10"));
    // A Null column is loaded as empty text.
    EXPECT_EQ(v.NomeOperatoreAbilitato, QString());
}

TEST_P(Telefono, SavesOnlyOperatorAndTextWithoutASuccessfulTest)
{
    ImpostazioniTelefono v = CaricaConfigurazione(db());
    // The phone values are changed as well, so the unchanged model after the first save proves
    // that conTelefono = false holds them back.
    v.telefono = parametri(QStringLiteral("/dev/ttyUSB7"), QStringLiteral("6110"));
    v.NomeOperatoreAbilitato = QStringLiteral("Mario");
    v.MessaggioPredef = QStringLiteral("L`apparecchio è pronto");
    SalvaConfigurazione(db(), v, false);
    EXPECT_EQ(colonna("TipoModel"), QStringLiteral("AT"));
    EXPECT_EQ(colonna("NomeOperatoreAbilitato"), QStringLiteral("Mario"));
    EXPECT_EQ(colonna("MessaggioPredef"), QStringLiteral("L`apparecchio è pronto"));
    // The same values with true: now the phone columns are stored too.
    SalvaConfigurazione(db(), v, true);
    EXPECT_EQ(colonna("PortaCom"), QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(colonna("TipoModel"), QStringLiteral("6110"));
    // Both saves changed the existing row and added none.
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TTelefono")).toInt(), 1);
}

TEST_P(Telefono, WithoutARowDefaultsAndSavingMakesTheRow)
{
    db().execute(QStringLiteral("Delete From TTelefono"));
    // Reading an empty table gives the defaults but does not create the row; that is left to the
    // save below.
    const ImpostazioniTelefono v = CaricaConfigurazione(db());
    EXPECT_EQ(v.telefono.PortaCom, ImpostazioniPredefinite().telefono.PortaCom);
    EXPECT_EQ(v.telefono.TipoModel, QStringLiteral("AT"));
    SalvaConfigurazione(db(), v, true);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TTelefono")).toInt(), 1);
    EXPECT_EQ(colonna("PortaCom"), ImpostazioniPredefinite().telefono.PortaCom);
}

// The test with the phone ------------------------------------------------------------

TEST(ProvaCellulare, ShowsTheIdentityAndWritesTheFile)
{
    CasaDiProva casa;
    // The file lacks three of the five keys and has a comment of its own: the keys must be added
    // and the comment must survive.
    casa.scriviGnokiircTesto("[global]\r\nport = /dev/ttyS0\r\nmodel = AT\r\n# mio\r\nuse_locking = no\r\n");
    SimulatedModem modem;
    test::AvvisiDiProva avvisi;
    int ridisegni = 0;
    const auto info = ProvaCellulare(casa.percorsoGnokiirc(), parametri(modem.porta()), avvisi, [&] {
        ++ridisegni;
        // The file is complete before the phone is opened.
        EXPECT_TRUE(casa.leggiGnokiirc().contains("port = " + modem.porta().toUtf8() + "\r\n"));
    });
    ASSERT_TRUE(info.has_value());
    // A default IdentitaModem holds the identity with which the simulated modem answers.
    const IdentitaModem id;
    EXPECT_EQ(*info,
        QStringLiteral("Imei: ") + id.imei + QStringLiteral("\r\nModello: ") + id.modello + QStringLiteral("\r\nProduttore: ")
            + id.produttore + QStringLiteral("\r\nVersione: ") + id.revisione + QStringLiteral("\r\n"));
    EXPECT_EQ(ridisegni, 1);
    EXPECT_TRUE(avvisi.messaggi.empty());
    EXPECT_TRUE(casa.leggiGnokiirc().contains("# mio\r\n"));
    // The phone is free again.
    GnokiiPhone t;
    EXPECT_EQ(t.Init(QString()), 0);
    EXPECT_EQ(t.Connect(), 0);
}

TEST(ProvaCellulare, WithoutAPhoneTheCodeAndTheText)
{
    CasaDiProva casa;
    test::AvvisiDiProva avvisi;
    // No such device exists in the test's folder, so the attempt fails without depending on the
    // machine's own ports.
    const auto info = ProvaCellulare(casa.percorsoGnokiirc(), parametri(casa.cartella() + QStringLiteral("/ttyUSB4")), avvisi);
    EXPECT_FALSE(info.has_value());
    ASSERT_EQ(avvisi.messaggi.size(), 1u);
    const QString testo = avvisi.messaggi[0].testo;
    // The message is the code, a blank and the text. The text may contain blanks too, so the split
    // is at the first one.
    const int spazio = static_cast<int>(testo.indexOf(QLatin1Char(' ')));
    ASSERT_GT(spazio, 0);
    const int codice = testo.left(spazio).toInt();
    // toInt() gives 0 for text that is not a number, so this also proves that the message begins
    // with one.
    EXPECT_NE(codice, 0);
    EXPECT_EQ(testo.mid(spazio + 1), GnokiiPhone::GetErrorText(codice));
    EXPECT_EQ(avvisi.messaggi[0].tono, shared::Tono::Semplice);
    EXPECT_TRUE(avvisi.messaggi[0].titolo.isEmpty()); // the program's own title
}

// The port search ---------------------------------------------------------------------

TEST(RicercaPorta, SerialDevicesInOrder)
{
    QTemporaryDir dev;
    // Ordinary files serve as devices here. tty0, ttyprintk and null match none of the three
    // wildcards; ttyUSBx matches one but has no number. ttyS10 is created before ttyS2, so the
    // creation order cannot give the expected result.
    for (const char* n : {"ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0", "ttyprintk", "ttyUSBx", "null"}) {
        QFile f(dev.path() + QLatin1Char('/') + QString::fromLatin1(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString d = dev.path() + QLatin1Char('/');
    EXPECT_EQ(RicercaPorta::DispositiviSeriali(dev.path()),
        QStringList({d + "ttyACM0", d + "ttyUSB0", d + "ttyUSB1", d + "ttyS2", d + "ttyS10"}));
}

TEST(RicercaPorta, OnlyThePortsThatOpen)
{
    SimulatedModem a;
    SimulatedModem b;
    RicercaPorta r;
    // The name that does not open stands between two that do: it must be skipped without ending
    // the search, and the order kept.
    r.impostaPorteCandidate({a.porta(), QStringLiteral("/dev/fixora-nessuna"), b.porta()});
    EXPECT_EQ(r.CercaPorteCom(), QStringList({a.porta(), b.porta()}));
}

// Gives each test its own configuration file and the probe program of the build.
class Ricerca : public ::testing::Test {
protected:
    QString sonda() const { return test::distDir() + QStringLiteral("/SP/SondaPorte"); }
    CasaDiProva casa;
};

TEST_F(Ricerca, StopsAtTheFirstPortThatAnswers)
{
    SimulatedModem sordo;
    // This modem opens as a port but answers with errors, so it passes CercaPorteCom and is turned
    // down only by the probe.
    sordo.impostaComportamento(SimulatedModem::Comportamento::Errore);
    SimulatedModem telefono;
    SimulatedModem dopo;
    casa.scriviGnokiircTesto("[global]\r\nport = /dev/ttyS0\r\nmodel = AT\r\nconnection = serial\r\nuse_locking = no\r\n");
    RicercaPorta r;
    r.impostaProgrammaSonda(sonda());
    r.impostaPorteCandidate({QStringLiteral("/dev/fixora-nessuna"), sordo.porta(), telefono.porta(), dopo.porta()});
    QStringList scritte;
    // Keeps a copy of the file after each rewrite, since the next port overwrites the previous
    // one.
    const auto trovata = r.Cerca(casa.percorsoGnokiirc(), [&] { scritte << QString::fromUtf8(casa.leggiGnokiirc()); });
    ASSERT_TRUE(trovata.has_value());
    EXPECT_EQ(*trovata, telefono.porta());
    // The device that does not open was never tried, and the port after the one that answered was
    // not reached.
    EXPECT_EQ(r.porteProvate(), QStringList({sordo.porta(), telefono.porta()}));
    ASSERT_EQ(scritte.size(), 2);
    EXPECT_TRUE(scritte[0].contains(QStringLiteral("port = ") + sordo.porta() + QStringLiteral("\r\n")));
    EXPECT_TRUE(scritte[1].contains(QStringLiteral("port = ") + telefono.porta() + QStringLiteral("\r\n")));
    // The probe really spoke to the first modem. The last one was opened by CercaPorteCom, but
    // opening sends no command, so its count stays at zero.
    EXPECT_GE(sordo.numeroComandi(), 1);
    EXPECT_EQ(dopo.numeroComandi(), 0);
    EXPECT_TRUE(casa.leggiGnokiirc().contains("model = AT\r\n"));
}

TEST_F(Ricerca, WithoutAProbeProgramNoPort)
{
    SimulatedModem telefono;
    RicercaPorta r;
    // Nothing exists at this path, so the probe cannot start. The port still counts as tried,
    // because it is written and recorded before the probe is run.
    r.impostaProgrammaSonda(casa.cartella() + QStringLiteral("/SP/SondaPorte"));
    r.impostaPorteCandidate({telefono.porta()});
    EXPECT_FALSE(r.Cerca(casa.percorsoGnokiirc()).has_value());
    EXPECT_EQ(r.porteProvate(), QStringList({telefono.porta()}));
    // The file keeps the last port tried.
    EXPECT_TRUE(casa.leggiGnokiirc().contains("port = " + telefono.porta().toUtf8()));
}

TEST_F(Ricerca, WithoutPortsNoProbeAndTheFileStaysAsItIs)
{
    casa.scriviGnokiircTesto("[global]\nport = /dev/ttyS0\n");
    RicercaPorta r;
    r.impostaProgrammaSonda(sonda());
    // The only candidate does not open, so the search ends before its first write and the file
    // must keep every byte, including its "\n" line ends.
    r.impostaPorteCandidate({QStringLiteral("/dev/fixora-nessuna")});
    EXPECT_FALSE(r.Cerca(casa.percorsoGnokiirc()).has_value());
    EXPECT_TRUE(r.porteProvate().isEmpty());
    EXPECT_EQ(casa.leggiGnokiirc(), QByteArray("[global]\nport = /dev/ttyS0\n"));
}

TEST_F(Ricerca, ASecondSearchTriesThePortsThatOpenThen)
{
    // Held by pointer so that it can be removed between the two searches.
    auto primo = std::make_unique<SimulatedModem>();
    primo->impostaComportamento(SimulatedModem::Comportamento::Errore);
    SimulatedModem telefono;
    // The first port goes by a name of the test's own: a freed /dev/pts/N can be taken at once
    // by another program running beside this one.
    const QString portaPrimo = casa.cartella() + QStringLiteral("/porta-primo");
    ASSERT_TRUE(QFile::link(primo->porta(), portaPrimo));
    RicercaPorta r;
    r.impostaProgrammaSonda(sonda());
    r.impostaPorteCandidate({portaPrimo, telefono.porta()});
    ASSERT_EQ(r.Cerca(casa.percorsoGnokiirc()), std::optional<QString>(telefono.porta()));
    // The first port opens but fails the probe, so both were tried.
    EXPECT_EQ(r.porteProvate(), QStringList({portaPrimo, telefono.porta()}));
    primo.reset();
    ASSERT_TRUE(QFile::remove(portaPrimo));
    // The same object with the same candidates: the ports are opened afresh, and the one removed
    // no longer takes part.
    ASSERT_EQ(r.Cerca(casa.percorsoGnokiirc()), std::optional<QString>(telefono.porta()));
    // The ports of the first search must not remain in the list.
    EXPECT_EQ(r.porteProvate(), QStringList({telefono.porta()}));
}

TEST(RicercaPorta, TheDefaultProbeIsTheInstallationsOwn)
{
    RicercaPorta r;
    // The two paths may be spelled differently, so they are compared in canonical form. That form
    // is empty for a file that does not exist; the check that follows excludes two empty texts
    // being equal.
    EXPECT_EQ(QFileInfo(r.programmaSonda()).canonicalFilePath(),
        QFileInfo(test::distDir() + QStringLiteral("/SP/SondaPorte")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(r.programmaSonda()).isExecutable());
    // The machine's own serial devices until a list is set.
    EXPECT_EQ(r.porteCandidate(), RicercaPorta::DispositiviSeriali());
    // A list that was set replaces the scan entirely, and its ports need not exist.
    r.impostaPorteCandidate({QStringLiteral("/dev/ttyUSB9")});
    EXPECT_EQ(r.porteCandidate(), QStringList({QStringLiteral("/dev/ttyUSB9")}));
}
