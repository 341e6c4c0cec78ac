// libpq, for a database on a PostgreSQL server.
#include "platform/lazy/Libreria.h"

#include <libpq-fe.h>

namespace {
// Being constexpr, the object is set up at compile time, so it is ready before any constructor of
// a static object runs at program start. The unnamed namespace keeps the name pq inside this
// source. The second argument is an Italian noun phrase with its article, meaning the connection
// to the PostgreSQL server, and the third has the form of a Debian package name.
constexpr fx::lazy::Libreria pq(FIXORA_SONAME, "il collegamento al server PostgreSQL", "libpq5");
}

// An entry names the library object, the return type, the function, its parameters with types, and
// the same parameters as bare names. The two lists must keep the same order: in PQgetvalue tup_num
// and field_num are both int, so their types would not reveal a swap. Ownership follows libpq: a
// result from PQexecParams or PQgetResult is released with PQclear, a connection from
// PQconnectStartParams with PQfinish even when connecting failed, and the buffer of
// PQunescapeBytea with PQfreemem. The text PQgetvalue returns belongs to its result and ends with
// it.
FX_PIGRA(pq, void, PQclear, (PGresult * res), (res))
FX_PIGRA(pq, char*, PQcmdTuples, (PGresult * res), (res))
FX_PIGRA(pq, PGconn*, PQconnectStartParams, (const char* const* keywords, const char* const* values, int expand_dbname),
    (keywords, values, expand_dbname))
FX_PIGRA(pq, PostgresPollingStatusType, PQconnectPoll, (PGconn * conn), (conn))
FX_PIGRA(pq, int, PQsocket, (const PGconn* conn), (conn))
FX_PIGRA(pq, int, PQbackendPID, (const PGconn* conn), (conn))
FX_PIGRA(pq, int, PQconsumeInput, (PGconn * conn), (conn))
FX_PIGRA(pq, char*, PQerrorMessage, (const PGconn* conn), (conn))
FX_PIGRA(pq, PGresult*, PQexecParams,
    (PGconn * conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues,
        const int* paramLengths, const int* paramFormats, int resultFormat),
    (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
FX_PIGRA(pq, int, PQisBusy, (PGconn * conn), (conn))
FX_PIGRA(pq, void, PQfinish, (PGconn * conn), (conn))
FX_PIGRA(pq, char*, PQfname, (const PGresult* res, int field_num), (res, field_num))
FX_PIGRA(pq, void, PQfreemem, (void* ptr), (ptr))
FX_PIGRA(pq, Oid, PQftable, (const PGresult* res, int field_num), (res, field_num))
FX_PIGRA(pq, int, PQftablecol, (const PGresult* res, int field_num), (res, field_num))
FX_PIGRA(pq, Oid, PQftype, (const PGresult* res, int field_num), (res, field_num))
FX_PIGRA(pq, int, PQgetisnull, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
FX_PIGRA(pq, int, PQgetlength, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
FX_PIGRA(pq, PGresult*, PQgetResult, (PGconn * conn), (conn))
FX_PIGRA(pq, char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
FX_PIGRA(pq, int, PQnfields, (const PGresult* res), (res))
FX_PIGRA(pq, int, PQntuples, (const PGresult* res), (res))
FX_PIGRA(pq, char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode))
FX_PIGRA(pq, ExecStatusType, PQresultStatus, (const PGresult* res), (res))
FX_PIGRA(pq, int, PQputCopyData, (PGconn * conn, const char* buffer, int nbytes), (conn, buffer, nbytes))
FX_PIGRA(pq, int, PQputCopyEnd, (PGconn * conn, const char* errormsg), (conn, errormsg))
FX_PIGRA(pq, int, PQsendQuery, (PGconn * conn, const char* query), (conn, query))
FX_PIGRA(pq, int, PQsendQueryParams,
    (PGconn * conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues,
        const int* paramLengths, const int* paramFormats, int resultFormat),
    (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
FX_PIGRA(pq, PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void* arg), (conn, proc, arg))
FX_PIGRA(pq, int, PQsetSingleRowMode, (PGconn * conn), (conn))
FX_PIGRA(pq, ConnStatusType, PQstatus, (const PGconn* conn), (conn))
FX_PIGRA(pq, PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn))
FX_PIGRA(pq, unsigned char*, PQunescapeBytea, (const unsigned char* strtext, size_t* retbuflen), (strtext, retbuflen))
