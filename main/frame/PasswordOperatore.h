#pragma once
// One-way salted form of the operators' passwords and of the master password:
// PBKDF2-HMAC-SHA256, written as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64).
// A stored value not in that form is a password an earlier version kept in plain text.
#include <QString>

namespace fx::frame {

QString HashPassword(const QString& password);

// True when stored is a value HashPassword wrote.
bool isPasswordHash(const QString& stored);

struct EsitoVerifica {
    bool corretta = false;
    bool daAggiornare = false; // a plain legacy value matched: the caller stores HashPassword instead
};

// Compares a typed password with a stored value in constant time (per length).
// An empty stored value never matches here: callers decide what an unset password means.
EsitoVerifica VerificaPassword(const QString& typed, const QString& stored);

} // namespace fx::frame
