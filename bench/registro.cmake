# Benchmarks of the register and the store (Google Benchmark, Debian's libbenchmark-dev),
# run by bench/esegui.sh, not by CTest.
find_package(benchmark REQUIRED) # found already: bench/CMakeLists.txt includes this list only then
find_package(SQLite3 REQUIRED)

add_library(banco STATIC
  ${CMAKE_CURRENT_LIST_DIR}/registrogrande.cpp ${CMAKE_CURRENT_LIST_DIR}/registrogrande.h)
target_link_libraries(banco PUBLIC store Qt6::Widgets Qt6::Sql)

# Every store operation beside the same statements through SQLite's C API, pair by pair.
add_executable(bench_archivio ${CMAKE_CURRENT_LIST_DIR}/bench_archivio.cpp ${CMAKE_CURRENT_LIST_DIR}/coppie.h)
target_link_libraries(bench_archivio PRIVATE banco SQLite::SQLite3)

# Gathers the reports of the CAD bridge's benchmarks and of the register window's into rows.
add_executable(tabella_prestazioni ${CMAKE_CURRENT_LIST_DIR}/tabella.cpp)
target_link_libraries(tabella_prestazioni PRIVATE Qt6::Core)

# The typical quote's PDF beside a bare QPdfWriter writing the same text.
add_executable(bench_offerta ${CMAKE_CURRENT_LIST_DIR}/bench_offerta.cpp)
target_include_directories(bench_offerta PRIVATE ${PROJECT_SOURCE_DIR}/tests/quote)
target_link_libraries(bench_offerta PRIVATE quote summary benchmark::benchmark)

# The register window: opening beside its bare SQLite reads, search, sorting, XLSX export
# beside bare libxlsxwriter, memory.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER_BANCO REQUIRED IMPORTED_TARGET xlsxwriter)
add_executable(bench_elenco ${CMAKE_CURRENT_LIST_DIR}/bench_elenco.cpp)
target_link_libraries(bench_elenco PRIVATE banco mainwindow register PkgConfig::XLSXWRITER_BANCO SQLite::SQLite3
  benchmark::benchmark)

# The program's start as a whole process beside a bare Qt window process and a bare C scan of
# Modello, pair by pair; peak memory from the same pairs.
add_executable(finestra_nuda ${CMAKE_CURRENT_LIST_DIR}/finestranuda.cpp)
target_link_libraries(finestra_nuda PRIVATE Qt6::Widgets)
add_executable(scansione_nuda ${CMAKE_CURRENT_LIST_DIR}/scansionenuda.c)
target_link_libraries(scansione_nuda PRIVATE SQLite::SQLite3)
add_executable(bench_avvio ${CMAKE_CURRENT_LIST_DIR}/bench_avvio.cpp ${CMAKE_CURRENT_LIST_DIR}/coppie.h)
target_link_libraries(bench_avvio PRIVATE banco)
target_compile_definitions(bench_avvio PRIVATE OFFERTIX_PROGRAMMA="$<TARGET_FILE:offertix>"
  OFFERTIX_FINESTRA_NUDA="$<TARGET_FILE:finestra_nuda>" OFFERTIX_SCANSIONE_NUDA="$<TARGET_FILE:scansione_nuda>")
add_dependencies(bench_avvio offertix finestra_nuda scansione_nuda)

# A sheet's opening from the main window's button to its first paint with its row, beside a
# bare Qt window of the same size and fields reading the same row, pair by pair.
add_executable(bench_foglio ${CMAKE_CURRENT_LIST_DIR}/bench_foglio.cpp ${CMAKE_CURRENT_LIST_DIR}/coppie.h)
target_link_libraries(bench_foglio PRIVATE banco mainwindow sheets params cad)

# "Effetto delle tariffe" over every model's last revision beside the bare reads of the same
# rows and one recomputation each.
add_executable(bench_tariffe ${CMAKE_CURRENT_LIST_DIR}/bench_tariffe.cpp ${CMAKE_CURRENT_LIST_DIR}/coppie.h)
target_link_libraries(bench_tariffe PRIVATE banco rates SQLite::SQLite3)
