// What a Windows program's windows say, as the user reads them: for every visible top-level
// window of the session, its title and the text of each control in it (static texts, buttons,
// check boxes), written to a file in UTF-8, one line each. The installer's test reads its pages
// with it: a control's text lives in the process that owns it, and WM_GETTEXT fetches it across
// processes, where no X tool can.
//   testifinestre.exe FILE
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& testo) {
    if (testo.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, testo.data(), static_cast<int>(testo.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string fuori(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, testo.data(), static_cast<int>(testo.size()), fuori.data(), n, nullptr,
                        nullptr);
    return fuori;
}

// The text of a window of another process; a hung owner gives nothing rather than a hang.
std::wstring testo(HWND finestra) {
    wchar_t buffer[4096] = {};
    DWORD_PTR letti = 0;
    if (!SendMessageTimeoutW(finestra, WM_GETTEXT, sizeof buffer / sizeof buffer[0],
                             reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &letti))
        return {};
    return std::wstring(buffer, letti);
}

std::wstring classe(HWND finestra) {
    wchar_t nome[256] = {};
    GetClassNameW(finestra, nome, 256);
    return nome;
}

BOOL CALLBACK controllo(HWND finestra, LPARAM file) {
    if (!IsWindowVisible(finestra))
        return TRUE;
    const std::wstring t = testo(finestra);
    if (!t.empty())
        std::fprintf(reinterpret_cast<FILE*>(file), "  %s: %s\n", utf8(classe(finestra)).c_str(),
                     utf8(t).c_str());
    return TRUE;
}

BOOL CALLBACK principale(HWND finestra, LPARAM file) {
    if (!IsWindowVisible(finestra))
        return TRUE;
    std::fprintf(reinterpret_cast<FILE*>(file), "finestra: %s\n", utf8(testo(finestra)).c_str());
    EnumChildWindows(finestra, controllo, file);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: testifinestre FILE\n");
        return 2;
    }
    FILE* file = _wfopen(argv[1], L"wb");
    if (!file)
        return 1;
    EnumWindows(principale, reinterpret_cast<LPARAM>(file));
    return std::fclose(file) == 0 ? 0 : 1;
}
