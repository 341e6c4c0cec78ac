#pragma once
// QZ_Contabili: the accounting class BusinessUtils, on an accounting database of its own
// kept by a MariaDB / MySQL server and reached through the layer with a connection string
// that the caller supplies (statements in MySQL's dialect).
//
// The virtual members are the interface table: callers bind by position, so they stand in
// slot order and new members are only ever appended. Connections and recordsets in the
// arguments are the caller's, passed by reference.
//
// Every value reaches the database as a bound parameter. A registration, a reversal and a
// deletion each run in one transaction: a failure part-way leaves nothing of them behind.
// An error the class does not handle itself fails the call (fx::db::DbError, fx::ComError).
#include "platform/db/Connection.h"
#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

namespace fx {

class BusinessUtils {
public:
    virtual ~BusinessUtils() = default;

    // Opens Conn with the string stored by InitializeLibrary, then rsDitta (TDitta) and
    // rsPuntatori (TPuntatori); an open Conn is left as it is, and so are the recordsets.
    /* 1 */ virtual void AperturaDataBase(std::unique_ptr<db::Connection>& Conn, std::unique_ptr<db::Recordset>& rsDitta,
        std::unique_ptr<db::Recordset>& rsPuntatori)
        = 0;
    /* 2 */ virtual void ChiusuraDataBase(std::unique_ptr<db::Connection>& Conn, std::unique_ptr<db::Recordset>& rsDitta,
        std::unique_ptr<db::Recordset>& rsPuntatori)
        = 0;
    /* 3 */ virtual QString SubCategorieStrSql(const QString& CodCateg, db::Connection* ConnX) = 0;
    /* 4 */ virtual QString StringaPosizioneCategoria(const QString& CodCateg, db::Connection* ConnX) = 0;
    /* 5 */ virtual QString StringaPosizioneCategoria2(const QString& CodCateg, const QString& strConnDatabase) = 0;
    /* 6 */ virtual Currency CalcResiduoFattura(std::int32_t IDTestata, const QString& StringaConnessione) = 0;
    /* 7 */ virtual Currency CalcResiduoAnagrafica(
        std::int32_t IDCliente, const QString& FlagCliFor, const QString& StringaConnessione)
        = 0;
    // param1: "<party ID>||<connection string>||<date dd/mm/yyyy>".
    /* 8 */ virtual Currency GetResiduoAnag(const QString& param1) = 0;
    /* 9 */ virtual Currency CalcResiduoCliente(std::int32_t IDCliente, db::Connection* ConnX) = 0;
    /* 10 */ virtual Currency CalcFatturatoAnagrafica(
        std::int32_t IDAnag, const QString& FlagCliFor, const QString& StringaConnessione)
        = 0;
    /* 11 */ virtual Currency CalcResiduoRappr(std::int32_t ID_Rappr, const QString& StringaConnessione) = 0;
    /* 12 */ virtual Currency CalcResiduoRapprPerData(
        std::int32_t ID_Rappr, const QString& StringaConnessione, const QDateTime& dateDataDal, const QDateTime& dateDataAl)
        = 0;
    /* 13 */ virtual void CancMovCont(std::int32_t ID_MovCont, const QString& StringaConnessione) = 0;
    /* 14 */ virtual void AumentaConto(
        std::int32_t ID_Conto, Currency ImportoDare, Currency ImportoAvere, const QString& StringaConnessione)
        = 0;
    // The entry's ID, 0 when the document's kind gets none.
    /* 15 */ virtual std::int32_t RegFattInPrimaNota(
        std::int32_t IDFattura, const QString& StringaConnessione, db::Recordset& rsPuntatori)
        = 0;
    /* 16 */ virtual void CancellaFattura(std::int32_t IDFattura, const QString& StringaConnessione) = 0;
    /* 17 */ virtual void ScaricaArticolo(std::int32_t ID_Articolo, const QString& CodArt, float Quantita,
        const QString& UnitaMisura, Currency PrezzoNettoUnitario, const QString& TipoDoc, const QString& NumDoc,
        const Value& ID_Documento, const QDateTime& DataDocumento, std::int32_t ID_Anagrafica, const QString& StringaConnessione)
        = 0;
    /* 18 */ virtual std::int32_t VerificaDispoLoMa(const QString& CodLoMa, db::Connection& ConnX) = 0;
    // -1 when the serial number is in the store, 0 otherwise.
    /* 19 */ virtual std::int32_t VerificaDispoMatricola(const QString& CodMatricola, const QString& StringaConnessione) = 0;
    /* 20 */ virtual QString CodiceVistaMatricoleScaricate() = 0;
    /* 21 */ virtual void CaricaArticolo(std::int32_t ID_Articolo, const QString& CodArt, float Quantita,
        const QString& UnitaMisura, Currency PrezzoNettoUnitario, const QString& TipoDoc, const QString& NumDoc,
        const Value& ID_Documento, const QDateTime& DataDocumento, std::int32_t ID_Anagrafica, const QString& StringaConnessione)
        = 0;
    // Asks for the user's code in frmInputBox; the user's ID, or -1.
    /* 22 */ virtual std::int32_t GetUserID_BySerialCode(const QString& myStrConn) = 0;
    /* 23 */ virtual std::int32_t GetUserID_ByUserName(const QString& strSomeUserName, const QString& myStrConn) = 0;
    /* 24 */ virtual QString GetUserName_ByID(std::int32_t UserID, const QString& myStrConn) = 0;
    /* 25 */ virtual void InitializeLibrary(const QString& StrConn) = 0;
};

// What the class shows the user: its message boxes and the user identification dialog.
class BusinessUtilsUi {
public:
    enum Icon { NoIcon = 0, Critical = 16 };
    virtual ~BusinessUtilsUi() = default;
    virtual void message(const QString& text, const QString& title, Icon icon) = 0;
    // Shows frmInputBox on the connection string given; the ID it answers, or -1.
    virtual std::int32_t identifyUser(const QString& connectionString) = 0;
};

} // namespace fx

// The library's factory; the caller owns the object.
extern "C" fx::BusinessUtils* CreateBusinessUtils();

namespace fx {
inline std::unique_ptr<BusinessUtils> makeBusinessUtils()
{
    return std::unique_ptr<BusinessUtils>(CreateBusinessUtils());
}
} // namespace fx
