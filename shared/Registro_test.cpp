/*
 * Runs the registry routines against a settings store that the fixture places in a new temporary
 * folder through XDG_CONFIG_HOME. Values are first written and read directly under a root, with
 * the result code of each outcome, and then below a key that has to be created before it takes any
 * value. The last test needs no fixture: it compares the serial number of a volume with the
 * identifier it is made from.
 */
#include "shared/Registro.h"

#include "platform/os/Settings.h"
#include "platform/types/ComError.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::shared;

namespace {

// The cast keeps the bits of the unsigned number, so this root is -2147483647 as a signed 32-bit
// value.
constexpr std::int32_t HKCU = std::int32_t(0x80000001u);
constexpr std::int32_t HKLM = std::int32_t(0x80000002u);

// The settings store of the test in a folder of its own.
class Registry : public ::testing::Test {
protected:
    // The folder exists by now, although its member is declared further down: members are built
    // before the constructor's body runs. The destructor's body in turn runs before the folder is
    // removed.
    Registry() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }
    ~Registry() override { qunsetenv("XDG_CONFIG_HOME"); }
    QTemporaryDir config;
};

TEST_F(Registry, TextAndNumberValuesUnderARoot)
{
    EXPECT_EQ(SetValueEx(HKCU, QStringLiteral("Porta"), REG_SZ, Value("COM3")), 0);
    // The text "9600" is converted on writing, which is why the read below gives the number 9600
    // and not a text.
    EXPECT_EQ(SetValueEx(HKCU, QStringLiteral("Velocita"), REG_DWORD, Value("9600")), 0);
    Value v("prima");
    EXPECT_EQ(QueryValueEx(HKCU, QStringLiteral("Porta"), v), 0);
    EXPECT_EQ(v, Value("COM3"));
    EXPECT_EQ(QueryValueEx(HKCU, QStringLiteral("Velocita"), v), 0);
    EXPECT_EQ(v, Value(9600));

    const struct {
        std::int32_t chiave;
        const char* nome;
        std::int32_t esito;
    } letture[] = {
        {HKCU, "Manca", 2}, // no such value
        {HKLM, "Porta", 2}, // written under another root
        {12345, "Porta", 6}, // not a root
    };
    for (const auto& l : letture) {
        // A new value for each row, so that a change made by one failing read cannot show up in
        // the next.
        Value invariato("prima");
        EXPECT_EQ(QueryValueEx(l.chiave, QString::fromLatin1(l.nome), invariato), l.esito) << l.nome;
        EXPECT_EQ(invariato, Value("prima")) << l.nome;
    }
    // A value of another type is read as -1; another type writes nothing.
    os::SettingsStore().setValue(QStringLiteral("HKEY_CURRENT_USER/Binario"), QStringLiteral("binary:0102"));
    EXPECT_EQ(QueryValueEx(HKCU, QStringLiteral("Binario"), v), -1);
    // Type 3 also gives 0, so the code alone does not tell that nothing was stored; the read that
    // follows does, with 2.
    EXPECT_EQ(SetValueEx(HKCU, QStringLiteral("Altro"), 3, Value("x")), 0);
    EXPECT_EQ(QueryValueEx(HKCU, QStringLiteral("Altro"), v), 2);
    EXPECT_EQ(SetValueEx(12345, QStringLiteral("X"), REG_SZ, Value("x")), 6);
    try {
        SetValueEx(HKCU, QStringLiteral("Velocita"), REG_DWORD, Value("veloce"));
        // Reached only when the write returns instead of throwing.
        ADD_FAILURE();
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::TypeMismatch);
    }
}

TEST_F(Registry, KeysMustBeCreatedBeforeTheirValuesAreWritten)
{
    const QString chiave = QStringLiteral("Software\\Fixora\\Telefono");
    EXPECT_EQ(SetKeyValue(HKCU, chiave, QStringLiteral("Porta"), Value("COM1"), REG_SZ), 6);
    EXPECT_TRUE(QueryValue(HKCU, chiave, QStringLiteral("Porta")).isEmpty());
    CreateNewKey(chiave, HKCU);
    EXPECT_EQ(SetKeyValue(HKCU, chiave, QStringLiteral("Porta"), Value("COM1"), REG_SZ), 0);
    EXPECT_EQ(SetKeyValue(HKCU, chiave, QStringLiteral("Baud"), Value(19200), REG_DWORD), 0);
    EXPECT_EQ(QueryValue(HKCU, chiave, QStringLiteral("Porta")), Value("COM1"));
    // The path with forward slashes leads to the same key as the one with backslashes.
    EXPECT_EQ(QueryValue(HKCU, QStringLiteral("Software/Fixora/Telefono"), QStringLiteral("Baud")), Value(19200));
    EXPECT_TRUE(QueryValue(HKCU, chiave, QStringLiteral("Manca")).isEmpty());
    EXPECT_TRUE(QueryValue(HKLM, chiave, QStringLiteral("Porta")).isEmpty());
    Value v;
    EXPECT_EQ(leggiValore(HKCU, chiave, QStringLiteral("Porta"), v), 0);
    EXPECT_EQ(v, Value("COM1"));
    EXPECT_EQ(nomeRadice(HKLM), "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(nomeRadice(7), "");
}

TEST(VolumeSerial, TheSystemsIdOfTheVolumeOrZero)
{
    const auto id = idVolume(QDir::rootPath());
    ASSERT_TRUE(id.has_value());
    // An identifier above 2147483647 comes out negative in the signed result, so the expected
    // value gets the same cast.
    EXPECT_EQ(GetSerialNumber(QDir::rootPath()), std::int32_t(*id));
    EXPECT_EQ(GetSerialNumber(QStringLiteral("/non/esiste/proprio")), 0);
    EXPECT_FALSE(idVolume(QStringLiteral("/non/esiste/proprio")).has_value());
}

} // namespace
