#pragma once
// The one failure type of the suite: the number, the source that raised it and the
// description the message boxes show. The database layer, the report engine and the
// component classes each raise a kind of it; frame::MostraErrore shows any of them.
#include <QString>
#include <stdexcept>

namespace fx {

class Error : public std::runtime_error {
public:
    // ADO's "unspecified error": the number of a failure that carries none of its own.
    static constexpr int Generic = -2147467259;

    Error(int number, const QString& source, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), source_(source), description_(description)
    {
    }
    int number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString source_;
    QString description_;
};

// The number and description of any exception: those of an Error, otherwise the
// generic number and the exception's text.
int errorNumber(const std::exception& e);
QString errorDescription(const std::exception& e);
// "Errore N descrizione a riga R": a failure trapped in a save sequence, as the cores
// hand it to their window.
QString errorTextAtLine(const std::exception& e, int line = 0);

} // namespace fx
