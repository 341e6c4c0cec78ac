#pragma once
// Who keeps an SQLite database file open, told as the shop knows the programs: by the names
// their windows show, and whether they are on this computer.
#include <QString>
#include <QStringList>

namespace fx::shared {

// The name on the window of the suite's program whose executable is given (as
// db::programsUsing names it); another program keeps its executable's name.
QString nomeSullaFinestra(const QString& eseguibile);

// Where the file is kept open and what to close before trying again, for a refusal of the
// maintenance that needs it alone: the programs of this computer by their windows' names,
// where the system tells them (those of another workstation are not known); without them,
// another workstation or another window of this program. One sentence, or two.
QString chiTieneIlDatabase(const QString& connectionString);
// The same from the executables' names found on this computer.
QString chiTieneIlDatabase(const QStringList& eseguibiliQui);

} // namespace fx::shared
