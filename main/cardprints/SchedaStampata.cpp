/*
 * Gathers from the database what a printed job card shows and turns it into text, images and a row
 * source for the report. No state is kept between calls: each reader runs its own query on the
 * connection it is given. The settings must be read first, because leggiImpostazioniStampa fills
 * the structure that testoCondizioni and nomeCommittente take, and its fileLogo value is meant for
 * the function of that name. Card columns used as lookup keys pass through numero, so only digits
 * and a sign get into the SQL. Formatting goes through testo, data and importo, which settle how
 * missing values print.
 */
#include "main/cardprints/SchedaStampata.h"

#include "platform/db/Connection.h"
#include "platform/report/Barcode.h"
#include "platform/types/ItalianFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace fx::joblist {

namespace {

// A card's columns become numbers in the lookups' SQL only when they are numbers.
std::optional<long long> numero(const Value& v)
{
    if (v.isMissing() || !v.isNumeric())
        return std::nullopt;
    return v.toInt();
}

// Rows read once and given out as many times as there are copies.
class CopieScheda : public report::RowSource {
public:
    // The emptiness test reads the member riga_, not the parameter, which has been moved from by
    // then; this works because riga_ is declared before copie_ and so is initialised first. With
    // no row and 3 copies, copie_ is 0 and eof() is true at once.
    CopieScheda(QStringList colonne, std::vector<Value> riga, int copie)
        : colonne_(std::move(colonne)), riga_(std::move(riga)), copie_(riga_.empty() ? 0 : copie)
    {
    }
    // Rewinding is enough for a second pass, since the row stays in memory.
    void open() override { pos_ = 0; }
    void close() override { }
    bool eof() const override { return pos_ >= copie_; }
    void moveNext() override { ++pos_; }
    long long rowCount() const override { return copie_; }
    QStringList columns() const override { return colonne_; }
    // The position plays no part: every copy gives the same values, and an index outside the row
    // gives Null.
    Value value(int column) const override
    {
        return column >= 0 && size_t(column) < riga_.size() ? riga_[size_t(column)] : Value::null();
    }

private:
    QStringList colonne_;
    std::vector<Value> riga_;
    int copie_;
    int pos_ = 0;
};

} // namespace

QString sqlSchedaStampata(long long idScheda)
{
    // Left joins keep a card whose brand or type code matches nothing; its App_Marca or App_Tipo
    // is then Null. Inner joins would drop the card from print.
    return QStringLiteral("Select TApparecchi.*, TMarche.Marca as App_Marca, TTipiApparecchi.TipoApparecchio as App_Tipo "
                          "From ((TApparecchi Left Join TMarche ON TApparecchi.Cod_Marca = TMarche.Codice) "
                          "Left Join TTipiApparecchi ON TApparecchi.Cod_TipoApparecchio = TTipiApparecchi.Codice) "
                          "Where TApparecchi.ID = ")
        + QString::number(idScheda);
}

std::unique_ptr<report::RowSource> copieScheda(db::Connection& conn, long long idScheda, int copie)
{
    auto rs = conn.openRecordset(sqlSchedaStampata(idScheda));
    QStringList colonne;
    // Column names are taken even when no row was found, so the source still describes its
    // columns.
    for (int i = 0; i < rs->fieldCount(); ++i) colonne << rs->fieldInfo(i).name;
    std::vector<Value> riga;
    // At end of file riga stays empty, which CopieScheda turns into zero rows.
    if (!rs->eof())
        for (int i = 0; i < rs->fieldCount(); ++i) riga.push_back(rs->value(i));
    return std::make_unique<CopieScheda>(std::move(colonne), std::move(riga), std::max(0, copie));
}

bool schedaEsiste(db::Connection& conn, long long idScheda)
{
    return !conn.scalar(QStringLiteral("Select ID From TApparecchi Where ID = ") + QString::number(idScheda)).isMissing();
}

void scriviCodaStampa(db::Connection& conn, long long idScheda, int copie)
{
    // The delete clears the whole queue, whichever card it held. Sharing one transaction with the
    // inserts keeps a half-filled queue from being committed. Zero or negative copies leave it
    // empty.
    conn.writeTransaction([&] {
        conn.execute(QStringLiteral("Delete From TStampaScheda"));
        for (int i = 0; i < copie; ++i)
            conn.execute(QStringLiteral("Insert Into TStampaScheda (IDScheda) values (") + QString::number(idScheda) + u')');
    });
}

ImpostazioniStampa leggiImpostazioniStampa(db::Connection& conn)
{
    ImpostazioniStampa imp;
    // Set before the early return so that an empty settings table leads fileLogo to the default
    // logo.
    imp.fileLogo = Value::null();
    auto rs = conn.openRecordset(QStringLiteral("Select * From TImpostazioni"));
    if (rs->eof())
        return imp;
    const auto& r = *rs;
    // Kept as a raw Value: testo would turn Null into empty text, and the default logo could no
    // longer be told from no logo.
    imp.fileLogo = r[QStringLiteral("FileLogo")];
    imp.nascondiFirmaRitiro = r[QStringLiteral("NascondiFirmaRitiro")].toBool();
    imp.nascondiConsegnaPrevista = r[QStringLiteral("NascondiConsegnaPrevista")].toBool();
    imp.nascondiAcconto = r[QStringLiteral("NascondiAcconto")].toBool();
    imp.stampaCheckOnLine = r[QStringLiteral("StampaCheckOnLine")].toBool();
    imp.stampaTecnicoRiparatore = r[QStringLiteral("StampaTecnicoRiparatore")].toBool();
    imp.utilizzaNotePerStampaCQ = r[QStringLiteral("UtilizzaNotePerStampaCQ")].toBool();
    imp.stampaNomeCommittente = r[QStringLiteral("StampaNomeCommittente")].toBool();
    imp.avvisoControllaStatoRiparazione = testo(r[QStringLiteral("AvvisoControllaStatoRiparazione")]);
    imp.onLineWebBaseAddress = testo(r[QStringLiteral("OnLineWebBaseAddress")]);
    imp.infoSchedaManut = testo(r[QStringLiteral("InfoSchedaManut")]);
    imp.indirizzoTelScheda = testo(r[QStringLiteral("IndirizzoTelScheda")]);
    return imp;
}

QString fileLogo(const Value& impostazione, const QString& cartellaProgramma)
{
    QString nome = impostazione.isNull() ? QStringLiteral("LogoDocumento.gif") : testo(impostazione);
    if (nome.isEmpty() || nome.contains(u'/') || nome.contains(u'\\') || nome == QLatin1String(".")
        || nome == QLatin1String(".."))
        return QString();
    const QString percorso = QDir(cartellaProgramma).filePath(nome);
    // A folder bearing that name also gives an empty result, since isFile() accepts files only.
    return QFileInfo(percorso).isFile() ? percorso : QString();
}

QString testoRisultatiCQ(db::Connection& conn, const Value& numeroScheda)
{
    const auto n = numero(numeroScheda);
    if (!n)
        return QString();
    auto rs
        = conn.openRecordset(QStringLiteral("Select t1.NumScheda, t1.ID_TestCQ, t1.Esito, t2.DescrizioneTest From "
                                            "TTestCQSchede t1 Left Join TTestCQ t2 ON t1.ID_TestCQ = t2.ID Where t1.NumScheda = ")
            + QString::number(*n));
    QString t;
    int contatore = 0;
    // The counter moves on Null results too, so line breaks follow rows read, not results printed.
    // With A passed, B Null and C failed, the text is "A = OK", tab, CR LF, "C = ##", tab.
    for (; !rs->eof(); rs->moveNext()) {
        const Value& esito = rs->value(QStringLiteral("Esito"));
        if (!esito.isMissing())
            t += testo(rs->value(QStringLiteral("DescrizioneTest")))
                + (esito.toBool() ? QStringLiteral(" = OK") : QStringLiteral(" = ##")) + u'\t';
        if (++contatore % 2 == 0)
            t += QStringLiteral("\r\n");
    }
    return t;
}

QString testoCondizioni(db::Connection& conn, const ImpostazioniStampa& imp, const Value& attivaCQ, const Value& numeroScheda,
    const Value& codTipoApparecchio)
{
    // Quality-control results that come out empty stay empty here; infoSchedaManut is not used as
    // a fallback.
    QString t = attivaCQ.toBool() && imp.utilizzaNotePerStampaCQ ? testoRisultatiCQ(conn, numeroScheda) : imp.infoSchedaManut;
    if (const auto codice = numero(codTipoApparecchio)) {
        auto rs = conn.openRecordset(QStringLiteral("Select * From TTipiApparecchi Where Codice = ") + QString::number(*codice));
        if (!rs->eof()) {
            const QString note = testo(rs->value(QStringLiteral("Annotazioni")));
            // Runs last so that the notes win over either text; empty notes leave t as it was.
            if (!note.isEmpty())
                t = note;
        }
    }
    return t;
}

QString nomeCommittente(db::Connection& conn, const ImpostazioniStampa& imp, const Value& codCommittente)
{
    const auto codice = numero(codCommittente);
    // Code 0 counts as no principal, like a missing or non-numeric one, and no query is run.
    if (!imp.stampaNomeCommittente || !codice || *codice == 0)
        return QString();
    return testo(conn.scalar(QStringLiteral("Select Committente From TCommittenti Where Codice = ") + QString::number(*codice)));
}

std::optional<ClienteStampato> leggiCliente(db::Connection& conn, const Value& idCliente)
{
    const auto id = numero(idCliente);
    if (!id)
        return std::nullopt;
    auto rs = conn.openRecordset(QStringLiteral("Select * From TClienti Where ID = ") + QString::number(*id));
    if (rs->eof())
        return std::nullopt;
    auto v = [&](const char* c) { return testo(rs->value(QString::fromLatin1(c))); };
    // Values are matched to fields by position. All are QString, so a swapped pair would compile
    // and print in the wrong place; keep this order in step with the struct.
    return ClienteStampato{v("NomeCognome"), v("Indirizzo"), v("Citta"), v("Prov"), v("Cap"), v("PIVA"), v("CodFis"),
        v("NumeroTelefono"), v("TelFisso"), v("Email")};
}

report::Barcode::Symbology simbologia(const QString& codice)
{
    using S = report::Barcode::Symbology;
    if (codice.size() != 12 && codice.size() != 13)
        return S::Code128;
    // Compares with the ASCII digits because QChar::isDigit would also accept digits of other
    // scripts.
    for (QChar c : codice)
        if (c < u'0' || c > u'9')
            return S::Code128;
    // The engine refuses a 13-digit code whose check digit is wrong.
    return report::encodeBarcode(S::Ean13, codice) ? S::Ean13 : S::Code128;
}

// Gives the amount as Currency for arithmetic, with missing counted as zero; importo formats the
// same value.
Currency importoOZero(const Value& v)
{
    return v.isMissing() ? Currency() : v.toCurrency();
}

QString importo(const Value& v)
{
    // For example, 1234.5 prints as 1.234,50.
    return italian::format(importoOZero(v), QStringLiteral("#,##0.00"));
}

QString testo(const Value& v)
{
    return italian::text(v);
}

QString data(const Value& v)
{
    if (v.isMissing())
        return QString();
    const QDateTime d = v.toDateTime();
    // A value that is present but does not convert to a date prints as its own text instead of
    // vanishing.
    return d.isValid() ? italian::formatDate(d.date()) : testo(v);
}

QString documentoAcquisto(const Value& tipo, const Value& numero, const Value& dataDoc)
{
    // The match is exact, so a lower-case "f" gets no kind word. The rest is still written: with
    // kind, number and date all missing the result is " N. del ".
    const QString t = testo(tipo);
    const QString tipoDoc = t == QLatin1String("F") ? QStringLiteral("Fattura ")
        : t == QLatin1String("S")                   ? QStringLiteral("Scontrino ")
                                                    : QString();
    return tipoDoc + QStringLiteral(" N.") + testo(numero) + QStringLiteral(" del ") + data(dataDoc);
}

QImage improntaStampa(int larghezza, int altezza)
{
    QImage img(larghezza, altezza, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it must be filled before drawing.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(128, 128, 128));
    QFont f = p.font();
    // The text is turned on its side, so its height has to fit the strip's width: 14 wide gives 10
    // pixels, and the floor of 6 applies below 10.
    f.setPixelSize(std::max(6, larghezza - 4));
    p.setFont(f);
    // The origin moves near the bottom right corner before the rotation, so the text runs upwards
    // from there with its baseline along the right edge. For 14 by 200 it starts at (12, 196).
    // Rotating first would turn the offset as well and put the text outside the image.
    p.translate(larghezza - 2, altezza - 4);
    p.rotate(-90);
    p.drawText(0, 0, QStringLiteral("Stampato con Fixora"));
    return img;
}

} // namespace fx::joblist
