/*
 * Turns an exception into the number and text of an error box: a DbError gives its own, any other
 * gets the Generic number and its what() read as UTF-8.
 */
#include "Errori.h"

#include "DbError.h"
#include "Dialogs.h"

namespace fx::frame {

int NumeroErrore(const std::exception& e)
{
    // The pointer form of the cast gives null for another kind of exception instead of throwing.
    if (const auto* d = dynamic_cast<const fx::db::DbError*>(&e))
        return d->number();
    return int(fx::db::DbError::Generic);
}

QString DescrizioneErrore(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const fx::db::DbError*>(&e))
        return d->description();
    return QString::fromUtf8(e.what());
}

void MostraErrore(const std::exception& e)
{
    fx::ui::MsgBox(QString::number(NumeroErrore(e)) + u' ' + DescrizioneErrore(e), fx::ui::Critical);
}

} // namespace fx::frame
