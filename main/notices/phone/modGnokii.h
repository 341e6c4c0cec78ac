#pragma once
// One phone connection for the SMS queue's send run: open, send each message, close.
// Each step that fails reports "Errore <code> <text>" (a plain message with the program's
// title) to the Avvisi it is given and hands the code back; none of them stops its caller.
#include "shared/Avvisi.h"

#include <QString>
#include <cstdint>

namespace fx::phone {

// A new phone object, Init("") and Connect (also when Init failed); the code of Connect.
std::int32_t ApriCellulare(shared::Avvisi& avvisi);
// SendSms on the object kept by ApriCellulare, number and text unchanged; the code.
// Without an open connection the code is GN_ERR_NOTREADY and its message is reported.
std::int32_t InviaSmsCellulare(const QString& numero, const QString& testo, shared::Avvisi& avvisi);
// Disconnect and release the object; nothing when none is kept.
void ChiudiCellulare(shared::Avvisi& avvisi);

// Whether ApriCellulare left an object that ChiudiCellulare has not released yet.
bool cellulareAperto();
// Whether that object holds the link open (a send run is using the serial port).
bool cellulareInUso();

// While an object of this class lives, the phone settings window is open: its test and
// its port search use the serial port, so the SMS queue's timed run must not start a run
// through the phone (it checks finestraConfigurazioneAperta() before each run).
class FinestraConfigurazioneAperta {
public:
    FinestraConfigurazioneAperta();
    ~FinestraConfigurazioneAperta();
    FinestraConfigurazioneAperta(const FinestraConfigurazioneAperta&) = delete;
    FinestraConfigurazioneAperta& operator=(const FinestraConfigurazioneAperta&) = delete;
};
bool finestraConfigurazioneAperta();

} // namespace fx::phone
