/*
 * Builds the purchase-document group and runs the receipt check when the operator leaves the
 * number or the date box. The constructor only makes the controls; collega must follow with an
 * open card before the check can run, because it stores the card and installs the event filter
 * that leads to ControllaScontrino. The document kind passes through a pair of methods that
 * translate between the three option buttons and a one-letter code.
 */
#include "main/jobcard/RiquadroAcquisto.h"

#include "main/jobcard/CampiScheda.h"
#include "main/jobcard/NomiControlli.h"
#include "main/jobcard/SchedaAperta.h"
#include "main/jobcard/SchedaModulo.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "shared/programma/Errori.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace fx::jobcard {

RiquadroAcquisto::RiquadroAcquisto(ui::Form& f) : QObject(f.owner())
{
    ui::Form f2 = f.group(QStringLiteral("Frame2"), QStringLiteral("Dati di Acquisto"));
    QWidget* g2 = f2.owner();
    static const char* const documenti[] = {"Scontrino", "Fattura", "Nulla"};
    // The button order is the code order: indexes 0, 1 and 2 stand for "S", "F" and "N" in
    // tipoDocumento and setTipoDocumento, so a reordering here has to be repeated there.
    for (int i = 0; i < 3; ++i) {
        optTipoDocumento[std::size_t(i)] = new QRadioButton(QString::fromLatin1(documenti[i]), g2);
        optTipoDocumento[std::size_t(i)]->setObjectName(QStringLiteral("optTipoDocumento_%1").arg(i));
    }
    f2.rowOf(QString(), {optTipoDocumento[0], optTipoDocumento[1], optTipoDocumento[2]});
    txtNumeroDocumento
        = f2.row(QStringLiteral("Numero"), ui::sized(ui::box(g2, nomi::txtNumeroDocumento), 12, ui::Content::Number));
    txtDataDocAcquisto
        = f2.row(QStringLiteral("Data"), ui::sized(ui::box(g2, nomi::txtDataDocAcquisto, 10), 10, ui::Content::Date));
    allegato = rigaAllegato(f2, 3);
}

QString RiquadroAcquisto::tipoDocumento() const
{
    static const char* const tipi[] = {"S", "F", "N"};
    // Stays empty when no button is checked, so callers can get a fourth value besides the three
    // letters.
    QString tipo;
    for (std::size_t i = 0; i < optTipoDocumento.size(); ++i)
        if (optTipoDocumento[i]->isChecked())
            tipo = QString::fromLatin1(tipi[i]);
    return tipo;
}

void RiquadroAcquisto::setTipoDocumento(const QString& tipo)
{
    // Whatever is neither "S" nor "F", an empty string included, selects the third button; an
    // empty kind therefore reads back as "N".
    const std::size_t opzione = tipo == QLatin1String("S") ? 0 : tipo == QLatin1String("F") ? 1 : 2;
    optTipoDocumento[opzione]->setChecked(true);
}

void RiquadroAcquisto::collega(SchedaAperta& s)
{
    scheda_ = &s;
    // Focus is seen after the wrappers have checked the box (theirs are installed later and
    // run first).
    for (QLineEdit* box : {txtDataDocAcquisto, txtNumeroDocumento}) box->installEventFilter(this);
}

bool RiquadroAcquisto::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusOut) {
        // A message box or another window taking the focus is not the operator leaving the box.
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && !scheda_->inCaricamento()
            && (oggetto == txtDataDocAcquisto || oggetto == txtNumeroDocumento))
            ControllaScontrino();
    }
    // The event is only observed: the base class result lets the box carry on with its own focus
    // handling.
    return QObject::eventFilter(oggetto, evento);
}

void RiquadroAcquisto::ControllaScontrino()
{
    frame::Intercetta([&] {
        // An empty answer means there is nothing to tell the operator. The result is only a
        // warning: the boxes keep their contents.
        const QString avviso = controllaScontrino(
            scheda_->connessione(), txtNumeroDocumento->text(), txtDataDocAcquisto->text(), scheda_->idScheda());
        if (!avviso.isEmpty())
            ui::MsgBox(avviso, ui::Exclamation, QStringLiteral("Attenzione"));
    });
}

} // namespace fx::jobcard
