/*
 * Shows failures in one critical box and counts them, so that a load can tell whether a handler
 * inside it already trapped and showed one.
 */
#include "shared/programma/Errori.h"

#include "platform/types/Error.h"
#include "platform/ui/Dialogs.h"

#include <QMetaObject>
#include <QWidget>

namespace fx::frame {

int NumeroErrore(const std::exception& e)
{
    return fx::errorNumber(e);
}

QString DescrizioneErrore(const std::exception& e)
{
    return fx::errorDescription(e);
}

namespace {

int mostrati = 0;

} // namespace

void MostraErrore(const std::exception& e)
{
    ++mostrati;
    fx::ui::MsgBox(QString::number(NumeroErrore(e)) + u' ' + DescrizioneErrore(e), fx::ui::Critical);
}

int ErroriMostrati()
{
    return mostrati;
}

bool CaricaOLasciaVuota(const std::function<void()>& carica)
{
    const int prima = mostrati;
    // A nested Intercetta swallows its exception, so carica can return normally after a failure; a
    // count gone from 2 to 3 still reports it.
    return Intercetta(carica) && mostrati == prima;
}

bool CaricaOChiudi(QWidget& finestra, const std::function<void()>& carica)
{
    if (CaricaOLasciaVuota(carica))
        return true;
    finestra.setEnabled(false);
    QMetaObject::invokeMethod(&finestra, &QWidget::close, Qt::QueuedConnection);
    return false;
}

} // namespace fx::frame
