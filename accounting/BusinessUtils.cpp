// The library's factory: the class with the suite's message boxes and its own dialog.
#include "accounting/BusinessUtils.h"

#include "accounting/Contabili.h"
#include "accounting/frmInputBox.h"
#include "platform/types/ComError.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>

namespace fx::contabili {

namespace {

// Puts the windows that Contabili asks for on the screen with Qt. BusinessUtilsObject owns one of
// these and hands it over as a BusinessUtilsUi, so the accounting code itself needs no widgets.
class FinestreContabili final : public BusinessUtilsUi {
public:
    void message(const QString& text, const QString& title, Icon icon) override
    {
        // The Icon values, 0 and 16, serve as style bits, so the icon is joined to the OK button's
        // style with a bitwise or.
        ui::MsgBox(text, ui::OkOnly | int(icon), title);
    }
    std::int32_t identifyUser(const QString& connectionString) override
    {
        // A new dialog for each call, so that no typed code, answer or error of an earlier
        // identification carries over.
        frmInputBox box;
        box.setWindowTitle(QStringLiteral("Riconoscimento Utente"));
        box.lblDescrizioneInput->setText(QStringLiteral("Codice Identificativo"));
        box.txtInputString->clear();
        box.StrConn = connectionString;
        box.exec();
        // A failure inside the dialog waits in Errore and is thrown again here, after exec has
        // returned, because Qt does not support exceptions that pass through its event loop. The
        // check comes before the ID, which counts only when nothing failed.
        if (box.Errore)
            std::rethrow_exception(box.Errore);
        return box.ID_UserAuth;
    }
};

// The object with the utility object and the user interface it owns.
class BusinessUtilsObject final : public BusinessUtils {
public:
    // Members are built in the order of their declaration below, whatever the order of this list:
    // core_ takes references to the other two, so both must exist before it.
    BusinessUtilsObject() : util_(makeUtilFunctions()), core_(*util_, ui_)
    {
        if (!util_)
            throw ComError(429, QStringLiteral("QZ_Contabili"), QStringLiteral("Impossibile creare l'oggetto UtilFunctions."));
    }
    BusinessUtils& c() { return core_; }

    // The pointers go on by reference, because Contabili puts the connection and the recordsets it
    // opens into the caller's own variables.
    void AperturaDataBase(
        std::unique_ptr<db::Connection>& a, std::unique_ptr<db::Recordset>& b, std::unique_ptr<db::Recordset>& d) override
    {
        c().AperturaDataBase(a, b, d);
    }
    void ChiusuraDataBase(
        std::unique_ptr<db::Connection>& a, std::unique_ptr<db::Recordset>& b, std::unique_ptr<db::Recordset>& d) override
    {
        c().ChiusuraDataBase(a, b, d);
    }
    QString SubCategorieStrSql(const QString& a, db::Connection* b) override { return c().SubCategorieStrSql(a, b); }
    QString StringaPosizioneCategoria(const QString& a, db::Connection* b) override
    {
        return c().StringaPosizioneCategoria(a, b);
    }
    QString StringaPosizioneCategoria2(const QString& a, const QString& b) override
    {
        return c().StringaPosizioneCategoria2(a, b);
    }
    Currency CalcResiduoFattura(std::int32_t a, const QString& b) override { return c().CalcResiduoFattura(a, b); }
    Currency CalcResiduoAnagrafica(std::int32_t a, const QString& b, const QString& d) override
    {
        return c().CalcResiduoAnagrafica(a, b, d);
    }
    Currency GetResiduoAnag(const QString& a) override { return c().GetResiduoAnag(a); }
    Currency CalcResiduoCliente(std::int32_t a, db::Connection* b) override { return c().CalcResiduoCliente(a, b); }
    Currency CalcFatturatoAnagrafica(std::int32_t a, const QString& b, const QString& d) override
    {
        return c().CalcFatturatoAnagrafica(a, b, d);
    }
    Currency CalcResiduoRappr(std::int32_t a, const QString& b) override { return c().CalcResiduoRappr(a, b); }
    // d and e are the first and the last day of the range; swapped, they still compile but select
    // no document.
    Currency CalcResiduoRapprPerData(std::int32_t a, const QString& b, const QDateTime& d, const QDateTime& e) override
    {
        return c().CalcResiduoRapprPerData(a, b, d, e);
    }
    void CancMovCont(std::int32_t a, const QString& b) override { c().CancMovCont(a, b); }
    void AumentaConto(std::int32_t a, Currency b, Currency d, const QString& e) override { c().AumentaConto(a, b, d, e); }
    // d stays the caller's: the account pointers are read from its current row, and it is not
    // moved.
    std::int32_t RegFattInPrimaNota(std::int32_t a, const QString& b, db::Recordset& d) override
    {
        return c().RegFattInPrimaNota(a, b, d);
    }
    void CancellaFattura(std::int32_t a, const QString& b) override { c().CancellaFattura(a, b); }
    void ScaricaArticolo(std::int32_t a, const QString& b, float q, const QString& u, Currency p, const QString& t,
        const QString& n, const Value& i, const QDateTime& d, std::int32_t an, const QString& s) override
    {
        c().ScaricaArticolo(a, b, q, u, p, t, n, i, d, an, s);
    }
    std::int32_t VerificaDispoLoMa(const QString& a, db::Connection& b) override { return c().VerificaDispoLoMa(a, b); }
    std::int32_t VerificaDispoMatricola(const QString& a, const QString& b) override { return c().VerificaDispoMatricola(a, b); }
    QString CodiceVistaMatricoleScaricate() override { return c().CodiceVistaMatricoleScaricate(); }
    void CaricaArticolo(std::int32_t a, const QString& b, float q, const QString& u, Currency p, const QString& t,
        const QString& n, const Value& i, const QDateTime& d, std::int32_t an, const QString& s) override
    {
        c().CaricaArticolo(a, b, q, u, p, t, n, i, d, an, s);
    }
    // The call comes back to this object: Contabili passes it on to ui_, which shows the dialog.
    std::int32_t GetUserID_BySerialCode(const QString& a) override { return c().GetUserID_BySerialCode(a); }
    std::int32_t GetUserID_ByUserName(const QString& a, const QString& b) override { return c().GetUserID_ByUserName(a, b); }
    QString GetUserName_ByID(std::int32_t a, const QString& b) override { return c().GetUserName_ByID(a, b); }
    void InitializeLibrary(const QString& a) override { c().InitializeLibrary(a); }

private:
    // Destruction runs in reverse, so core_ goes first, while the objects it refers to still
    // exist. Keep core_ last.
    FinestreContabili ui_;
    std::unique_ptr<UtilFunctions> util_;
    Contabili core_;
};

} // namespace

} // namespace fx::contabili

// C linkage keeps the C++ signature out of the exported name. The caller must delete the plain
// pointer, which the interface's virtual destructor allows; makeBusinessUtils does so through a
// unique_ptr.
extern "C" fx::BusinessUtils* CreateBusinessUtils()
{
    return new fx::contabili::BusinessUtilsObject();
}
