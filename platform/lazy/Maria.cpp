// The MariaDB / MySQL client, for databases in MySQL's own dialect.
#include "platform/lazy/Libreria.h"

#include <mysql.h>

namespace {
// Every forward below goes through this one object, but the handle is kept by SONAME in
// Libreria::carica, so the library is opened once however many functions are looked up. Opening
// waits for the first forward called, and a program that never reaches MariaDB runs without the
// package installed.
constexpr fx::lazy::Libreria maria(FIXORA_SONAME, "il collegamento al server MariaDB / MySQL", "libmariadb3");
}

// Each forward looks up its own function at its own first call, using the name written here as the
// symbol. A library that loads but lacks one of them is therefore noticed only when that function
// is first called, with an fx::Error thrown out of what looks like a plain C call. Later calls go
// straight through the kept pointer. The parentheses around the parameters and the arguments keep
// their commas inside one macro argument, and both lists must hold the same names in the same
// order.
FX_PIGRA(maria, my_ulonglong, mysql_affected_rows, (MYSQL * mysql), (mysql))
FX_PIGRA(maria, void, mysql_close, (MYSQL * sock), (sock))
FX_PIGRA(maria, unsigned int, mysql_errno, (MYSQL * mysql), (mysql))
FX_PIGRA(maria, const char*, mysql_error, (MYSQL * mysql), (mysql))
FX_PIGRA(maria, MYSQL_FIELD*, mysql_fetch_fields, (MYSQL_RES * res), (res))
FX_PIGRA(maria, unsigned long*, mysql_fetch_lengths, (MYSQL_RES * result), (result))
FX_PIGRA(maria, MYSQL_ROW, mysql_fetch_row, (MYSQL_RES * result), (result))
FX_PIGRA(maria, void, mysql_free_result, (MYSQL_RES * result), (result))
FX_PIGRA(maria, MYSQL*, mysql_init, (MYSQL * mysql), (mysql))
FX_PIGRA(maria, my_ulonglong, mysql_insert_id, (MYSQL * mysql), (mysql))
FX_PIGRA(maria, unsigned int, mysql_num_fields, (MYSQL_RES * res), (res))
FX_PIGRA(maria, MYSQL*, mysql_real_connect,
    (MYSQL * mysql, const char* host, const char* user, const char* passwd, const char* db, unsigned int port,
        const char* unix_socket, unsigned long clientflag),
    (mysql, host, user, passwd, db, port, unix_socket, clientflag))
FX_PIGRA(maria, unsigned int, mysql_warning_count, (MYSQL * mysql), (mysql))
FX_PIGRA(maria, unsigned long, mysql_thread_id, (MYSQL * mysql), (mysql))
// Blocking, for the short session that ends a statement given up (MariaConnection::endOnServer).
FX_PIGRA(maria, int, mysql_real_query, (MYSQL * mysql, const char* q, unsigned long length), (mysql, q, length))
FX_PIGRA(maria, MYSQL_RES*, mysql_store_result, (MYSQL * mysql), (mysql))
FX_PIGRA(maria, MYSQL_STMT*, mysql_stmt_init, (MYSQL * mysql), (mysql))
FX_PIGRA(maria, int, mysql_stmt_fetch, (MYSQL_STMT * stmt), (stmt))
FX_PIGRA(maria, int, mysql_stmt_fetch_column,
    (MYSQL_STMT * stmt, MYSQL_BIND* bind_arg, unsigned int column, unsigned long offset), (stmt, bind_arg, column, offset))
FX_PIGRA(maria, unsigned long, mysql_stmt_param_count, (MYSQL_STMT * stmt), (stmt))
FX_PIGRA(maria, my_bool, mysql_stmt_bind_param, (MYSQL_STMT * stmt, MYSQL_BIND* bnd), (stmt, bnd))
FX_PIGRA(maria, my_bool, mysql_stmt_bind_result, (MYSQL_STMT * stmt, MYSQL_BIND* bnd), (stmt, bnd))
FX_PIGRA(maria, my_bool, mysql_stmt_close, (MYSQL_STMT * stmt), (stmt))
FX_PIGRA(maria, MYSQL_RES*, mysql_stmt_result_metadata, (MYSQL_STMT * stmt), (stmt))
FX_PIGRA(maria, int, mysql_stmt_warning_count, (MYSQL_STMT * stmt), (stmt))
FX_PIGRA(maria, unsigned int, mysql_stmt_errno, (MYSQL_STMT * stmt), (stmt))
FX_PIGRA(maria, const char*, mysql_stmt_error, (MYSQL_STMT * stmt), (stmt))
FX_PIGRA(maria, unsigned long long, mysql_stmt_affected_rows, (MYSQL_STMT * stmt), (stmt))
FX_PIGRA(maria, unsigned long long, mysql_stmt_insert_id, (MYSQL_STMT * stmt), (stmt))

// The non-blocking calls, through which the statements wait for the server.
FX_PIGRA(maria, my_socket, mysql_get_socket, (MYSQL * mysql), (mysql))
FX_PIGRA(
    maria, int, mysql_real_query_start, (int* ret, MYSQL* mysql, const char* q, unsigned long length), (ret, mysql, q, length))
FX_PIGRA(maria, int, mysql_real_query_cont, (int* ret, MYSQL* mysql, int status), (ret, mysql, status))
FX_PIGRA(maria, int, mysql_store_result_start, (MYSQL_RES * *ret, MYSQL* mysql), (ret, mysql))
FX_PIGRA(maria, int, mysql_store_result_cont, (MYSQL_RES * *ret, MYSQL* mysql, int status), (ret, mysql, status))
FX_PIGRA(maria, int, mysql_next_result_start, (int* ret, MYSQL* mysql), (ret, mysql))
FX_PIGRA(maria, int, mysql_next_result_cont, (int* ret, MYSQL* mysql, int status), (ret, mysql, status))
FX_PIGRA(maria, int, mysql_stmt_prepare_start, (int* ret, MYSQL_STMT* stmt, const char* query, unsigned long length),
    (ret, stmt, query, length))
FX_PIGRA(maria, int, mysql_stmt_prepare_cont, (int* ret, MYSQL_STMT* stmt, int status), (ret, stmt, status))
FX_PIGRA(maria, int, mysql_stmt_execute_start, (int* ret, MYSQL_STMT* stmt), (ret, stmt))
FX_PIGRA(maria, int, mysql_stmt_execute_cont, (int* ret, MYSQL_STMT* stmt, int status), (ret, stmt, status))
FX_PIGRA(maria, int, mysql_stmt_store_result_start, (int* ret, MYSQL_STMT* stmt), (ret, stmt))
FX_PIGRA(maria, int, mysql_stmt_store_result_cont, (int* ret, MYSQL_STMT* stmt, int status), (ret, stmt, status))

// The one option of each call the suite makes carries a single value.
extern "C" int mysql_optionsv(MYSQL* mysql, enum mysql_option option, ...)
{
    using Funzione = int (*)(MYSQL*, enum mysql_option, ...);
    // Written by hand because FX_PIGRA passes on named arguments, and those after the option have
    // no names. The lookup is the same as in the macro: done once, and tried again at the next
    // call if it throws.
    static const Funzione reale = reinterpret_cast<Funzione>(maria.simbolo("mysql_optionsv"));
    va_list va;
    va_start(va, option);
    // Exactly one pointer is read, whatever the option. The caller must pass one, since reading an
    // argument that was not given, or an integer given by value, is undefined. An option that
    // takes two, such as MYSQL_OPT_CONNECT_ATTR_ADD with its name and value, would lose the second
    // here.
    const void* valore = va_arg(va, const void*);
    va_end(va);
    // The pointer is passed on as it came, so what it points to must suit the option.
    return reale(mysql, option, valore);
}
