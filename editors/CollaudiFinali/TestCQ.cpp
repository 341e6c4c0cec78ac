/*
 * Reads and writes the TTestCQ rows of one device category with plain SQL on the caller's
 * connection. A code returned by categorieTest goes into testDellaCategoria, and the edited rows,
 * with the IDs removed from them, come back through salvaTest. testUsato tells whether results
 * hang on a test, and salvaTest asks it before a delete.
 */
#include "editors/CollaudiFinali/TestCQ.h"

#include "platform/db/Connection.h"

namespace fx::editors {

std::vector<Categoria> categorieTest(db::Connection& cn)
{
    std::vector<Categoria> out;
    for (auto rs
         = cn.openRecordset(QStringLiteral("Select Codice, TipoApparecchio From TTipiApparecchi Order by TipoApparecchio"));
         !rs->eof(); rs->moveNext())
        out.push_back({rs->value(0).toInt(), rs->value(1).toString()});
    return out;
}

std::vector<TestCQ> testDellaCategoria(db::Connection& cn, long long codice)
{
    std::vector<TestCQ> out;
    for (auto rs = cn.openRecordset(QStringLiteral("Select t1.ID, t1.DescrizioneTest, t1.Attivo From TTestCQ t1 "
                                                   "Where t1.Cod_TipoApparecchio = ")
             + QString::number(codice));
         !rs->eof(); rs->moveNext())
        out.push_back({rs->value(0).toInt(), rs->value(1).toString(), rs->value(2).toBool()});
    return out;
}

bool testUsato(db::Connection& cn, long long id)
{
    return !cn.openRecordset(QStringLiteral("Select * From TTestCQSchede Where ID_TestCQ = ") + QString::number(id))->eof();
}

void salvaTest(db::Connection& cn, long long codice, const std::vector<TestCQ>& righe, const std::vector<long long>& eliminati)
{
    cn.writeTransaction([&] {
        for (const TestCQ& t : righe) {
            // This holds for stored tests too: blanking the text of test 7 neither updates nor
            // deletes its row.
            if (t.descrizione.isEmpty())
                continue;
            // left() only shortens: 60 characters become 50, 12 stay 12.
            const QString descrizione = t.descrizione.left(LunghezzaDescrizioneTest);
            if (t.id > 0)
                cn.execute(QStringLiteral("Update TTestCQ Set DescrizioneTest = ?, Attivo = ? Where ID = ?"),
                    {descrizione, Value(t.attivo), Value(t.id)});
            else
                cn.execute(QStringLiteral("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (?, ?, ?)"),
                    {Value(codice), descrizione, Value(t.attivo)});
        }
        // An ID of 0 was never stored, so there is nothing to delete. The usage check runs inside
        // the transaction, right before the delete, because the grid may have been loaded long
        // ago.
        for (const long long id : eliminati)
            if (id > 0 && !testUsato(cn, id))
                cn.execute(QStringLiteral("Delete From TTestCQ Where ID = ") + QString::number(id));
    });
}

} // namespace fx::editors
