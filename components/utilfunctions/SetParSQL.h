#pragma once
// Statements with placeholders filled in turn from an array of values. Each placeholder
// becomes a bound parameter ("?") with its value typed by the placeholder, so no value is
// ever written into the statement's text:
//   %n, %?  the value as it is          %2  a number (a decimal comma read as a point)
//   %s      a text; %s%% the text followed by "%" (a pattern that starts with it). In the
//           pattern of a Like the text matches itself: its "%", "_" and the escape character
//           are escaped, and the pattern gets an ESCAPE clause unless it names its own; the
//           statement's own wildcards, and the "%" of %s%%, still act. The pattern is the
//           operand after Like as the Jet translator reads it (db::likePatternEnd): the
//           clause follows it, before As, Is, In, a comparison, Limit...
//   %d, %$  the date alone              %o  the time alone      %t  date and time
//   %b      True or False
#include "platform/types/Value.h"

#include <QString>
#include <vector>

namespace fx::util {

// Fills strSql's placeholders with parametri, in order, and appends their bound values to
// legati; then every backslash followed by three digits in the statement becomes the
// character of that decimal code. More values than placeholders, or a "%" left over, show
// their message and give false (strSql and legati then hold what was filled so far, the texts
// as given). A statement with a text placeholder that the Jet tokenizer cannot read (a text
// left open) throws its syntax error (DbError), as the engine would.
bool ApplicaParametriSQL(QString& strSql, const std::vector<Value>& parametri, Params& legati);

} // namespace fx::util
