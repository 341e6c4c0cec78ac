#pragma once
// The failure of a component call as it crosses a library boundary: the error number,
// the source that raised it and the description the caller shows.
#include <QString>
#include <stdexcept>

namespace fx {

class ComError : public std::runtime_error {
public:
    // Numbers of the runtime errors the components raise.
    enum Code {
        InvalidCall = 5,        // "Chiamata di routine o argomento non validi."
        Overflow = 6,
        TypeMismatch = 13,
        FileNotFound = 53,
        InputPastEnd = 62,
        PathFileAccess = 75,
        PathNotFound = 76,
    };

    ComError(int number, const QString& source, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), source_(source), description_(description) {}
    int number() const { return number_; }
    const QString& source() const { return source_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString source_;
    QString description_;
};

} // namespace fx
