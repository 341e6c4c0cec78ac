/*
 * Keeps one process-wide list of window entries, keyed by program, name and variant. Opening a
 * window finds its entry, lets the entry's function build the widget, then runs or shows it.
 * Pointers from the lookup point into the list, so a later registration or clearing can invalidate
 * them.
 */
#include "shared/programma/RegistroFinestre.h"

#include "platform/types/Error.h"

#include <QDialog>
#include <QWidget>

namespace fx::frame {

namespace {

std::vector<VoceFinestra>& elenco()
{
    // Built on the first call, so registering does not depend on the initialisation order of other
    // sources.
    static std::vector<VoceFinestra> voci;
    return voci;
}

} // namespace

void RegistroFinestre::registra(VoceFinestra voce)
{
    for (VoceFinestra& v : elenco()) {
        if (v.programma == voce.programma && v.nome == voce.nome && v.variante == voce.variante) {
            v = std::move(voce);
            return;
        }
    }
    elenco().push_back(std::move(voce));
}

const std::vector<VoceFinestra>& RegistroFinestre::voci()
{
    return elenco();
}

const VoceFinestra* RegistroFinestre::trova(const QString& programma, const QString& nome, const QString& variante)
{
    for (const VoceFinestra& v : elenco())
        if (v.programma == programma && v.nome == nome && v.variante == variante)
            return &v;
    return nullptr;
}

std::unique_ptr<QWidget> RegistroFinestre::crea(
    const QString& programma, const QString& nome, const AperturaFinestra& apertura, const QString& variante)
{
    const VoceFinestra* v = trova(programma, nome, variante);
    if (!v)
        throw Error(5, QStringLiteral("Finestre"),
            QStringLiteral("La finestra %1 del programma %2 non è registrata.")
                .arg(nome + (variante.isEmpty() ? QString() : u'/' + variante), programma));
    return v->crea(apertura);
}

bool RegistroFinestre::apri(
    const QString& programma, const QString& nome, const AperturaFinestra& apertura, const QString& variante)
{
    // May be null here: crea repeats the lookup and throws before v is read below.
    const VoceFinestra* v = trova(programma, nome, variante);
    std::unique_ptr<QWidget> w = crea(programma, nome, apertura, variante);
    if (!w)
        return false;
    // A modal entry whose widget is no QDialog is shown without waiting. After exec, w destroys
    // the dialog, whatever its result.
    if (auto* d = qobject_cast<QDialog*>(w.get()); d && v->modale) {
        d->exec();
        return true;
    }
    // Once released, the window has no other owner to delete it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w.release()->show();
    return true;
}

void RegistroFinestre::azzera()
{
    elenco().clear();
}

} // namespace fx::frame
