// serverfinto: a stand-in for a running Solid Edge, for the test of the Solid Edge chain under
// wine. An out-of-process automation server that registers its application object in the
// running object table under "SolidEdge.Application" (and the class name under HKCR, where
// CLSIDFromProgID looks it up) and serves one part: a box of 100 x 200 x 100 mm, in m3 and m2.
// Every member checks the argument types it receives the way Solid Edge's members take them; a
// call with the wrong types fails and is counted. Two members of its own let the test look in:
// OggettiVivi (objects handed out and not yet released) and ErroriTipo (calls with wrong types).
//
//   serverfinto [--senza-documento] [--area-guasta N]
// prints "pronto" once registered and serves until its standard input closes, then revokes its
// registration and prints what was left alive.

#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The stand-in's own class; a client finds it only through the class name.
const CLSID classeFinta = {0xa4a8cc23, 0xb8a5, 0x4c27, {0xb4, 0xc3, 0x6e, 0x01, 0xa4, 0xc9, 0x9f, 0x9f}};
const wchar_t testoClasse[] = L"{A4A8CC23-B8A5-4C27-B4C3-6E01A4C99F9F}";

std::atomic<long> vivi{0}; // every object but the application
std::atomic<long> erroriTipo{0};
bool senzaDocumento = false;
long areaGuasta = 0; // the face whose area raises an error (0: none)

// The box, in millimetres; its faces in order -x, +x, -y, +y, -z, +z.
constexpr double latoX = 100, latoY = 200, latoZ = 100;
constexpr long numeroFacce = 6;

double areaFaccia(long i) {
    switch ((i - 1) / 2) {
    case 0:
        return latoY * latoZ / 1e6;
    case 1:
        return latoX * latoZ / 1e6;
    default:
        return latoX * latoY / 1e6;
    }
}

enum class Tipo { Applicazione, Documento, Modello, Corpo, Facce, Faccia };

enum Membro : DISPID {
    Valore = DISPID_VALUE,
    ActiveDocument = 1,
    OggettiVivi,
    ErroriTipo,
    Models,
    Body,
    Volume,
    Faces,
    Count,
    Area,
};

struct Voce {
    Tipo tipo;
    const wchar_t* nome;
    Membro membro;
    VARTYPE argomento; // VT_EMPTY: takes no argument
};

const Voce voci[] = {
    {Tipo::Applicazione, L"ActiveDocument", ActiveDocument, VT_EMPTY},
    {Tipo::Applicazione, L"OggettiVivi", OggettiVivi, VT_EMPTY},
    {Tipo::Applicazione, L"ErroriTipo", ErroriTipo, VT_EMPTY},
    {Tipo::Documento, L"Models", Models, VT_I2},
    {Tipo::Modello, L"Body", Body, VT_EMPTY},
    {Tipo::Corpo, L"Volume", Volume, VT_EMPTY},
    {Tipo::Corpo, L"Faces", Faces, VT_I2},
    {Tipo::Facce, L"Count", Count, VT_EMPTY},
    {Tipo::Facce, L"Item", Valore, VT_I4 | VT_BYREF},
    {Tipo::Faccia, L"Area", Area, VT_EMPTY},
};

const Voce* voce(Tipo tipo, DISPID id) {
    for (const auto& v : voci)
        if (v.tipo == tipo && v.membro == id)
            return &v;
    return nullptr;
}

HRESULT solleva(EXCEPINFO* eccezione, const wchar_t* testo) {
    if (eccezione) {
        std::memset(eccezione, 0, sizeof *eccezione);
        eccezione->bstrSource = SysAllocString(L"Solid Edge finto");
        eccezione->bstrDescription = SysAllocString(testo);
        eccezione->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

HRESULT tipoErrato(const Voce& v, const char* cosa, HRESULT esito) {
    ++erroriTipo;
    std::fprintf(stderr, "serverfinto: %ls: %s\n", v.nome, cosa);
    return esito;
}

class Finto final : public IDispatch {
public:
    explicit Finto(Tipo tipo, long indice = 0) : m_tipo(tipo), m_indice(indice) {
        if (tipo != Tipo::Applicazione)
            ++vivi;
    }
    Finto(const Finto&) = delete;
    Finto& operator=(const Finto&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** oggetto) override {
        if (!oggetto)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *oggetto = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *oggetto = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_riferimenti); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long rimasti = --m_riferimenti;
        if (rimasti == 0)
            delete this;
        return ULONG(rimasti);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* quanti) override {
        *quanti = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* nomi, UINT quanti, LCID, DISPID* id) override {
        HRESULT esito = S_OK;
        for (UINT n = 0; n < quanti; ++n) {
            id[n] = DISPID_UNKNOWN;
            for (const auto& v : voci)
                if (v.tipo == m_tipo && _wcsicmp(v.nome, nomi[n]) == 0)
                    id[n] = v.membro;
            if (id[n] == DISPID_UNKNOWN)
                esito = DISP_E_UNKNOWNNAME;
        }
        return esito;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD modo, DISPPARAMS* parametri,
                                     VARIANT* risultato, EXCEPINFO* eccezione,
                                     UINT* argomentoErrato) override {
        if (!IsEqualIID(iid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        const Voce* v = voce(m_tipo, id);
        if (!v)
            return DISP_E_MEMBERNOTFOUND;
        if (!(modo & DISPATCH_PROPERTYGET) || (modo & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ||
            !risultato)
            return tipoErrato(*v, "not read as a property", DISP_E_MEMBERNOTFOUND);
        if (parametri->cNamedArgs != 0)
            return tipoErrato(*v, "named arguments", DISP_E_NONAMEDARGS);
        const UINT attesi = v->argomento == VT_EMPTY ? 0 : 1;
        if (parametri->cArgs != attesi)
            return tipoErrato(*v, attesi ? "one argument expected" : "no argument expected",
                              DISP_E_BADPARAMCOUNT);
        if (attesi && parametri->rgvarg[0].vt != v->argomento) {
            std::fprintf(stderr, "serverfinto: %ls: argument of type 0x%x, 0x%x expected\n", v->nome,
                         unsigned(parametri->rgvarg[0].vt), unsigned(v->argomento));
            if (argomentoErrato)
                *argomentoErrato = 0;
            return tipoErrato(*v, "wrong argument type", DISP_E_TYPEMISMATCH);
        }
        VariantInit(risultato);
        switch (v->membro) {
        case ActiveDocument:
            if (senzaDocumento)
                return solleva(eccezione, L"Nessun documento attivo");
            return oggetto(risultato, new Finto(Tipo::Documento));
        case OggettiVivi:
            return intero(risultato, vivi);
        case ErroriTipo:
            return intero(risultato, erroriTipo);
        case Models:
        case Faces:
            // The argument selects the first model, and all the faces of the body.
            if (parametri->rgvarg[0].iVal != 1)
                return DISP_E_BADINDEX;
            return oggetto(risultato, new Finto(v->membro == Models ? Tipo::Modello : Tipo::Facce));
        case Body:
            return oggetto(risultato, new Finto(Tipo::Corpo));
        case Volume:
            return doppio(risultato, latoX * latoY * latoZ / 1e9);
        case Count:
            return intero(risultato, numeroFacce);
        case Valore: {
            const LONG* indice = parametri->rgvarg[0].plVal;
            if (!indice || *indice < 1 || *indice > numeroFacce)
                return DISP_E_BADINDEX;
            return oggetto(risultato, new Finto(Tipo::Faccia, *indice));
        }
        case Area:
            if (m_indice == areaGuasta)
                return solleva(eccezione, L"Area non calcolabile");
            return doppio(risultato, areaFaccia(m_indice));
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~Finto() {
        if (m_tipo != Tipo::Applicazione)
            --vivi;
    }

    static HRESULT oggetto(VARIANT* risultato, Finto* nuovo) {
        risultato->vt = VT_DISPATCH;
        risultato->pdispVal = nuovo; // its first reference goes to the caller
        return S_OK;
    }
    static HRESULT intero(VARIANT* risultato, long valore) {
        risultato->vt = VT_I4;
        risultato->lVal = valore;
        return S_OK;
    }
    static HRESULT doppio(VARIANT* risultato, double valore) {
        risultato->vt = VT_R8;
        risultato->dblVal = valore;
        return S_OK;
    }

    Tipo m_tipo;
    long m_indice;
    std::atomic<long> m_riferimenti{1};
};

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--senza-documento") == 0)
            senzaDocumento = true;
        else if (std::strcmp(argv[i], "--area-guasta") == 0 && i + 1 < argc)
            areaGuasta = std::atol(argv[++i]);
        else {
            std::fprintf(stderr, "uso: serverfinto [--senza-documento] [--area-guasta N]\n");
            return 2;
        }
    }
    // Calls arrive on COM's own threads: no message loop, the main thread only waits for its end.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        std::fprintf(stderr, "serverfinto: CoInitializeEx failed\n");
        return 1;
    }
    if (RegSetValueW(HKEY_CLASSES_ROOT, L"SolidEdge.Application\\CLSID", REG_SZ, testoClasse,
                     sizeof testoClasse) != ERROR_SUCCESS) {
        std::fprintf(stderr, "serverfinto: cannot register the class name\n");
        return 1;
    }
    Finto* applicazione = new Finto(Tipo::Applicazione);
    DWORD registrazione = 0;
    const HRESULT esito =
        RegisterActiveObject(applicazione, classeFinta, ACTIVEOBJECT_STRONG, &registrazione);
    if (FAILED(esito)) {
        std::fprintf(stderr, "serverfinto: RegisterActiveObject failed (0x%lx)\n", long(esito));
        return 1;
    }
    std::printf("pronto\n");
    std::fflush(stdout);

    char riga[256];
    while (std::fgets(riga, sizeof riga, stdin)) {
    }

    RevokeActiveObject(registrazione, nullptr);
    applicazione->Release();
    std::printf("fine: oggetti vivi %ld, errori di tipo %ld\n", vivi.load(), erroriTipo.load());
    std::fflush(stdout);
    CoUninitialize();
    return 0;
}
