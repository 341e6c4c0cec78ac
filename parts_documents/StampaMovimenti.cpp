/*
 * Composes two printouts over a selection of documents. Both functions follow the same path: a
 * work table is filled with the IDs the search conditions match, the report gets a query
 * restricted to that table, and the report runs before the function returns. The table object is
 * declared first, so it is destroyed last, after the report and its row source have let go of the
 * data.
 */
#include "parts_documents/StampaMovimenti.h"

#include "parts_documents/rptDocumentiMovim.h"
#include "parts_documents/rptMovimentazioni.h"
#include "platform/db/Connection.h"
#include "platform/report/RowSource.h"
#include "shared/TabelleTemporanee.h"

namespace fx::documenti {

namespace {

// The IDs of the chosen documents, in a table of the connection's own, dropped with the object.
class TabellaDocumenti {
public:
    TabellaDocumenti(db::Connection& cn, shared::Avvisi& avvisi) : cn_(cn)
    {
        // An empty name is how a failed creation shows. Throwing from the constructor means the
        // destructor does not run, and there is no table to drop yet.
        nome_ = shared::CreaTabellaTemporanea(cn, avvisi);
        if (nome_.isEmpty())
            throw report::ReportError(QStringLiteral("Impossibile creare tabella temporanea."));
    }
    // Apart from the constructor, so that a failure here still drops the table.
    void riempi(const db::Statement& c)
    {
        db::ColumnDef id;
        id.name = QStringLiteral("ID_Documento");
        id.kind = db::ColumnKind::Integer;
        id.defaultValue = Value(0);
        // The column has to exist before the Insert below names it.
        cn_.catalog().addColumn(nome_, id);
        // The condition's text is joined into the statement while its values travel as c.params,
        // so the markers in the text must match those values in number and order.
        cn_.execute(QStringLiteral("Insert Into ") + nome_ + QStringLiteral(" (ID_Documento) Select t1.ID FROM ")
                + sqlFromDocumenti() + QStringLiteral(" WHERE ") + sqlWhereDocumenti(c),
            c.params);
    }
    ~TabellaDocumenti()
    {
        if (nome_.isEmpty())
            return;
        // The destructor also runs while an exception unwinds; a second one leaving it would end
        // the program.
        try {
            cn_.execute(QStringLiteral("Drop Table ") + nome_);
        } catch (const std::exception&) {
            // Private to the connection: it goes with it at the latest.
        }
    }
    // A copy would carry the same table name and drop the table twice.
    TabellaDocumenti(const TabellaDocumenti&) = delete;
    TabellaDocumenti& operator=(const TabellaDocumenti&) = delete;
    const QString& nome() const { return nome_; }

private:
    db::Connection& cn_;
    QString nome_;
};

// A statement with its parameters, for the reports' data.
class Righe : public report::RowSource {
public:
    // Nothing is executed here: the query runs at open(), so the work table and the connection
    // must still exist then.
    Righe(db::Connection& cn, QString sql, Params p) : cn_(cn), sql_(std::move(sql)), p_(std::move(p)) { }
    void open() override { rs_ = cn_.openRecordset(sql_, db::CursorType::ForwardOnly, p_); }
    void close() override { rs_.reset(); }
    // Without a recordset, before open() or after close(), the source reads as finished.
    // moveNext() and value() use rs_ unchecked and need an open one.
    bool eof() const override { return !rs_ || rs_->eof(); }
    void moveNext() override { rs_->moveNext(); }
    long long rowCount() const override { return -1; }
    QStringList columns() const override
    {
        QStringList c;
        for (int i = 0; rs_ && i < rs_->fieldCount(); ++i) c << rs_->fieldInfo(i).name;
        return c;
    }
    Value value(int column) const override { return rs_->value(column); }

private:
    db::Connection& cn_;
    QString sql_;
    Params p_;
    std::unique_ptr<db::Recordset> rs_;
};

} // namespace

report::Document componiMovimentazioni(db::Connection& cn, shared::Avvisi& avvisi, const SelezioneStampa& s)
{
    TabellaDocumenti tabella(cn, avvisi);
    tabella.riempi(s.condizioni);
    rptMovimentazioni r;
    Params p;
    // "True" keeps the query's shape when no article is chosen. With an article the condition has
    // one marker, matched by the one value in p.
    QString articolo = QStringLiteral("True");
    if (!s.codiceArticolo.isEmpty()) {
        articolo = QStringLiteral("tt1.CodiceArticolo = ?");
        p.emplace_back(s.codiceArticolo);
        r.blnInventarioArticolo = true;
    }
    r.control<report::Label>(QStringLiteral("LabelFiltri")).text = s.titoloFiltri;
    // The left joins keep a line whose supplier or article is not found; a document with supplier
    // 0 still prints, with the name blank. The two IDs in the order settle the sequence within a
    // day.
    r.setRows(std::make_unique<Righe>(cn,
        QStringLiteral("Select tt2.DataMovim, tt2.NumDoc, tt2.TipoMov, tt1.CodiceArticolo, tt1.Qta, tt1.Prezzo, tt1.AliqIva, "
                       "tt3.RagioneSociale as NomeFornitore, tt5.Descrizione as NomeArticolo, tt2.Annotazione "
                       "From ((TRicambiMovim tt1 Left Join TPezziCarichi tt2 ON tt1.ID_PezziCarichi = tt2.ID) "
                       "Left Join TFornitori tt3 ON tt2.ID_Fornitore = tt3.ID) "
                       "Left Join TPezziSchedario tt5 ON tt1.CodiceArticolo = tt5.Codice "
                       "Where tt1.ID_PezziCarichi IN (Select ID_Documento From ")
            + tabella.nome() + QStringLiteral(") and ") + articolo + QStringLiteral(" Order By tt2.DataMovim, tt2.ID, tt1.ID"),
        p));
    return r.run();
}

report::Document componiRiepilogo(db::Connection& cn, shared::Avvisi& avvisi, const SelezioneStampa& s)
{
    TabellaDocumenti tabella(cn, avvisi);
    tabella.riempi(s.condizioni);
    rptDocumentiMovim r;
    r.control<report::Label>(QStringLiteral("LabelFiltri")).text = s.titoloFiltri;
    // IN yields a document once, however many lines it has. No parameters are needed, because the
    // conditions were already resolved into the work table.
    r.setRows(std::make_unique<Righe>(cn,
        QStringLiteral("Select tt1.DataMovim, tt1.NumDoc, tt1.TipoMov, tt1.TotaleDoc, tt2.RagioneSociale as NomeFornitore, "
                       "tt1.Annotazione From TPezziCarichi tt1 LEFT JOIN TFornitori tt2 ON tt1.ID_Fornitore = tt2.ID "
                       "Where tt1.ID IN (Select ID_Documento From ")
            + tabella.nome() + QStringLiteral(") Order By tt1.DataMovim, tt1.ID"),
        Params()));
    return r.run();
}

} // namespace fx::documenti
