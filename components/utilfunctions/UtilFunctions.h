#pragma once
// QZ_Servizi: the utility class UtilFunctions. Programs create one object at start through
// the library's factory and keep it for their run.
//
// The virtual members are the interface table: they stand in slot order and new members
// are only ever appended, so a program built against an earlier version of this header
// calls the same members. Each slot keeps its number below.
//
// The database services (compactDB, CreaTabellaTemp ... GetDataBaseNameFromStrConn) serve
// installations of the class on a MySQL / MariaDB server; the suite calls only
// RefreshConnection, which has no effect. Their administrator password is an installation
// setting kept sealed by the secret store (setMySqlAdminPassword below).
//
// Types: text QString, amount fx::Currency, int16/int32 std::int16_t/std::int32_t, single
// float, double, date QDateTime, bool (true is -1 where it becomes a number), byte array
// QByteArray, variant fx::Value. An error a member does not handle itself fails the call
// with fx::ComError (number, source, description).
#include "platform/db/Connection.h"
#include "platform/types/ComError.h"
#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace fx {

class UtilFunctions {
public:
    virtual ~UtilFunctions() = default;

    /* 7 */ virtual void InitializeLibrary(const QString& StringaConnessione) = 0;
    /* 8 */ virtual QDateTime FineMeseData(const QDateTime& dataOri) = 0;
    /* 9 */ virtual QString FormatCur(const QString& strCifra, std::int16_t NumDecimali) = 0;
    /* 10 */ virtual Currency ArrotondaEuro(Currency Importo) = 0;
    /* 11 */ virtual Currency ArrotondaLire(Currency Importo) = 0;
    /* 12 */ virtual Currency ArrotondaIvaLire(Currency Imposta, bool blnPerEccesso) = 0;
    /* 13 */ virtual Currency LireEuro(Currency Importo) = 0;
    /* 14 */ virtual Currency EuroLire(Currency Importo) = 0;
    /* 15 */ virtual bool VerificaPI(const QString& sPI) = 0;
    /* 16 */ virtual bool ControlloCodFis(const QString& Codice) = 0;
    /* 17 */ virtual QString DataInglese(const QString& strData) = 0;
    /* 18 */ virtual bool compactDB(const QString& SOUR_path, const QString& DEST_path) = 0;
    /* 19 */ virtual QString CreaTabellaTemp(db::Connection& Cn) = 0;
    /* 20 */ virtual std::int32_t GetSerialNumber(const QString& sRoot) = 0;
    /* 21 */ virtual QString GetVolumeSerialNumber(const QString& nomeFile) = 0;
    /* 22 */ virtual void Pausa(const Value& secondi) = 0;
    /* 23 */ virtual QString VirgolaPunto(const Value& Importo) = 0;
    /* 24 */ virtual QString DaPuntoaVirgola(const QString& ImportoConPunto) = 0;
    /* 25 */ virtual QString Togli_i_Punti(const QString& ImportoConMigliaia) = 0;
    /* 26 */ virtual QString MeseEsteso(std::int16_t mese) = 0;
    /* 27 */ virtual void CancellaTabelleTemp() = 0;
    /* 28 */ virtual void EliminaCampiNull(db::Recordset& recset) = 0;
    /* 29 */ virtual QDateTime RichiestaData(const QString& dataPredef) = 0;
    /* 30 */ virtual QString GetFileTemporaneo(const QString& prefisso, const QString& suffisso) = 0;
    /* 31 */ virtual bool IsInteger(const Value& numero) = 0;
    /* 32 */ virtual float RestoDivisione(float dividendo, float divisore) = 0;
    /* 33 */ virtual std::int32_t FixPersonale(const Value& numero) = 0;
    /* 34 */ virtual QString GetNomeFile(const QString& percorsoCompleto) = 0;
    /* 35 */ virtual QDateTime InputData(const QString& dataPredef, const QString& messaggio) = 0;
    // The registry members work on the user's settings store; hKey and PK are the
    // predefined root keys (HKEY_CURRENT_USER 0x80000001 and the others).
    /* 36 */ virtual std::int32_t SetValueEx(
        std::int32_t hKey, const QString& sValueName, std::int32_t lType, const Value& vValue)
        = 0;
    /* 37 */ virtual std::int32_t QueryValueEx(std::int32_t lhKey, const QString& szValueName, Value& vValue) = 0;
    /* 38 */ virtual void CreateNewKey(const QString& sNewKeyName, std::int32_t lPredefinedKey) = 0;
    /* 39 */ virtual void SetKeyValue(
        std::int32_t PK, const QString& sKeyName, const QString& sValueName, const Value& vValueSetting, std::int32_t lValueType)
        = 0;
    /* 40 */ virtual Value QueryValue(std::int32_t PK, const QString& sKeyName, const QString& sValueName) = 0;
    /* 41 */ virtual QString ComputerNameIs() = 0;
    /* 42 */ virtual std::int32_t ShellExecuteWrapper(std::int32_t hwnd, const QString& lpOperation, const QString& lpFile,
        const QString& lpParameters, const QString& lpDirectory, std::int32_t nShowCmd)
        = 0;
    /* 43 */ virtual void RefreshConnection(db::Connection& ConnObjToRefresh) = 0;
    /* 44 */ virtual void SetTipoDatabase(const QString& value) = 0;
    /* 45 */ virtual QString GetTipoDatabase() = 0;
    /* 46 */ virtual QString AggiustaStrSqlInBaseAlDB(const QString& sqlString) = 0;
    /* 47 */ virtual QString GetPath(const QString& tstrFQFilename) = 0;
    /* 48 */ virtual QString SqlSafe(const QString& s) = 0;
    /* 49 */ virtual std::int32_t UltimoIDInserito() = 0;
    /* 50 */ virtual void CopiaDataBaseAutomatica(const QString& NomeDataBase, const QString& CartellaBackup) = 0;
    /* 51 */ virtual bool ShellAndWait(const QString& fileName) = 0;
    /* 52 */ virtual void CopiaDataBaseDaHost(const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup)
        = 0;
    /* 53 */ virtual QString RemoveSpecialChars(const QString& s1) = 0;
    /* 54 */ virtual std::int32_t ChiudiProgramma(const QString& strNomeFinestra) = 0;
    /* 55 */ virtual std::int16_t EAN13ChekDigit(const QString& sCodice) = 0;
    /* 56 */ virtual QString GetAllUsersAppData() = 0;
    /* 57 */ virtual void CopiaDataBaseDaHost2(
        const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup, const QString& NimbraFolder)
        = 0;
    /* 58 */ virtual Value ChiudiApp(const QString& TitoloFinestra) = 0;
    /* 59 */ virtual QString DownloadFile(const QString& RemoteUrl, const QString& LocalFileName) = 0;
    /* 60 */ virtual Value SiamoSulServerNimbra() = 0;
    /* 61 */ virtual QString EmailClientFullPath() = 0;
    /* 62 */ virtual void MostraFinestra(const QString& NameOfWindow) = 0;
    /* 63 */ virtual void SendInputKey(std::uint8_t bKey) = 0;
    /* 64 */ virtual QString EseguiComandoConsole(const QString& sCmdLine) = 0;
    /* 65 */ virtual QString DriverDiConnessione(const QString& StrConn) = 0;
    /* 66 */ virtual QString GetDataBaseNameFromStrConn(const QString& StrConn) = 0;
    /* 67 */ virtual QString EseguiComandoConsoleWSH(const QString& sCmdLine) = 0;
    /* 68 */ virtual bool isNumber(const QString& Data) = 0;
    /* 69 */ virtual QString EncodeBase64(const QString& s) = 0;
    /* 70 */ virtual QString DecodeBase64(const QString& s) = 0;
    /* 71 */ virtual QString UTF8ToUnicode(const QString& s) = 0;
    /* 72 */ virtual QString UnicodeToUFT8(const QString& s) = 0;
    // A scrambler, never a protection for secrets. The caller's text changes only when the
    // whole text could be scrambled.
    /* 73 */ virtual QString EncryptText(QString& strInput, std::int16_t xorKey, std::int16_t asciiKey) = 0;
    /* 74 */ virtual QString DecryptText(QString& strInput, std::int16_t xorKey, std::int16_t asciiKey) = 0;
    /* 75 */ virtual bool CodiceArticoloValido(const QString& CodArt) = 0;
    // One e-mail over SMTP from the 15 fields joined by "|" (PostaCdo.h): a text,
    // "True|0| " when sent, "False|<number>|<description>" when the send failed.
    /* 76 */ virtual Value SendCdoMail(const QString& strParams) = 0;
    /* 77 */ virtual QString EncodeBase64FromBytes(const QByteArray& arrData) = 0;
    /* 78 */ virtual QByteArray DecodeBase64ToBytes(const QString& strData) = 0;
    /* 79 */ virtual QString ByteArray_To_String(const QByteArray& bytes, const QString& OutputCharset = QStringLiteral("utf-8"))
        = 0;
    /* 80 */ virtual QByteArray UTF8_File_To_ByteArray_NO_BOM(const QString& sFile) = 0;
    /* 81 */ virtual QString URLEncode(const QString& StringToEncode, bool UsePlusRatherThanHexForSpace = false) = 0;
    /* 82 */ virtual QString URLDecode(const QString& StringToDecode) = 0;
    /* 83 */ virtual QByteArray ReadBinaryFile(const QString& sFile) = 0;
    /* 84 */ virtual Value WriteBinaryFile(const QString& sFile, const QByteArray& bytes) = 0;
};

// What the members show the user: message boxes and the date input box. The program sets
// one once at start (UtilFunctionsMsgBox.h: the suite's message boxes); without one the
// messages go to the program's log and an input box fails its call.
class UtilFunctionsUi {
public:
    enum Icon { NoIcon = 0, Critical = 16, Exclamation = 48, Information = 64 };
    virtual ~UtilFunctionsUi() = default;
    virtual void message(const QString& text, const QString& title, Icon icon) = 0;
    // The text typed, or nothing when the box was cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title, const QString& proposed) = 0;
};

} // namespace fx

// The library's factory; the caller owns the object.
extern "C" fx::UtilFunctions* CreateUtilFunctions();
// Sets the user interface of every UtilFunctions object of the process; nullptr restores
// the default. The caller keeps it alive while it is set.
extern "C" void SetUtilFunctionsUi(fx::UtilFunctionsUi* ui);

// The MySQL administrator password of the installation's database services, kept sealed
// under the installation key in settingsFile (empty: installationDir()/QZ_Servizi.ini). False
// when the setting cannot be written.
extern "C" bool SetMySqlAdminPassword(const QString& password, const QString& settingsFile = QString());
// The Unix socket of the local MySQL server, for a server not at the client's default path.
extern "C" bool SetMySqlSocket(const QString& socket, const QString& settingsFile = QString());

namespace fx {
inline std::unique_ptr<UtilFunctions> makeUtilFunctions()
{
    return std::unique_ptr<UtilFunctions>(CreateUtilFunctions());
}
} // namespace fx
