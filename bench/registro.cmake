# Benchmarks of the register and the store (Google Benchmark, Debian's libbenchmark-dev),
# run by bench/esegui.sh, not by CTest.
find_package(benchmark REQUIRED) # found already: bench/CMakeLists.txt includes this list only then
find_package(SQLite3 REQUIRED)

add_library(banco STATIC
  ${CMAKE_CURRENT_LIST_DIR}/registrogrande.cpp ${CMAKE_CURRENT_LIST_DIR}/registrogrande.h)
target_link_libraries(banco PUBLIC store Qt6::Widgets Qt6::Sql)

add_executable(bench_registro ${CMAKE_CURRENT_LIST_DIR}/bench_registro.cpp)
target_link_libraries(bench_registro PRIVATE banco mainwindow SQLite::SQLite3 benchmark::benchmark)

add_executable(bench_archivio ${CMAKE_CURRENT_LIST_DIR}/bench_archivio.cpp)
target_link_libraries(bench_archivio PRIVATE banco SQLite::SQLite3 benchmark::benchmark)

add_executable(bench_memoria ${CMAKE_CURRENT_LIST_DIR}/bench_memoria.cpp)
target_link_libraries(bench_memoria PRIVATE banco mainwindow benchmark::benchmark)

# Gathers the reports of the benchmarks above (and of the CAD bridge's) into one table.
add_executable(tabella_prestazioni ${CMAKE_CURRENT_LIST_DIR}/tabella.cpp)
target_link_libraries(tabella_prestazioni PRIVATE Qt6::Core)

# The typical quote's PDF beside a bare QPdfWriter writing the same text.
add_executable(bench_offerta ${CMAKE_CURRENT_LIST_DIR}/bench_offerta.cpp)
target_include_directories(bench_offerta PRIVATE ${PROJECT_SOURCE_DIR}/tests/quote)
target_link_libraries(bench_offerta PRIVATE quote summary benchmark::benchmark)

# The register window: opening, search, sorting, XLSX export beside bare libxlsxwriter, memory.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER_BANCO REQUIRED IMPORTED_TARGET xlsxwriter)
add_executable(bench_elenco ${CMAKE_CURRENT_LIST_DIR}/bench_elenco.cpp)
target_link_libraries(bench_elenco PRIVATE banco mainwindow register PkgConfig::XLSXWRITER_BANCO benchmark::benchmark)
