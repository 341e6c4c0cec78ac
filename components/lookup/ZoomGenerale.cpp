/*
 * Runs a lookup by copying the dictionary's known keys into the process-wide values, loading a
 * window and blocking in exec until it closes. The answer comes back through the same values, so
 * GetCodiceSelezionato gives what the latest Avvia left, whichever object asks.
 */
#include "components/lookup/ZoomGenerale.h"

#include "components/lookup/ModVarCond.h"
#include "components/lookup/frmZoomGenerale.h"

#include <QApplication>
#include <QPointer>
#include <vector>

namespace fx::lookup {

namespace {
// A QPointer turns null once its window deletes itself on close, so the destructor's delete on
// such an entry does nothing.
std::vector<QPointer<frmZoomGenerale>>& openWindows()
{
    static std::vector<QPointer<frmZoomGenerale>> windows;
    return windows;
}
} // namespace

ZoomGenerale::~ZoomGenerale()
{
    for (QPointer<frmZoomGenerale>& w : openWindows()) delete w.data();
    openWindows().clear();
}

void ZoomGenerale::Avvia(const fx::Dictionary& params)
{
    ModVarCond& v = varCond();
    for (const auto& [key, value] : params.entries()) {
        if (key == QLatin1String("StrConn"))
            v.StrConn = value.toString();
        else if (key == QLatin1String("strSqlSelectGenerica"))
            v.strSqlSelectGenerica = value.toString();
        else if (key == QLatin1String("strTitoloGenerico"))
            v.strTitoloGenerico = value.toString();
        else if (key == QLatin1String("strColWidths"))
            v.strColWidths = value.toString();
        else if (key == QLatin1String("strMultiSelect"))
            v.blnMultiSelect = value.toBool();
    }
    // Cleared before the window loads, so a failed load leaves an empty answer instead of the
    // previous one.
    v.strCodiceSelezionato.clear();

    QPointer<frmZoomGenerale> w = new frmZoomGenerale(QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    openWindows().push_back(w);
    try {
        w->Form_Load();
    } catch (...) {
        // WA_DeleteOnClose acts only on a close, which a failed load never reaches, so the window
        // is deleted by hand.
        delete w.data();
        throw;
    }
    w->exec();
}

fx::Value ZoomGenerale::GetCodiceSelezionato() const
{
    return fx::Value(varCond().strCodiceSelezionato);
}

QString scegliCodice(const QString& strConn, const QString& sql, const QString& titolo)
{
    ZoomGenerale zoom;
    fx::Dictionary d;
    d.set(QStringLiteral("StrConn"), strConn);
    d.set(QStringLiteral("strSqlSelectGenerica"), sql);
    d.set(QStringLiteral("strTitoloGenerico"), titolo);
    zoom.Avvia(d);
    return zoom.GetCodiceSelezionato().toString();
}

} // namespace fx::lookup
