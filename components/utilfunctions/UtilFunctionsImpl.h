#pragma once
// The object behind the UtilFunctions interface. Its members are spread over the source
// files of their families: helpers (amounts, numbers, dates, codes), codecs, services.
#include "components/utilfunctions/UtilFunctions.h"

namespace fx {

class ConsoleCmd;

namespace util {

inline const QString kLibrary = QStringLiteral("QZ_Servizi");

// Fails the call with a runtime error of the library.
[[noreturn]] void raise(int number, const QString& description);
// The user interface set by the program, or the default.
UtilFunctionsUi& ui();
// A message box without a title of its own carries the library's name.
void message(const QString& text, UtilFunctionsUi::Icon icon = UtilFunctionsUi::NoIcon, const QString& title = kLibrary);

// The text Base64 decoder of DecodeBase64, which the e-mail sender calls directly.
QString DecodificaBase64Testo(const QString& s);

class UtilFunctionsImpl final : public UtilFunctions {
public:
    UtilFunctionsImpl();
    ~UtilFunctionsImpl() override;

    void InitializeLibrary(const QString& StringaConnessione) override;
    QDateTime FineMeseData(const QDateTime& dataOri) override;
    QString FormatCur(const QString& strCifra, std::int16_t NumDecimali) override;
    Currency ArrotondaEuro(Currency Importo) override;
    Currency ArrotondaLire(Currency Importo) override;
    Currency ArrotondaIvaLire(Currency Imposta, bool blnPerEccesso) override;
    Currency LireEuro(Currency Importo) override;
    Currency EuroLire(Currency Importo) override;
    bool VerificaPI(const QString& sPI) override;
    bool ControlloCodFis(const QString& Codice) override;
    QString DataInglese(const QString& strData) override;
    bool compactDB(const QString& SOUR_path, const QString& DEST_path) override;
    QString CreaTabellaTemp(db::Connection& Cn) override;
    std::int32_t GetSerialNumber(const QString& sRoot) override;
    QString GetVolumeSerialNumber(const QString& nomeFile) override;
    void Pausa(const Value& secondi) override;
    QString VirgolaPunto(const Value& Importo) override;
    QString DaPuntoaVirgola(const QString& ImportoConPunto) override;
    QString Togli_i_Punti(const QString& ImportoConMigliaia) override;
    QString MeseEsteso(std::int16_t mese) override;
    void CancellaTabelleTemp() override;
    void EliminaCampiNull(db::Recordset& recset) override;
    QDateTime RichiestaData(const QString& dataPredef) override;
    QString GetFileTemporaneo(const QString& prefisso, const QString& suffisso) override;
    bool IsInteger(const Value& numero) override;
    float RestoDivisione(float dividendo, float divisore) override;
    std::int32_t FixPersonale(const Value& numero) override;
    QString GetNomeFile(const QString& percorsoCompleto) override;
    QDateTime InputData(const QString& dataPredef, const QString& messaggio) override;
    std::int32_t SetValueEx(std::int32_t hKey, const QString& sValueName, std::int32_t lType, const Value& vValue) override;
    std::int32_t QueryValueEx(std::int32_t lhKey, const QString& szValueName, Value& vValue) override;
    void CreateNewKey(const QString& sNewKeyName, std::int32_t lPredefinedKey) override;
    void SetKeyValue(std::int32_t PK, const QString& sKeyName, const QString& sValueName, const Value& vValueSetting,
        std::int32_t lValueType) override;
    Value QueryValue(std::int32_t PK, const QString& sKeyName, const QString& sValueName) override;
    QString ComputerNameIs() override;
    std::int32_t ShellExecuteWrapper(std::int32_t hwnd, const QString& lpOperation, const QString& lpFile,
        const QString& lpParameters, const QString& lpDirectory, std::int32_t nShowCmd) override;
    void RefreshConnection(db::Connection& ConnObjToRefresh) override;
    void SetTipoDatabase(const QString& value) override;
    QString GetTipoDatabase() override;
    QString AggiustaStrSqlInBaseAlDB(const QString& sqlString) override;
    QString GetPath(const QString& tstrFQFilename) override;
    QString SqlSafe(const QString& s) override;
    std::int32_t UltimoIDInserito() override;
    void CopiaDataBaseAutomatica(const QString& NomeDataBase, const QString& CartellaBackup) override;
    bool ShellAndWait(const QString& fileName) override;
    void CopiaDataBaseDaHost(const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup) override;
    QString RemoveSpecialChars(const QString& s1) override;
    std::int32_t ChiudiProgramma(const QString& strNomeFinestra) override;
    std::int16_t EAN13ChekDigit(const QString& sCodice) override;
    QString GetAllUsersAppData() override;
    void CopiaDataBaseDaHost2(const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup,
        const QString& NimbraFolder) override;
    Value ChiudiApp(const QString& TitoloFinestra) override;
    QString DownloadFile(const QString& RemoteUrl, const QString& LocalFileName) override;
    Value SiamoSulServerNimbra() override;
    QString EmailClientFullPath() override;
    void MostraFinestra(const QString& NameOfWindow) override;
    void SendInputKey(std::uint8_t bKey) override;
    QString EseguiComandoConsole(const QString& sCmdLine) override;
    QString DriverDiConnessione(const QString& StrConn) override;
    QString GetDataBaseNameFromStrConn(const QString& StrConn) override;
    QString EseguiComandoConsoleWSH(const QString& sCmdLine) override;
    bool isNumber(const QString& Data) override;
    QString EncodeBase64(const QString& s) override;
    QString DecodeBase64(const QString& s) override;
    QString UTF8ToUnicode(const QString& s) override;
    QString UnicodeToUFT8(const QString& s) override;
    QString EncryptText(QString& strInput, std::int16_t xorKey, std::int16_t asciiKey) override;
    QString DecryptText(QString& strInput, std::int16_t xorKey, std::int16_t asciiKey) override;
    bool CodiceArticoloValido(const QString& CodArt) override;
    Value SendCdoMail(const QString& strParams) override;
    QString EncodeBase64FromBytes(const QByteArray& arrData) override;
    QByteArray DecodeBase64ToBytes(const QString& strData) override;
    QString ByteArray_To_String(const QByteArray& bytes, const QString& OutputCharset) override;
    QByteArray UTF8_File_To_ByteArray_NO_BOM(const QString& sFile) override;
    QString URLEncode(const QString& StringToEncode, bool UsePlusRatherThanHexForSpace) override;
    QString URLDecode(const QString& StringToDecode) override;
    QByteArray ReadBinaryFile(const QString& sFile) override;
    Value WriteBinaryFile(const QString& sFile, const QByteArray& bytes) override;

private:
    // The console runner, loaded from its library at the first member that runs a command.
    ConsoleCmd& console();
    QDateTime askDate(const QString& dataPredef, const QString& prompt);
    // A dump of NomeDataBase by the tool given, into a dated file of CartellaBackup.
    void dump(const QString& tool, const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup);

    QString connectionString_;
    std::unique_ptr<ConsoleCmd> console_;
    std::unique_ptr<db::Connection> conn_;
};

// The pieces of a dump run, without running it: the arguments (the password is never among
// them: it goes in the option file, the first argument), the option file's text and the
// dump file's full path. Exposed for the tests.
struct DumpCommand {
    QStringList arguments;
    QString optionFileText;
    QString resultFile;
};
DumpCommand dumpCommand(const QString& tool, const QString& optionFile, const QString& password, const QString& socket,
    const QString& NomeDataBase, const QString& NomeHost, const QString& CartellaBackup, const QDateTime& when);
// The administrator password of the installation (empty when none is set).
QString mySqlAdminPassword(const QString& settingsFile = QString());
// The local server's socket of the installation (empty: the client's default).
QString mySqlSocket(const QString& settingsFile = QString());

} // namespace util
} // namespace fx
