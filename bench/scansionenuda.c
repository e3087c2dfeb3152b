/* The physical floor of the main window's read, as a process of its own: open the register
 * file, walk every row of Modello in table order, touch each code and description as the file
 * stores them (no conversion), close. Prints the number of rows.
 *
 *   scansione_nuda FILE
 *   scansione_nuda --controllo FILE     SQLite's quick check of the whole file first, as the
 *                                       store runs it on opening
 */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    const int controllo = argc == 3 && strcmp(argv[1], "--controllo") == 0;
    if (argc != 2 + controllo) {
        fputs("uso: scansione_nuda [--controllo] FILE\n", stderr);
        return 2;
    }
    sqlite3* db = NULL;
    /* One thread, so no lock around each call: the program's connections are opened so too. */
    if (sqlite3_open_v2(argv[1 + controllo], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, NULL) !=
        SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_stmt* q = NULL;
    if (controllo) {
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check(100)", -1, &q, NULL) != SQLITE_OK) {
            fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            sqlite3_close(db);
            return 1;
        }
        int guasti = 0;
        while (sqlite3_step(q) == SQLITE_ROW)
            guasti += strcmp((const char*)sqlite3_column_text(q, 0), "ok") != 0;
        sqlite3_finalize(q);
        if (guasti) {
            fputs("file danneggiato\n", stderr);
            sqlite3_close(db);
            return 1;
        }
    }
    int utf16 = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &q, NULL) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        utf16 = strncmp((const char*)sqlite3_column_text(q, 0), "UTF-16", 6) == 0;
    sqlite3_finalize(q);
    if (sqlite3_prepare_v2(db, "SELECT codice, descr FROM Modello ORDER BY rowid", -1, &q, NULL) !=
        SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    long long righe = 0, somma = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        somma += sqlite3_column_int(q, 0);
        if (utf16) {
            const unsigned short* t = (const unsigned short*)sqlite3_column_text16(q, 1);
            somma += sqlite3_column_bytes16(q, 1) + (t ? t[0] : 0);
        } else {
            const unsigned char* t = sqlite3_column_text(q, 1);
            somma += sqlite3_column_bytes(q, 1) + (t ? t[0] : 0);
        }
        ++righe;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    printf("%lld %lld\n", righe, somma & 1);
    return 0;
}
