/*
 * Declares the accounting implementation of BusinessUtils, from opening the database through
 * posting, balances and reversals to stock and lot checks. A caller gives the connection string to
 * InitializeLibrary, has AperturaDataBase open the connection and the settings recordset, and
 * passes that recordset on when it posts a document. Most of the other methods take a connection
 * string of their own, while the object keeps one connection and one string between calls as
 * shared state.
 */
#pragma once
// The members of BusinessUtils: SQL and save sequences on the accounting database, without
// widgets. What they show goes through the BusinessUtilsUi given; rounding through the
// utility class given (both owned by the caller, alive as long as this object).
#include "accounting/BusinessUtils.h"
#include "components/utilfunctions/UtilFunctions.h"

namespace fx::contabili {

// The ID of the user whose identification code is code, or -1; the code is a bound value.
std::int32_t userIdBySerialCode(db::Connection& conn, const QString& code);

// The reference and unique_ptr members make an object neither copyable nor assignable, so callers
// share it by reference or pointer.
class Contabili final : public BusinessUtils {
public:
    Contabili(UtilFunctions& util, BusinessUtilsUi& ui);
    ~Contabili() override;

    // The three arguments are outputs: the caller owns what they hold afterwards.
    void AperturaDataBase(std::unique_ptr<db::Connection>& Conn, std::unique_ptr<db::Recordset>& rsDitta,
        std::unique_ptr<db::Recordset>& rsPuntatori) override;
    void ChiusuraDataBase(std::unique_ptr<db::Connection>& Conn, std::unique_ptr<db::Recordset>& rsDitta,
        std::unique_ptr<db::Recordset>& rsPuntatori) override;
    QString SubCategorieStrSql(const QString& CodCateg, db::Connection* ConnX) override;
    QString StringaPosizioneCategoria(const QString& CodCateg, db::Connection* ConnX) override;
    QString StringaPosizioneCategoria2(const QString& CodCateg, const QString& strConnDatabase) override;
    Currency CalcResiduoFattura(std::int32_t IDTestata, const QString& StringaConnessione) override;
    Currency CalcResiduoAnagrafica(std::int32_t IDCliente, const QString& FlagCliFor, const QString& StringaConnessione) override;
    // param1 packs three fields parted by "||": party ID, connection string and a dd/MM/yyyy date.
    // An empty date or an ID that is not a number raises ComError.
    Currency GetResiduoAnag(const QString& param1) override;
    Currency CalcResiduoCliente(std::int32_t IDCliente, db::Connection* ConnX) override;
    Currency CalcFatturatoAnagrafica(std::int32_t IDAnag, const QString& FlagCliFor, const QString& StringaConnessione) override;
    Currency CalcResiduoRappr(std::int32_t ID_Rappr, const QString& StringaConnessione) override;
    Currency CalcResiduoRapprPerData(std::int32_t ID_Rappr, const QString& StringaConnessione, const QDateTime& dateDataDal,
        const QDateTime& dateDataAl) override;
    void CancMovCont(std::int32_t ID_MovCont, const QString& StringaConnessione) override;
    void AumentaConto(
        std::int32_t ID_Conto, Currency ImportoDare, Currency ImportoAvere, const QString& StringaConnessione) override;
    // Gives the ID of the new TMovCont entry, or 0 for a kind of document that gets none. An
    // account of 0 raises ComError and leaves nothing written.
    std::int32_t RegFattInPrimaNota(
        std::int32_t IDFattura, const QString& StringaConnessione, db::Recordset& rsPuntatori) override;
    void CancellaFattura(std::int32_t IDFattura, const QString& StringaConnessione) override;
    void ScaricaArticolo(std::int32_t ID_Articolo, const QString& CodArt, float Quantita, const QString& UnitaMisura,
        Currency PrezzoNettoUnitario, const QString& TipoDoc, const QString& NumDoc, const Value& ID_Documento,
        const QDateTime& DataDocumento, std::int32_t ID_Anagrafica, const QString& StringaConnessione) override;
    // Entries less exits: loads of 10 and 5 with an exit of 4 give 11, and an unknown lot gives 0.
    std::int32_t VerificaDispoLoMa(const QString& CodLoMa, db::Connection& ConnX) override;
    // Answers -1 for a serial number in the store and 0 otherwise, so test against 0 and not for a
    // positive number.
    std::int32_t VerificaDispoMatricola(const QString& CodMatricola, const QString& StringaConnessione) override;
    QString CodiceVistaMatricoleScaricate() override;
    void CaricaArticolo(std::int32_t ID_Articolo, const QString& CodArt, float Quantita, const QString& UnitaMisura,
        Currency PrezzoNettoUnitario, const QString& TipoDoc, const QString& NumDoc, const Value& ID_Documento,
        const QDateTime& DataDocumento, std::int32_t ID_Anagrafica, const QString& StringaConnessione) override;
    std::int32_t GetUserID_BySerialCode(const QString& myStrConn) override;
    std::int32_t GetUserID_ByUserName(const QString& strSomeUserName, const QString& myStrConn) override;
    QString GetUserName_ByID(std::int32_t UserID, const QString& myStrConn) override;
    void InitializeLibrary(const QString& StrConn) override;

private:
    // Only declared here, so this header can use it by pointer or reference but not by value.
    struct Riga;
    db::Connection& reopen(const QString& connectionString);
    db::Connection& openIfClosed(const QString& connectionString);
    Currency sum(const QString& sql, const Params& params);
    void aumenta(std::int32_t conto, Currency dare, Currency avere);
    void cancMov(std::int32_t idMovCont);
    void cancellaDocumento(std::int32_t idFattura);

    UtilFunctions& util_;
    BusinessUtilsUi& ui_;
    std::unique_ptr<db::Connection> conn_;
    QString connectionString_;
};

} // namespace fx::contabili
