#pragma once
// The command line of FixoraWeb. The main program starts it with its connection string
// and its own folder joined by "ç"; the single word "StandAlone" starts it alone on the
// installation it lies in (the database of its parent folder, as the main program finds
// it); any other line ends the program at once.
#include <QString>
#include <QStringList>

namespace fx::websync {

// `arguments` as the process received them (the program file first). A line that is
// exactly "StandAlone" becomes the line the main program would have sent; any other line
// comes back unchanged, for the common start of the programs in SP/ to read or refuse.
QStringList argomentiAvvio(const QStringList& arguments, const QString& cartellaPropria);

} // namespace fx::websync
