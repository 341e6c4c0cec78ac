/*
 * Builds the checklist rows of a card from one of two sources, and finds or deletes the results
 * stored under a card number. Stored results come first, and the active tests of the device type
 * are the fallback.
 */
#include "main/jobcard/ControlloQualita.h"

#include "platform/types/ItalianFormat.h"

namespace fx::jobcard {

std::vector<RigaCQ> CaricaTestCQ(db::Connection& conn, bool schedaSalvata, long long numero, std::optional<long long> tipo)
{
    std::vector<RigaCQ> righe;
    if (schedaSalvata) {
        auto rs = conn.openRecordset(QStringLiteral("Select t1.ID_TestCQ, t1.Esito, t2.DescrizioneTest From TTestCQSchede t1 "
                                                    "Left Join TTestCQ t2 ON t1.ID_TestCQ = t2.ID Where t1.NumScheda = ")
            + QString::number(numero) + QStringLiteral(" Order By t1.ID"));
        // The ID comes from the result's own row, so the left join keeps it when the test is gone.
        // A missing Esito counts as not passed.
        for (; !rs->eof(); rs->moveNext())
            righe.push_back(
                {rs->value(0).toInt(), italian::text(rs->value(2)), !rs->value(1).isMissing() && rs->value(1).toBool()});
        // A saved card without results goes on to the list of its type.
        if (!righe.empty())
            return righe;
    }
    if (!tipo)
        return righe;
    auto rs = conn.openRecordset(QStringLiteral("Select ID, DescrizioneTest From TTestCQ Where Cod_TipoApparecchio = ")
        + QString::number(*tipo) + QStringLiteral(" and Attivo = True Order By ID"));
    for (; !rs->eof(); rs->moveNext()) righe.push_back({rs->value(0).toInt(), italian::text(rs->value(1)), false});
    return righe;
}

bool haRisultatiCQ(db::Connection& conn, long long numero)
{
    // One row is enough for the answer, so only eof is asked.
    return !conn.openRecordset(QStringLiteral("Select ID From TTestCQSchede Where NumScheda = ") + QString::number(numero))
                ->eof();
}

void cancellaRisultatiCQ(db::Connection& conn, long long numero)
{
    conn.execute(QStringLiteral("Delete From TTestCQSchede Where NumScheda = ") + QString::number(numero));
}

} // namespace fx::jobcard
