/*
 * Connects the shared routines to the screen. Messages and questions go to the program's message
 * and input boxes through one shared adapter, while the other routines fill two date boxes or look
 * through the application's windows.
 */
#include "shared/SuSchermo.h"

#include "shared/Calendario.h"

#include "platform/types/ItalianFormat.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace fx::shared {

void AvvisiFinestra::avvisa(const QString& testo, Tono tono, const QString& titolo)
{
    int stile = ui::OkOnly;
    switch (tono) {
    case Tono::Semplice:
        break;
    case Tono::Attenzione:
        stile = ui::OkOnly | ui::Exclamation;
        break;
    case Tono::Critico:
        stile = ui::Critical;
        break;
    }
    ui::MsgBox(testo, stile, titolo);
}

QString AvvisiFinestra::chiedi(const QString& domanda, const QString& titolo, const QString& proposta)
{
    return ui::InputBox(domanda, titolo, proposta);
}

Avvisi& avvisiFinestra()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static AvvisiFinestra avvisi;
    return avvisi;
}

void CiclaPeriodo(QLineEdit& dal, QLineEdit& al)
{
    // One call supplies both dates; a second call would move on to another period.
    const auto [da, a] = PeriodoSuccessivo();
    dal.setText(italian::formatDate(da));
    al.setText(italian::formatDate(a));
}

int ContaFinestreAperte(const QString& nomeFinestra)
{
    int aperte = 0;
    // Hidden windows count too, since visibility is not asked; child widgets are not in this list.
    for (const QWidget* finestra : QApplication::topLevelWidgets())
        if (finestra->objectName().compare(nomeFinestra, Qt::CaseInsensitive) == 0)
            ++aperte;
    return aperte;
}

} // namespace fx::shared
