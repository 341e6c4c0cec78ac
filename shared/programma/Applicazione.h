#pragma once
// The application object of every program, with its last trap: a failure that a handler let
// reach the event loop is shown through MostraErrore, in Italian, written to the command log,
// and the program goes on, so that the user can finish the other windows' work and close it
// cleanly. Every handler traps its own failures: this is the safety net only.
#include <QApplication>
#include <exception>

namespace fx::frame {

class Applicazione : public QApplication {
public:
    Applicazione(int& argc, char** argv);
    bool notify(QObject* destinatario, QEvent* evento) override;
};

// What the last trap does with a failure that escaped: the box and the command log line.
void SegnalaErroreSfuggito(const std::exception& e);

} // namespace fx::frame
