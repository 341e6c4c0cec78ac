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
void message(const QString& text, UtilFunctionsUi::Icon icon = UtilFunctionsUi::NoIcon,
             const QString& title = kLibrary);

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
    std::int32_t GetSerialNumber(const QString& sRoot) override;
    QString GetVolumeSerialNumber(const QString& nomeFile) override;
    void Pausa(const Value& secondi) override;
    QString VirgolaPunto(const Value& Importo) override;
    QString DaPuntoaVirgola(const QString& ImportoConPunto) override;
    QString Togli_i_Punti(const QString& ImportoConMigliaia) override;
    QString MeseEsteso(std::int16_t mese) override;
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
    QString GetPath(const QString& tstrFQFilename) override;
    QString SqlSafe(const QString& s) override;
    bool ShellAndWait(const QString& fileName) override;
    QString RemoveSpecialChars(const QString& s1) override;
    std::int32_t ChiudiProgramma(const QString& strNomeFinestra) override;
    std::int16_t EAN13ChekDigit(const QString& sCodice) override;
    QString GetAllUsersAppData() override;
    Value ChiudiApp(const QString& TitoloFinestra) override;
    QString DownloadFile(const QString& RemoteUrl, const QString& LocalFileName) override;
    QString EmailClientFullPath() override;
    void MostraFinestra(const QString& NameOfWindow) override;
    void SendInputKey(std::uint8_t bKey) override;
    QString EseguiComandoConsole(const QString& sCmdLine) override;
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

    QString connectionString_;
    std::unique_ptr<ConsoleCmd> console_;
};

} // namespace util
} // namespace fx
