#include "main/frame/frmNovita.h"

#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"
#include "platform/ui/SingleInstance.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

namespace fx::frame {

QString frmNovita::TestoNovita()
{
    static const char* const righe[] = {
        "09-11-2016 - Gestione di Stampe Ricevute Personalizzate",
        "- Posizione di stoccaggio dei ricambi in magazzino",
        "20-10-2016 - Importazione degli ordini di riparazione da software esterni",
        "20-09-2016 - Invio SMS tramite il gateway InfoBip",
        "- Gestione del magazzino ricambi",
        "- Riparazioni inserite a distanza dai committenti sul sito web di Fixora",
        "- Codici dei ricambi utilizzati dai tecnici autorizzati Samsung",
        "- Importazione delle schede da file CSV",
        "- Elenchi dei test di controllo qualità",
        "- Filtro degli apparecchi rientrati",
        "- Stampa dell'elenco degli apparecchi con le note di riparazione",
    };
    QString testo;
    for (const char* r : righe) testo += QString::fromUtf8(r) + QStringLiteral("\r\n\r\n");
    return testo;
}

// A dialog for the window system: Qt's X11 platform tells the window manager the window it is
// transient for (WM_TRANSIENT_FOR) only for a dialog's kind of window, and the manager keeps
// it above that window only then. Not modal, with the buttons of a window.
frmNovita::frmNovita(QWidget* parent)
    : QWidget(parent,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmNovita"));
    setWindowTitle(QStringLiteral("Novità"));
    setAttribute(Qt::WA_DeleteOnClose);
    fx::ui::Form f(this);
    LabelNovita = f.wide(new QLabel(QStringLiteral("Elenco delle Novità"), this));
    LabelNovita->setObjectName(QStringLiteral("LabelNovita"));
    txtNovita = f.wide(fx::ui::textArea(this, QStringLiteral("txtNovita")));
    txtNovita->setReadOnly(true);
    txtNovita->setPlainText(TestoNovita().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({cmdChiudi});
    connect(cmdChiudi, &QPushButton::clicked, this, &QWidget::close);
}

frmNovita* frmNovita::mostra(QWidget* sopra)
{
    frmNovita* f = fx::ui::SingleInstance<frmNovita>::get();
    // Transient for the window, not its child: the window manager keeps it above, and it does
    // not go when that window closes.
    if (QWindow* finestra = sopra ? sopra->window()->windowHandle() : nullptr) {
        f->winId();
        f->windowHandle()->setTransientParent(finestra);
    }
    f->show();
    f->raise();
    // Asked of the window itself: activateWindow() takes a window whose transient parent is
    // active for active already, and leaves the focus where it is.
    f->windowHandle()->requestActivate();
    return f;
}

void frmNovita::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace fx::frame
