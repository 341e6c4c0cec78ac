/*
 * Prints a saved card or a label made from the texts it is given. StampaScheda::stampa reads the
 * print settings, writes the queue and then takes one of two ways: it starts an external receipt
 * module, or it builds a report. The label goes from its stored settings to a page size in twips
 * and then to a filled report. Reports and labels both end in mostraOStampa, which chooses between
 * printer and preview; failures travel up as exceptions.
 */
#include "main/jobcard/StampaScheda.h"

#include "main/cardprints/SchedaStampata.h"
#include "main/cardprints/rptRicevutaMini.h"
#include "main/cardprints/rptSchedaAssistenza.h"
#include "platform/db/ConnectionString.h"
#include "platform/report/Output.h"
#include "platform/types/ComError.h"
#include "platform/types/TypedText.h"
#include "shared/modFixora.h"
#include "shared/programma/AvvioProgrammi.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <cmath>

namespace fx::jobcard {

namespace {

const QString Sorgente = QStringLiteral("Fixora");

// Without any printer Qt falls back to a PDF writer with no file, whose start fails with a
// bare error code: the operator is told in words instead, and offered the preview.
void mostraOStampa(report::Report& r, bool anteprima, const SenzaStampante& senzaStampante)
{
    // The report runs once, and the same document serves the printer or, if none is available, the
    // preview.
    report::Document doc = r.run();
    if (!anteprima) {
        QPrinter stampante(QPrinter::HighResolution);
        report::setUpPrinter(doc, stampante);
        // A PDF output that has a file name counts as usable; only the nameless fallback goes on
        // to the question below.
        if (stampante.outputFormat() == QPrinter::NativeFormat || !stampante.outputFileName().isEmpty()) {
            report::printTo(doc, stampante);
            return;
        }
        const QString quale = doc.printerName.isEmpty()
            ? QStringLiteral("non è installata una stampante predefinita.")
            : QStringLiteral("la stampante \"%1\" non è installata.").arg(doc.printerName);
        // Without a callback, or when it answers false, nothing is printed and no error is thrown.
        // On true the code goes on to the preview.
        if (!senzaStampante || !senzaStampante(QStringLiteral("Nessuna stampante disponibile: ") + quale))
            return;
    }
    report::showPreview(std::move(doc));
}

// Millimetres times a factor kept in single precision, rounded as a 16-bit whole number.
int twips16(double mm, float fattore, float secondo = 0)
{
    // The factor must stay a float, because its small excess decides the halves: 15 mm × 56.7f
    // gives 850.50001 and rounds to 851, where an exact 850.5 would go to the even 850.
    double t = mm * double(fattore);
    if (secondo != 0)
        t += mm * double(secondo);
    const double r = std::nearbyint(t); // the default rounding: to nearest, halves to even
    // At 56.7 twips per millimetre, 577 mm still fits (32716) and 578 mm (32773) overflows.
    if (r > 32767 || r < -32768)
        throw ComError(ComError::Overflow, Sorgente, QStringLiteral("Overflow"));
    return int(r);
}

} // namespace

bool interruttoreAttivo(const QString& valore)
{
    const QString v = valore.trimmed();
    if (v.isEmpty() || v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (!ok)
        throwTypeMismatch(Sorgente);
    return n != 0;
}

QString percorsoModuloRicevuta(const QString& cartellaProgramma, const QString& nomeModulo)
{
    const QString cartella = QDir(cartellaProgramma).filePath(QStringLiteral("SP/ModuliStampaRicevute"));
    // A name with either slash, or one of the two dot names, could point outside the modules
    // folder, so only a plain name passes.
    const bool nudo = !nomeModulo.isEmpty() && !nomeModulo.contains(u'/') && !nomeModulo.contains(u'\\')
        && nomeModulo != QLatin1String(".") && nomeModulo != QLatin1String("..");
    const QString percorso = QDir(cartella).filePath(nomeModulo);
    const QFileInfo file(percorso);
    // The file must also be executable; existing is not enough.
    if (!nudo || !file.isFile() || !file.isExecutable())
        throw ComError(ComError::FileNotFound, Sorgente,
            QStringLiteral("Modulo di stampa non trovato: \"%1\" in %2").arg(nomeModulo, cartella));
    return percorso;
}

EsitoStampa StampaScheda::stampa(long long idScheda, bool riconsegnato)
{
    // These values hold when TImpostazioni has no row: preview, two copies, the job sheet.
    bool anteprima = true;
    bool unaCopia = false;
    int tipoRicevuta = 0;
    {
        // The inner block releases the recordset before the queue is written on the same
        // connection.
        auto rs
            = conn_.openRecordset(QStringLiteral("Select MostraAnteprimaStampa, NoDoppiaCopia, TipoRicevuta From TImpostazioni"));
        if (!rs->eof()) {
            anteprima = rs->value(0).toBool();
            unaCopia = rs->value(1).toBool();
            tipoRicevuta = int(rs->value(2).toInt());
        }
    }
    const int copie = unaCopia ? 1 : 2;
    // The queue is written before the way of printing is chosen, so it is filled even if a module
    // fails to start or TipoRicevuta prints nothing.
    joblist::scriviCodaStampa(conn_, idScheda, copie);

    // A profile without receipt modules never reads the switches. Otherwise both are read
    // whichever way the card goes, so an invalid text in either one stops the print with a
    // TypeMismatch.
    const bool accettazione = profilo_.moduliRicevuta
        && interruttoreAttivo(shared::LeggiSetting(QStringLiteral("AttivaRicevutaAccettazione"), conn_));
    const bool riconsegna
        = profilo_.moduliRicevuta && interruttoreAttivo(shared::LeggiSetting(QStringLiteral("AttivaRicevutaRiconsegna"), conn_));
    if ((!riconsegnato && accettazione) || (riconsegnato && riconsegna)) {
        const QString nome = shared::LeggiSetting(
            riconsegnato ? QStringLiteral("ModuloRicevutaRiconsegna") : QStringLiteral("ModuloRicevutaAccettazione"), conn_);
        const QString programma = percorsoModuloRicevuta(cartella_, nome);
        // The module gets three fields in this order: connection string, program folder, card
        // number.
        const QStringList campi
            = {db::ConnectionString::withoutPassword(strConn_), QDir::cleanPath(cartella_), QString::number(idScheda)};
        // The module runs in its own folder. A returned text is the error message, and an empty
        // one means it was started; its printing is not waited for here.
        const QString errore = frame::avviaProgramma(programma, campi, QFileInfo(programma).absolutePath());
        if (!errore.isEmpty())
            throw ComError(ComError::FileNotFound, Sorgente, errore);
        return riconsegnato ? EsitoStampa::ModuloRiconsegna : EsitoStampa::ModuloAccettazione;
    }

    switch (tipoRicevuta) {
    case 0: {
        // Only the job sheet has variants; the small receipt is the same for all profiles.
        joblist::rptSchedaAssistenza r(conn_, cartella_,
            profilo_.schedaStampataVista ? joblist::VarianteScheda::Vista : joblist::VarianteScheda::Principale);
        r.setScheda(idScheda, copie);
        mostraOStampa(r, anteprima, senzaStampante_);
        return EsitoStampa::SchedaAssistenza;
    }
    case 1: {
        joblist::rptRicevutaMini r(conn_);
        r.setScheda(idScheda, copie);
        mostraOStampa(r, anteprima, senzaStampante_);
        return EsitoStampa::RicevutaMini;
    }
    default:
        return EsitoStampa::Nulla;
    }
}

ImpostazioniEtichetta leggiImpostazioniEtichetta(db::Connection& conn)
{
    ImpostazioniEtichetta imp;
    // Set to Null explicitly, so that an empty table reads as "no size stored" in
    // preparaEtichetta.
    imp.larghezzaMm = Value::null();
    imp.altezzaMm = Value::null();
    auto rs = conn.openRecordset(QStringLiteral("Select * From TImpostEtichette"));
    if (rs->eof())
        return imp;
    imp.stampante = joblist::testo(rs->value(QStringLiteral("StampantePredef")));
    imp.orientamento = joblist::testo(rs->value(QStringLiteral("OrientamentoCarta")));
    imp.larghezzaMm = rs->value(QStringLiteral("LarghezzaCarta"));
    imp.altezzaMm = rs->value(QStringLiteral("AltezzaCarta"));
    return imp;
}

PaginaEtichetta paginaEtichetta(const ImpostazioniEtichetta& imp)
{
    // preparaEtichetta tests the sizes beforehand, so this error concerns direct callers.
    if (imp.larghezzaMm.isMissing() || imp.altezzaMm.isMissing())
        throw ComError(ComError::InvalidCall, Sorgente, QStringLiteral("Uso non valido di Null"));
    const double l = double(imp.larghezzaMm.toInt());
    const double a = double(imp.altezzaMm.toInt());
    constexpr float PerLarghezza = 56.7f;
    constexpr float InPiuAltezza = 2.26f;
    // The larger factor stays with the stored height even when the sides are swapped: a 50 × 30 mm
    // label gives 2835 × 1769 upright and 1769 × 2835 for "Orizzontale".
    if (imp.orientamento == QLatin1String("Orizzontale"))
        return {twips16(a, PerLarghezza, InPiuAltezza), twips16(l, PerLarghezza)};
    return {twips16(l, PerLarghezza), twips16(a, PerLarghezza, InPiuAltezza)};
}

std::unique_ptr<joblist::rptEtichetta> preparaEtichetta(const ImpostazioniEtichetta& imp, const TestiEtichetta& testi)
{
    using namespace fx::report;
    // No size stored (Null or 0): an A4 sheet rather than whatever paper the printer has.
    auto misura = [](const Value& mm) { return !mm.isMissing() && mm.toInt() > 0; };
    // Both sizes must be positive. With 50 × 0 the stored width is dropped too, and 0 × 0 goes to
    // impostaCarta.
    const PaginaEtichetta pagina = misura(imp.larghezzaMm) && misura(imp.altezzaMm) ? paginaEtichetta(imp) : PaginaEtichetta{};
    auto r = std::make_unique<joblist::rptEtichetta>();
    // "Orizzontale" swaps the sizes and turns the page, so the label is drawn across the
    // paper's length as on an upright label.
    r->impostaCarta(pagina.larghezza, pagina.altezza, imp.orientamento == QLatin1String("Orizzontale"));

    auto& codice = r->control<Barcode>(QStringLiteral("Barcode1"));
    // A card without a code prints its label with no barcode at all.
    codice.visible = !testi.codBarre.isEmpty();
    codice.value = testi.codBarre;
    codice.symbology = joblist::simbologia(testi.codBarre);

    r->control<Label>(QStringLiteral("lblData")).text = testi.dataIngresso;
    r->control<Label>(QStringLiteral("lblNumScheda")).text = QStringLiteral("N. ") + testi.numScheda;
    // Longer names are cut to their first 24 characters.
    r->control<Label>(QStringLiteral("lblNomeCliente")).text = testi.nomeCliente.left(24);
    r->control<Label>(QStringLiteral("lblModelloApparecchiatura")).text = testi.modello;
    r->control<Label>(QStringLiteral("lblSeriale")).text = QStringLiteral("sn: ") + testi.seriale;
    r->control<Label>(QStringLiteral("lblTestoLibero")).text = testi.testoLibero;
    r->printerName = imp.stampante;
    return r;
}

void stampaEtichetta(db::Connection& conn, const TestiEtichetta& testi, bool senzaAnteprima, const SenzaStampante& senzaStampante)
{
    // The settings are read afresh for each label, so a change applies from the next one. The flag
    // is turned round below, because mostraOStampa asks whether to preview.
    auto r = preparaEtichetta(leggiImpostazioniEtichetta(conn), testi);
    mostraOStampa(*r, !senzaAnteprima, senzaStampante);
}

} // namespace fx::jobcard
